// The caps of a linked table's load: their settings, their count, and the
// message of a load one of them stopped.
#include <string>

#include "attrdb/orv_db_error_info.h"
#include "attrdb/orv_db_odbc_link_dialect.h"
#include "attrdb/orv_db_odbc_link_guard.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"

namespace {

constexpr const char16_t* kCapsSection = u"SystemEnvMgr";
constexpr long long kDefaultMaxRows = 20000000;
constexpr long long kDefaultMaxMegabytes = 1024;
constexpr int kDefaultTimeLimit = 900;
// What a value takes in the table: its text in UTF-16 (two bytes for each
// byte it came in, at most) and the cell around it.
constexpr long long kBytesPerValueByte = 2;
constexpr long long kCellBytes = 32;

bool Has(const std::u16string& text, const char16_t* part) { return text.find(part) != std::u16string::npos; }

}  // namespace

bool OrvLinkLoadCaps::Charge(long long moreRows, long long valueBytes, long long cells) {
  rows += moreRows;
  bytes += valueBytes * kBytesPerValueByte + cells * kCellBytes;
  if (maxRows > 0 && rows > maxRows) stop = Stop::kRows;
  else if (maxBytes > 0 && bytes > maxBytes) stop = Stop::kBytes;
  return stop == Stop::kNone;
}

OrvLinkLoadCaps OrvDbLinkLoadCaps() {
  OrvLinkLoadCaps caps;
  caps.maxRows = QyGetProfileInt64(kCapsSection, u"LinkMaxRows", kDefaultMaxRows);
  caps.maxBytes = QyGetProfileInt64(kCapsSection, u"LinkMaxMegabytes", kDefaultMaxMegabytes) * 1024 * 1024;
  caps.seconds = QyGetProfileInt(kCapsSection, u"LinkTimeLimit", kDefaultTimeLimit);
  if (caps.maxRows < 0) caps.maxRows = 0;
  if (caps.maxBytes < 0) caps.maxBytes = 0;
  if (caps.seconds < 0) caps.seconds = 0;
  return caps;
}

std::u16string OrvDbLinkCapText(const std::u16string& linkName, const OrvLinkLoadCaps& caps) {
  std::u16string cap;
  switch (caps.stop) {
    case OrvLinkLoadCaps::Stop::kNone: return {};
    case OrvLinkLoadCaps::Stop::kRows:
      cap = u"行数の上限(" + plat::FromUtf8(std::to_string(caps.maxRows)) + u"行)";
      break;
    case OrvLinkLoadCaps::Stop::kBytes:
      cap = u"データ量の上限(" + plat::FromUtf8(std::to_string(caps.maxBytes / (1024 * 1024))) + u"MB)";
      break;
    case OrvLinkLoadCaps::Stop::kTime:
      cap = u"実行時間の上限(" + plat::FromUtf8(std::to_string(caps.seconds)) + u"秒)";
      break;
  }
  return u"「" + linkName + u"」のデータベースリンクの読み込みは" + cap + u"に達したため中止しました。";
}

OrvLinkLoadCaps::Stop OrvDbLinkStopOfFailure(const OrvAdoConnection& connection, const OrvDbErrorInfo* error) {
  if (connection.db.LinkReaderTimedOut()) return OrvLinkLoadCaps::Stop::kTime;
  if (error != nullptr) {
    const std::u16string& text = error->description;
    // (The server's cancel at its statement_timeout, or at the driver's
    // query time-out.)
    if (Has(text, u"SQLState = 57014") || Has(text, u"statement timeout")) return OrvLinkLoadCaps::Stop::kTime;
    if (Has(text, u"string or blob too big") || Has(text, plat::FromUtf8(kOrvPgRowCapMark).c_str()))
      return OrvLinkLoadCaps::Stop::kBytes;
  }
  if (connection.caps != nullptr) return connection.caps->stop;
  return OrvLinkLoadCaps::Stop::kNone;
}
