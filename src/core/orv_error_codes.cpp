#include "core/orv_error_codes.h"

#include <string>

namespace {

struct CodeText {
  int code;
  const char16_t* text;
};

constexpr CodeText kTexts[] = {
    {kOrvErrorNone, u"エラーはありません"},
    {kOrvErrorCancelled, u"中止されました"},
    {kOrvErrorNoMemory, u"メモリーが足りません"},
    {kOrvErrorFileNotFound, u"ファイルが見つかりません"},
    {kOrvErrorNotCreatable, u"ファイル名がないか、ファイルを作成できません"},
    {kOrvErrorShortRead, u"ファイルを読み込めません（途中で終わっているか、読み込みエラーです）"},
    {kOrvErrorWriteException, u"ファイルへの書き込み中にエラーが発生しました"},
    {kOrvErrorTempOpen, u"一時ファイルを開けません"},
    {kOrvErrorTempWrite, u"一時ファイルに書き込めません"},
    {kOrvErrorWriteFailed, u"ファイルに書き込めません"},
    {kOrvErrorLegacyHeader, u"旧形式のファイルのヘッダーが壊れています"},
    {kOrvErrorNotProject, u"対応する種類・バージョンのファイルではありません"},
    {kOrvErrorMalformed, u"ファイルの形式が正しくありません"},
    {kOrvErrorNeedsNewerReader, u"より新しいバージョンで作成されたファイルです"},
    {kOrvErrorPassword, u"パスワードがないか、正しくありません"},
    {kOrvErrorChecksum, u"ファイルのチェックサムが一致しません"},
    {kOrvErrorUnsupportedImage, u"画像ファイルを読み込めません"},
    {kOrvErrorNoLayers, u"プロジェクトにレイヤーがありません"},
    {kOrvErrorLinkedSource, u"リンク先のデータを読み込めません"},
    {kOrvErrorBulkUpdate, u"リンク先のテーブルを一括更新できません"},
    {kOrvErrorDigest, u"保護されたファイルのダイジェストが一致しません"},
    {kOrvErrorFileInUse, u"ファイルは他で使用されています"},
};

}  // namespace

std::u16string OrvErrorText(int code) {
  for (const CodeText& row : kTexts)
    if (row.code == code) return row.text;
  const std::string number = std::to_string(code);
  return u"エラー (コード " + std::u16string(number.begin(), number.end()) + u")";
}
