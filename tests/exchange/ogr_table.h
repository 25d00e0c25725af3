// What GDAL reads from a written file: ogr2ogr turns its first layer (or the
// named one) into CSV with the geometry as WKT, and the rows come back as
// maps from field name to value. Field types come from "ogrinfo -so".
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct OgrTable {
  bool ok = false;
  std::vector<std::string> fields;  // CSV header order, WKT first
  std::vector<std::map<std::string, std::string>> rows;
};

inline bool OgrAvailable() { return std::system("ogr2ogr --version > /dev/null 2>&1") == 0; }

inline std::string RunCommand(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int rc = pclose(pipe);
  if (status) *status = rc;
  return out;
}

inline std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') cell += '"', ++i;
      else if (c == '"') quoted = false;
      else cell += c;
      continue;
    }
    if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      row.push_back(cell);
      cell.clear();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(cell);
      cell.clear();
      rows.push_back(row);
      row.clear();
      any = false;
    } else {
      cell += c;
      any = true;
    }
  }
  if (any || !cell.empty() || !row.empty()) {
    row.push_back(cell);
    rows.push_back(row);
  }
  return rows;
}

// Reads the file through GDAL; csvPath is a scratch path for the CSV.
inline OgrTable ReadWithOgr(const std::string& path, const std::string& csvPath, const std::string& layer = "") {
  OgrTable table;
  std::remove(csvPath.c_str());
  const std::string command = "ogr2ogr -f CSV -lco GEOMETRY=AS_WKT '" + csvPath + "' '" + path + "' " +
                              (layer.empty() ? "" : "'" + layer + "'") + " 2>&1";
  int status = 0;
  RunCommand(command, &status);
  if (status != 0) return table;
  std::ifstream in(csvPath, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  auto rows = ParseCsv(buffer.str());
  if (rows.empty()) return table;
  table.fields = rows[0];
  for (size_t r = 1; r < rows.size(); ++r) {
    std::map<std::string, std::string> row;
    for (size_t f = 0; f < table.fields.size() && f < rows[r].size(); ++f) row[table.fields[f]] = rows[r][f];
    table.rows.push_back(row);
  }
  table.ok = true;
  return table;
}

// "name: Type (w.d)" lines of ogrinfo's summary, as name -> "Type (w.d)".
inline std::map<std::string, std::string> OgrFieldTypes(const std::string& path) {
  std::map<std::string, std::string> types;
  std::istringstream lines(RunCommand("ogrinfo -ro -so -al '" + path + "' 2>/dev/null"));
  std::string line;
  while (std::getline(lines, line)) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos || line.find('(') == std::string::npos) continue;
    const std::string type = line.substr(colon + 2);
    if (type.rfind("String", 0) == 0 || type.rfind("Integer", 0) == 0 || type.rfind("Real", 0) == 0 ||
        type.rfind("Date", 0) == 0)
      types[line.substr(0, colon)] = type;
  }
  return types;
}
