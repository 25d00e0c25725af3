#include "attrdb/orv_db_link_consent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "attrdb/orv_db_odbc_link.h"
#include "core/orv_base.h"
#include "core/orv_block_data.h"
#include "foundation/qy_private_profile.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_trace.h"
#include "platform/plat_crypto.h"
#include "platform/plat_utf8.h"

namespace {

constexpr char16_t kLinkConsentSection[] = u"DbLinkConsent";

OrvDbLinkAsker* g_linkAsker = nullptr;
// The links (by their keys) the user declined in this run.
std::set<std::u16string> g_declinedLinks;

// The pattern with each "%s" replaced by the next value.
std::u16string FillLinkText(std::u16string pattern, std::initializer_list<std::u16string> values) {
  size_t at = 0;
  for (const std::u16string& value : values) {
    at = pattern.find(u"%s", at);
    if (at == std::u16string::npos) break;
    pattern.replace(at, 2, value);
    at += value.size();
  }
  return pattern;
}

// The most characters of a link's query the question shows.
constexpr size_t kShownQueryLength = 2000;

// The SHA-1 of the bytes, in lower-case hexadecimal.
std::u16string Sha1HexOf(const std::string& bytes) {
  const plat::Sha1Digest digest = plat::Sha1Of(bytes.data(), bytes.size());
  static const char16_t kHex[] = u"0123456789abcdef";
  std::u16string hex;
  for (uint8_t b : digest) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}

// What stands for a connection text with its password in a key: the
// SHA-1 of the text, in hexadecimal.
std::u16string PasswordMark(const std::string& connect) {
  return Sha1HexOf("link password" + std::string(1, '\0') + connect);
}

// The file's full path with links resolved, so that one file has one key
// however it was named.
std::u16string LinkFileFullPath(const std::u16string& path) {
  std::error_code failed;
  const std::filesystem::path given(plat::ToUtf8(path));
  std::filesystem::path full = std::filesystem::weakly_canonical(given, failed);
  if (failed) full = std::filesystem::absolute(given, failed);
  return failed ? path : plat::FromUtf8(full.string());
}

// Whether the answers file is the user's alone: owned by the user, a
// regular file, and neither readable nor writable by others. With `make`,
// a missing file is made empty with mode 0600 and one of the user's with
// a wider mode is narrowed; a file of another user, or a link, is never
// taken.
bool ConsentFileIsPrivate(bool make) {
  const std::string path = plat::ToUtf8(OrvConsentFileName());
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && make) fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat status {};
  bool mine = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
  if (mine && (status.st_mode & 077) != 0) mine = make && ::fchmod(fd, 0600) == 0;
  ::close(fd);
  return mine;
}

// The file the object lies in: the one it was opened from, or after a save
// its path. (A safe save leaves the opened file name at the temporary name
// it wrote, which it then moved onto the path: that name is gone.)
std::u16string LinkFileName(OrvBase* object) {
  if (object == nullptr) return {};
  const std::u16string& opened = object->GetOpenedFileName();
  const std::u16string& path = object->GetPathName();
  if (opened.empty() || (!path.empty() && opened == OrvSafeSaveTempName(path))) return path;
  return opened;
}

}  // namespace

std::u16string OrvFileConsentKey(const std::u16string& path, std::initializer_list<std::u16string> subjects) {
  if (path.empty()) return {};
  std::string bytes = plat::ToUtf8(LinkFileFullPath(path));
  bytes += '\0';
  for (const std::u16string& subject : subjects) {
    bytes += plat::ToUtf8(subject);
    bytes += '\0';
  }
  return Sha1HexOf(bytes);
}

std::u16string OrvConsentFileName() { return QyGetProfileFileName(u"Consent"); }

int OrvGetConsentAnswer(const char16_t* section, const std::u16string& key) {
  if (key.empty() || !ConsentFileIsPrivate(false)) return 0;
  const std::u16string file = OrvConsentFileName();
  char16_t value[16] = {};
  QyGetPrivateProfileString(section, key.c_str(), u"0", value, 16, file.c_str());
  return static_cast<int>(std::char_traits<char16_t>::length(value) == 1 && value[0] >= u'0' && value[0] <= u'9'
                              ? value[0] - u'0'
                              : 0);
}

void OrvKeepConsentAnswer(const char16_t* section, const std::u16string& key, int answer) {
  if (key.empty() || answer < 0 || answer > 9 || !ConsentFileIsPrivate(true)) return;
  const std::u16string file = OrvConsentFileName();
  const char16_t value[2] = {static_cast<char16_t>(u'0' + answer), 0};
  QyWritePrivateProfileString(section, key.c_str(), value, file.c_str());
  ConsentFileIsPrivate(true);
}

OrvDbLinkAsker* OrvSetDbLinkAsker(OrvDbLinkAsker* asker) {
  OrvDbLinkAsker* previous = g_linkAsker;
  g_linkAsker = asker;
  return previous;
}

OrvDbLinkAsker* OrvGetDbLinkAsker() { return g_linkAsker; }

std::u16string OrvDbLinkOrigin(OrvBase* object) {
  if (object == nullptr) return {};
  OrvBase* project = object->GetOwnerProject();
  if (project != nullptr && project != object) {
    const std::u16string name = LinkFileName(project);
    if (!name.empty()) return name;
  }
  if (!OrvFileBeingOpened().empty()) return OrvFileBeingOpened();
  return LinkFileName(object);
}

