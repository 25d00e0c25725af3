// Spatial-database entry paths and the loader service.
#include "raster/waline/wvec_sql_source.h"

#include <vector>

#include "foundation/qy_profile_values.h"
#include "foundation/qy_text_coder.h"
#include <cstdlib>

namespace {

OrvSqlSpatialLoader g_loader = nullptr;
constexpr int kEntryLines = 7;
constexpr int kTableLine = 3;

}  // namespace

std::string OrvStoredConnectionKey() {
  const std::u16string key = QyGetProfileString(u"BuiltinKeys", u"StoredConnectionKey", u"");
  std::string narrow;
  for (char16_t c : key) {
    if (c < 0x20 || c > 0x7E) return "VelunorWvecSource";
    narrow.push_back(static_cast<char>(c));
  }
  return narrow.empty() ? "VelunorWvecSource" : narrow;
}

int OrvSplitSqlSpatialEntry(const std::u16string& path, OrvSqlSpatialSource* out) {
  *out = OrvSqlSpatialSource();
  if (path.empty() || path[0] != u'@') return 0;
  std::vector<std::u16string> lines;
  size_t at = 1;
  while (at < path.size() && static_cast<int>(lines.size()) < kEntryLines) {
    size_t end = path.find(u"\r\n", at);
    if (end == std::u16string::npos) {
      lines.push_back(path.substr(at));
      break;
    }
    lines.push_back(path.substr(at, end - at));
    at = end + 2;
  }
  if (static_cast<int>(lines.size()) <= kTableLine || lines[kTableLine].empty()) return 0;
  std::u16string* fields[] = {&out->server, &out->database, &out->driver, &out->table, &out->user};
  for (int i = 0; i < 5 && i < static_cast<int>(lines.size()); ++i) *fields[i] = lines[static_cast<size_t>(i)];
  if (lines.size() > 5) {
    const std::string key = OrvStoredConnectionKey();
    out->password = QyDecodeScrambledText(lines[5].c_str(), key.c_str());
  }
  out->flag = u"0";
  if (lines.size() > 6 && !lines[6].empty()) {
    out->flag = lines[6];
    out->hasFlag = 1;
  }
  return 1;
}

std::u16string OrvMakeSqlSpatialEntry(const OrvSqlSpatialSource& source) {
  const std::string key = OrvStoredConnectionKey();
  std::u16string path = u"@";
  for (const std::u16string* line : {&source.server, &source.database, &source.driver, &source.table, &source.user})
    path += *line + u"\r\n";
  path += QyEncodeScrambledText(source.password.c_str(), key.c_str()) + u"\r\n";
  path += (source.flag.empty() ? std::u16string(u"0") : source.flag) + u"\r\n";
  return path;
}

int OrvSqlSpatialFlagOf(const std::u16string& path) {
  OrvSqlSpatialSource source;
  if (!OrvSplitSqlSpatialEntry(path, &source) || !source.hasFlag) return 0;
  std::string digits(source.flag.begin(), source.flag.end());
  return std::atoi(digits.c_str());
}

OrvSqlSpatialLoader OrvSetSqlSpatialLoader(OrvSqlSpatialLoader loader) {
  OrvSqlSpatialLoader previous = g_loader;
  g_loader = loader;
  return previous;
}

OrvSqlSpatialLoader OrvGetSqlSpatialLoader() { return g_loader; }
