// The texts of the readers' and writers' result codes.
#include "core/orv_error_codes.h"

#include <gtest/gtest.h>

#include <set>

TEST(OrvErrorText, EveryCodeHasATextOfItsOwnAndOtherNumbersAreNamedByNumber) {
  const int codes[] = {kOrvErrorNone,          kOrvErrorCancelled,       kOrvErrorNoMemory,
                       kOrvErrorFileNotFound,  kOrvErrorNotCreatable,    kOrvErrorShortRead,
                       kOrvErrorWriteException, kOrvErrorTempOpen,       kOrvErrorTempWrite,
                       kOrvErrorWriteFailed,   kOrvErrorLegacyHeader,    kOrvErrorNotProject,
                       kOrvErrorMalformed,     kOrvErrorNeedsNewerReader, kOrvErrorPassword,
                       kOrvErrorChecksum,      kOrvErrorUnsupportedImage, kOrvErrorNoLayers,
                       kOrvErrorLinkedSource,  kOrvErrorBulkUpdate,      kOrvErrorDigest,
                       kOrvErrorFileInUse};
  std::set<std::u16string> texts;
  for (int code : codes) {
    const std::u16string text = OrvErrorText(code);
    EXPECT_EQ(text.find(u"コード"), std::u16string::npos) << code;
    EXPECT_FALSE(text.empty()) << code;
    texts.insert(text);
  }
  EXPECT_EQ(texts.size(), std::size(codes));
  EXPECT_EQ(OrvErrorText(kOrvErrorFileNotFound), u"ファイルが見つかりません");
  const struct {
    int code;
    const char16_t* text;
  } others[] = {{42, u"エラー (コード 42)"}, {-1, u"エラー (コード -1)"}, {1011, u"エラー (コード 1011)"}};
  for (const auto& row : others) EXPECT_EQ(OrvErrorText(row.code), row.text) << row.code;
}
