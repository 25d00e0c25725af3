// A small survey register as an Access database of the test's own (written
// by attrdb/jet4_mdb_writer.h) and the rows mdb-export prints of its tables, the
// values read by a tool nobody here wrote.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "attrdb/jet4_mdb_writer.h"

namespace access_fixture {

// "地点": a long, a text, a double, a date, a boolean, a currency and a memo
// column, with Japanese texts, NULLs, a comma, a double quote and a line
// break in values; "道路": two columns, three rows.
inline std::vector<jet4::Table> SurveyTables() {
  using jet4::Kind;
  using S = std::string;
  jet4::Table points{"地点",
                     {{"番号", Kind::kLong},
                      {"名称", Kind::kText, 40},
                      {"標高", Kind::kDouble},
                      {"調査日", Kind::kDateTime},
                      {"済", Kind::kBoolean},
                      {"費用", Kind::kCurrency},
                      {"備考", Kind::kMemo}},
                     {{S("1"), S("街灯 北1"), S("12.5"), S("2024-03-05 13:04:05"), S("1"), S("1234.5"), S("東側, 北")},
                      {S("2"), {}, {}, {}, S("0"), {}, {}},
                      {S("3"), S("消火栓 \"A\""), S("-0.25"), S("1999-12-31"), S("0"), S("-0.0001"), S("二行\n目")},
                      {S("40000"), S("ﾏﾝﾎｰﾙ"), S("3776.24"), S("2025-11-30 08:15:00"), S("1"), S("0"), S("")}}};
  jet4::Table roads{"道路",
                    {{"路線番号", Kind::kLong}, {"路線名", Kind::kText, 60}},
                    {{S("101"), S("国道 1号")}, {S("102"), S("O'Neil通り")}, {S("103"), {}}}};
  return {points, roads};
}

// The table's rows as mdb-export prints them, no heading, each row's values
// split; dates in the strftime form given; NULL and empty both empty.
// binaries: mdb-export's mode for binary columns ("-b hex" etc.), or none.
inline std::vector<std::vector<std::string>> MdbExportRows(const std::string& mdb, const std::string& table,
                                                           const std::string& dates = "%Y-%m-%d %H:%M:%S",
                                                           const std::string& binaries = "") {
  std::vector<std::vector<std::string>> rows;
  const std::string command = "mdb-export -H -Q -d '\t' -R '\x1e' " + binaries + " -T '" + dates + "' '" + mdb +
                              "' '" + table + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return rows;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  pclose(pipe);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\x1e', start);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> row;
    const std::string line = text.substr(start, end - start);
    size_t at = 0;
    for (;;) {
      const size_t tab = line.find('\t', at);
      row.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    rows.push_back(row);
    start = end + 1;
  }
  return rows;
}

}  // namespace access_fixture