int OrvDbMayConnectLink(const std::u16string& origin, const std::u16string& linkName, const std::string& shown,
                        const std::u16string& query, const std::string& connect) {
  // The question shows the whole query: a longer one is refused unasked.
  if (query.size() > kShownQueryLength) {
    OrvDbReportRefusal(FillLinkText(u"「%s」のデータベースリンクのSQLは長すぎるため(%s文字。確認できるのは%s文字まで)接続しませんでした。",
                                    {linkName, plat::FromUtf8(std::to_string(query.size())),
                                     plat::FromUtf8(std::to_string(kShownQueryLength))}));
    return 0;
  }
  const std::u16string full = origin.empty() ? std::u16string() : LinkFileFullPath(origin);
  const std::u16string target = plat::FromUtf8(shown);
  // (The links of a file that read tables of one database share one yes.)
  // A text with a password is kept under a digest of it too, so that a
  // link whose password alone changed asks again; the password itself is
  // never kept.
  const std::u16string key = !OrvConnectTextHoldsPassword(plat::FromUtf8(connect))
                                 ? OrvFileConsentKey(origin, {target, query})
                                 : OrvFileConsentKey(origin, {target, query, PasswordMark(connect)});
  if (!key.empty()) {
    if (OrvGetConsentAnswer(kLinkConsentSection, key) == 1) return 1;
    if (g_declinedLinks.count(key)) return 0;
  }
  if (g_linkAsker == nullptr) return 0;
  const std::u16string what = query.empty() ? std::u16string() : FillLinkText(u"SQL: %s\r\n", {query});
  const std::u16string question =
      full.empty()
          ? FillLinkText(u"「%s」のデータベースリンクは外部のデータベースに接続します。\r\n接続先: %s\r\n%s\r\n"
                 u"接続しますか？",
                 {linkName, target, what})
          : FillLinkText(u"ファイル(%s)の「%s」は外部のデータベースにリンクしています。\r\n接続先: %s\r\n%s\r\n"
                 u"このリンクは、このコンピューターではまだ接続を許可されていません。\r\n"
                 u"信頼できるファイルの場合だけ接続してください。\r\n\r\n"
                 u"接続しますか？",
                 {full, linkName, target, what});
  const bool yes = g_linkAsker->AskYesNo(question);
  if (!key.empty()) {
    if (yes)
      OrvKeepConsentAnswer(kLinkConsentSection, key, 1);
    else
      g_declinedLinks.insert(key);
  }
  return yes ? 1 : 0;
}

std::u16string OrvDbLinkRefusalText(const std::u16string& linkName, plat::OdbcTextRefusal why,
                                    const std::string& subject) {
  using plat::OdbcTextRefusal;
  const std::u16string s = plat::FromUtf8(subject);
  std::u16string reason;
  switch (why) {
    case OdbcTextRefusal::kNone: return {};
    case OdbcTextRefusal::kSyntax: reason = u"接続文字列の書式が正しくありません。"; break;
    case OdbcTextRefusal::kTooLong: reason = u"接続文字列が長すぎます。"; break;
    case OdbcTextRefusal::kControlCharacter: reason = FillLinkText(u"項目 %s に制御文字が含まれています。", {s}); break;
    case OdbcTextRefusal::kNoSource: reason = u"接続先（DSN または DRIVER）が指定されていません。"; break;
    case OdbcTextRefusal::kTwoSources: reason = u"DSN と DRIVER の両方が指定されています。"; break;
    case OdbcTextRefusal::kDriverPath:
      reason = FillLinkText(u"ドライバーはファイルのパス(%s)では指定できません。\r\n登録されているドライバー名で指定してください。",
                    {s});
      break;
    case OdbcTextRefusal::kUnknownDriver: reason = FillLinkText(u"ドライバー「%s」は登録されていません。", {s}); break;
    case OdbcTextRefusal::kUnknownDataSource: reason = FillLinkText(u"データソース「%s」は登録されていません。", {s}); break;
    case OdbcTextRefusal::kLoadExt: reason = FillLinkText(u"拡張ライブラリの読み込み(%s)は指定できません。", {s}); break;
    case OdbcTextRefusal::kFileDsn: reason = FillLinkText(u"ファイルデータソース(%s)は使用できません。", {s}); break;
    case OdbcTextRefusal::kSaveFile: reason = FillLinkText(u"接続情報の保存(%s)は指定できません。", {s}); break;
    case OdbcTextRefusal::kUnknownKey: reason = FillLinkText(u"使用できない項目 %s が含まれています。", {s}); break;
    case OdbcTextRefusal::kRepeatedKey: reason = FillLinkText(u"項目 %s が重複しています。", {s}); break;
    case OdbcTextRefusal::kSeparatorInValue: reason = FillLinkText(u"項目 %s の値に ; は使用できません。", {s}); break;
    case OdbcTextRefusal::kBadValue: reason = FillLinkText(u"項目 %s の値が正しくありません。", {s}); break;
    case OdbcTextRefusal::kMissingFile: reason = FillLinkText(u"データベースファイル(%s)がありません。", {s}); break;
  }
  return FillLinkText(u"「%s」のデータベースリンクは接続できません。\r\n%s", {linkName, reason});
}

std::u16string OrvDbReportRefusedLink(const std::u16string& linkName, plat::OdbcTextRefusal why,
                                      const std::string& subject) {
  return OrvDbReportRefusal(OrvDbLinkRefusalText(linkName, why, subject));
}

std::u16string OrvDbReportRefusal(const std::u16string& text) {
  QyTraceText(text.c_str());
  if (g_linkAsker != nullptr) g_linkAsker->Tell(text);
  return text;
}
