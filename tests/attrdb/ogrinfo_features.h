// What ogrinfo shows of a table file: the field types of its summary and,
// per feature, the values it prints ("  name (Type) = value"; a value with
// line breaks goes on over the following lines; a null value is not shown).
#pragma once
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "../support/run_command.h"
#include "attrdb/day_serial.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "platform/plat_utf8.h"

struct OgrInfoTable {
  std::vector<std::pair<std::string, std::string>> fields;  // name, type word
  std::vector<std::map<std::string, std::string>> features;
};

inline OgrInfoTable OgrInfo(const std::string& path, const std::string& options = "") {
  OgrInfoTable table;
  const std::string text = RunCommand("ogrinfo -ro -al " + options + " '" + path + "' 2>/dev/null");
  static const std::regex schemaLine(R"(^([^ :][^:]*): ([A-Za-z0-9]+) \(\d+\.\d+\)$)");
  static const std::regex valueLine(R"(^  (\S+) \(([A-Za-z0-9]+)\) = (.*)$)");
  std::istringstream in(text);
  std::string line, *open = nullptr;
  bool inFeatures = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::smatch m;
    if (line.rfind("OGRFeature(", 0) == 0) {
      inFeatures = true;
      table.features.emplace_back();
      open = nullptr;
    } else if (inFeatures && std::regex_match(line, m, valueLine)) {
      open = &table.features.back()[m[1]];
      *open = m[3];
    } else if (inFeatures && line.empty()) {
      open = nullptr;
    } else if (inFeatures && open) {
      *open += "\n" + line;
    } else if (!inFeatures && std::regex_match(line, m, schemaLine) && m[1] != "Geometry" &&
               m[1] != "Layer name" && m[1] != "Feature Count" && m[1] != "Extent" && m[1] != "Layer SRS WKT") {
      table.fields.emplace_back(m[1], m[2]);
    }
  }
  return table;
}

inline bool GdalThere() { return std::system("ogr2ogr --version > /dev/null 2>&1") == 0; }

inline int TypeOfOgrWord(const std::string& word) {
  if (word == "Integer") return kOrvFieldInteger;
  if (word == "Integer64") return kOrvFieldInteger64;
  if (word == "Real") return kOrvFieldReal;
  if (word == "Date" || word == "DateTime" || word == "Time") return kOrvFieldDateTime;
  return kOrvFieldString;
}

// The value as ogrinfo prints it, from the table's cell.
inline std::string OgrText(OrvDb& table, int field, int32_t record) {
  OrvDbField* f = table.GetField(field);
  if (f->IsNull(record)) return "";
  switch (f->Type) {
    case kOrvFieldInteger:
    case kOrvFieldInteger64:
      return std::to_string(table.GetCellInt64(field, record, 1));
    default:
      return plat::ToUtf8(table.CellText(field, record));
  }
}

// Every field and value of the table as ogrinfo shows them for the file.
inline void ExpectSameAsOgrInfo(OrvDb& table, const OgrInfoTable& ogr) {
  ASSERT_FALSE(ogr.fields.empty());
  ASSERT_EQ(table.GetFieldCount(), static_cast<int>(ogr.fields.size()));
  for (int i = 0; i < table.GetFieldCount(); ++i) {
    EXPECT_EQ(plat::ToUtf8(table.GetFieldName(i)), ogr.fields[i].first);
    EXPECT_EQ(table.GetField(i)->Type, TypeOfOgrWord(ogr.fields[i].second)) << ogr.fields[i].first;
  }
  ASSERT_EQ(table.GetCount(0), static_cast<int32_t>(ogr.features.size()));
  for (int32_t r = 1; r <= table.GetCount(0); ++r) {
    const auto& feature = ogr.features[static_cast<size_t>(r - 1)];
    for (int i = 0; i < table.GetFieldCount(); ++i) {
      const auto it = feature.find(ogr.fields[i].first);
      std::string expected = it == feature.end() ? "" : it->second;
      if (expected == "(null)") expected.clear();
      SCOPED_TRACE(ogr.fields[i].first + " of record " + std::to_string(r));
      const int type = table.GetField(i)->Type;
      if (type == kOrvFieldDateTime && !expected.empty()) {
        int y = 0, m = 0, d = 0;
        ASSERT_EQ(std::sscanf(expected.c_str(), "%d/%d/%d", &y, &m, &d), 3);
        EXPECT_DOUBLE_EQ(table.GetCellDouble(i, r, 1), OrvDateFromParts(y, m, d, 0, 0, 0));
      } else if (type == kOrvFieldReal || type == kOrvFieldDateTime) {
        if (expected.empty()) {
          EXPECT_TRUE(table.GetField(i)->IsNull(r) || table.CellText(i, r).empty());
        } else {
          EXPECT_DOUBLE_EQ(table.GetCellDouble(i, r, 1), std::strtod(expected.c_str(), nullptr));
        }
      } else {
        EXPECT_EQ(OgrText(table, i, r), expected);
      }
    }
  }
}

