// KML, KMZ and GeoJSON files as other programs write them, read here and by
// GDAL: kml_geojson_sweep.py makes the files (ogr2ogr with its GeoJSON, KML
// and LIBKML writers and their options, Python-written GeoJSON, Google-Earth
// style KML) and writes down GDAL's reading of each; this test prints its
// own reading in the same form and compares them item by item: every point,
// line and polygon with its vertices to 17 digits, every attribute GDAL
// gives (texts exactly, numbers as numbers), the times of track points, and
// the unions of multi-part geometries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "exchange/geojson_import.h"
#include "exchange/kml_read.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "ogr_table.h"
#include "platform/plat_utf8.h"

namespace {

// The sweep's seed: a fixed one, so that a failure can be made again;
// VELUNOR_SWEEP_SEED runs it with another.
int SweepSeed() {
  const char* text = std::getenv("VELUNOR_SWEEP_SEED");
  return text && *text ? std::atoi(text) : 20261230;
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::string CanonicalNumber(double v) {
  char text[40];
  if (v == std::floor(v) && std::fabs(v) < 9007199254740992.0)
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
  else
    std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string Coord(double x, double y, double z) {
  char text[96];
  std::snprintf(text, sizeof text, "%.17g %.17g %.17g", x, y, z);
  return text;
}

std::string Vertices(const double* xyz, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? "," : "") + Coord(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
  return out;
}

std::string Vertices(const std::vector<_FPOINT>& points) {
  std::string out;
  for (size_t i = 0; i < points.size(); ++i) out += (i ? "," : "") + Coord(points[i].x, points[i].y, points[i].z);
  return out;
}

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// One item of a reading: its kind (P, L, G), its vertices and the
// attributes GDAL gives it ('s' text or 'n' number, then the value).
struct Item {
  std::string kind, vertices;
  std::map<std::string, std::string> attributes;
};

Item ParseItem(const std::string& line) {
  const std::vector<std::string> parts = Split(line, '\t');
  Item item;
  item.kind = parts.size() > 0 ? parts[0] : "";
  item.vertices = parts.size() > 1 ? parts[1] : "";
  for (size_t i = 2; i < parts.size(); ++i) {
    const size_t equals = parts[i].find('=');
    if (equals != std::string::npos) item.attributes[parts[i].substr(0, equals)] = parts[i].substr(equals + 1);
  }
  return item;
}

// Our value in the form GDAL's is written in: a number as a number, a text
// escaped.
std::string AsExpected(const std::string& expected, const std::string& ourText, const double* ourNumber) {
  if (!expected.empty() && expected[0] == 'n') {
    if (ourNumber) return "n" + CanonicalNumber(*ourNumber);
    char* end = nullptr;
    const double v = std::strtod(ourText.c_str(), &end);
    return end != ourText.c_str() ? "n" + CanonicalNumber(v) : "s" + Escape(ourText);
  }
  return "s" + Escape(ourText);
}

// The whole text as a number, when it is one.
bool WholeNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

// Values agree when their texts do, or when both are texts of the same
// number: GDAL writes a number that meets a text field with 17 digits, this
// reader with the fewest that read back as the same number.
bool SameValue(const std::string& ours, const std::string& gdal) {
  if (ours == gdal) return true;
  double a = 0, b = 0;
  return ours.size() > 1 && gdal.size() > 1 && ours[0] == 's' && gdal[0] == 's' && WholeNumber(ours.substr(1), &a) &&
         WholeNumber(gdal.substr(1), &b) && a == b;
}

struct Sweep {
  int items = 0, vertices = 0, attributes = 0, files = 0;
  std::map<std::string, int> byKind;
};

// Compares the items of one kind.
void CompareItems(const std::string& file, const std::string& what, const std::vector<Item>& expected,
                  const std::vector<Item>& ours, Sweep& sweep) {
  ASSERT_EQ(ours.size(), expected.size()) << file << " " << what;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(ours[i].kind, expected[i].kind) << file << " " << what << " #" << i;
    EXPECT_EQ(ours[i].vertices, expected[i].vertices) << file << " " << what << " #" << i;
    ++sweep.items;
    sweep.vertices += static_cast<int>(Split(expected[i].vertices, ',').size());
    for (const auto& [name, value] : expected[i].attributes) {
      auto found = ours[i].attributes.find(name);
      ASSERT_NE(found, ours[i].attributes.end()) << file << " " << what << " #" << i << " has no " << name;
      EXPECT_TRUE(SameValue(found->second, value))
          << file << " " << what << " #" << i << " field " << name << ": ours " << found->second << ", GDAL's " << value;
      ++sweep.attributes;
    }
  }
}

// ---- Our GeoJSON reading.

std::map<std::string, std::string> LayerAttributes(OrvLayer& layer, int kind, int record, const Item& expected) {
  std::map<std::string, std::string> out;
  OrvDb* table = layer.GetKindDb(kind);
  for (const auto& [name, value] : expected.attributes) {
    const int field = table->FindField(plat::FromUtf8(name).c_str());
    if (field < 0) continue;
    const OrvDbField* f = table->GetField(field);
    const std::string text = plat::ToUtf8(table->CellText(field, record));
    if (f->Type == kOrvFieldInteger || f->Type == kOrvFieldInteger64 || f->Type == kOrvFieldBool) {
      const double v = static_cast<double>(table->GetCellInt64(field, record, 0));
      const int64_t exact = table->GetCellInt64(field, record, 0);
      out[name] = std::fabs(v) < 9007199254740992.0 ? AsExpected(value, text, &v) : "n" + std::to_string(exact);
    } else if (f->Type == kOrvFieldReal) {
      const double v = table->GetCellDouble(field, record, 0);
      out[name] = AsExpected(value, text, &v);
    } else {
      out[name] = AsExpected(value, text, nullptr);
    }
  }
  return out;
}

void CompareGeoJson(const std::string& file, const std::vector<std::string>& lines, Sweep& sweep) {
  std::map<std::string, std::vector<Item>> expected;
  std::map<std::string, int> unions;
  for (const std::string& line : lines) {
    if (line.rfind("U\t", 0) == 0) {
      const auto parts = Split(line, '\t');
      unions[parts[1]] = std::stoi(parts[2]);
    } else {
      Item item = ParseItem(line);
      expected[item.kind].push_back(item);
    }
  }
  GeoJsonImport importer;
  ASSERT_EQ(importer.ImportFile(plat::FromUtf8(file), nullptr), 1) << file;
  std::unique_ptr<OrvLayer> layer(importer.DetachLayer());
  ASSERT_TRUE(layer);
  std::map<std::string, std::vector<Item>> ours;
  const int points = layer->GetCount(kOrvKindPoint, 1);
  for (int n = 1; n <= points; ++n) {
    const OrvPointRecord* p = layer->GetPoint(n, 0);
    if (!p) continue;
    Item item{"P", Coord(p->P[0], p->P[1], p->P[2]), {}};
    const size_t index = ours["P"].size();
    if (index < expected["P"].size()) item.attributes = LayerAttributes(*layer, kOrvKindPoint, n, expected["P"][index]);
    ours["P"].push_back(item);
  }
  // Lines are the arcs no polygon is bounded by.
  std::set<int> ringArcs;
  const int polygons = layer->GetCount(kOrvKindPolygon, 1);
  for (int n = 1; n <= polygons; ++n)
    if (const OrvPolygonRecord* g = layer->GetPolygon(n, 0))
      for (int b = 0; b < g->BoundaryCount; ++b) ringArcs.insert(std::abs(g->PBA[b]));
  const int arcs = layer->GetCount(kOrvKindArc, 1);
  for (int n = 1; n <= arcs; ++n) {
    const OrvArcRecord* a = layer->GetArc(n, 0);
    if (!a || ringArcs.count(n)) continue;
    Item item{"L", Vertices(a->AP, a->PointCount), {}};
    const size_t index = ours["L"].size();
    if (index < expected["L"].size()) item.attributes = LayerAttributes(*layer, kOrvKindArc, n, expected["L"][index]);
    ours["L"].push_back(item);
  }
  auto ring = [&](const OrvPolygonRecord* g) {
    const OrvArcRecord* a = g->BoundaryCount > 0 ? layer->GetArc(std::abs(g->PBA[0]), 0) : nullptr;
    return a ? Vertices(a->AP, a->PointCount) : std::string();
  };
  for (int n = 1; n <= polygons; ++n) {
    const OrvPolygonRecord* g = layer->GetPolygon(n, 0);
    if (!g || (g->Flag & kOrvFlagHole)) continue;
    std::string rings = ring(g);
    for (int h = 1; h <= polygons; ++h) {
      const OrvPolygonRecord* hole = layer->GetPolygon(h, 0);
      if (hole && (hole->Flag & kOrvFlagHole) && hole->PAR == n) rings += ";" + ring(hole);
    }
    Item item{"G", rings, {}};
    const size_t index = ours["G"].size();
    if (index < expected["G"].size())
      item.attributes = LayerAttributes(*layer, kOrvKindPolygon, n, expected["G"][index]);
    ours["G"].push_back(item);
  }
  for (const char* kind : {"P", "L", "G"}) {
    CompareItems(file, kind, expected[kind], ours[kind], sweep);
    sweep.byKind[kind] += static_cast<int>(expected[kind].size());
  }
  const std::map<std::string, int> memberKinds = {{"P", kOrvKindPoint}, {"L", kOrvKindArc}, {"G", kOrvKindPolygon}};
  for (const auto& [kind, memberKind] : memberKinds) {
    int count = 0;
    while (layer->GetAuxRecord(memberKind, count + 1, 0)) ++count;
    EXPECT_EQ(count, unions[kind]) << file << " unions of " << kind;
  }
}

// ---- Our KML reading: the records of each placemark, by its name.

// libkml, under GDAL's KML reading, drops the white space around the text
// of a SimpleData (not of a Data value or a description); this reader keeps
// every text as the XML holds it. The comparison takes an attribute value
// without that white space where only so it is GDAL's.
std::string TrimBlanks(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void CompareKml(const std::string& file, bool kmz, const std::vector<std::string>& lines, Sweep& sweep) {
  std::map<std::string, std::vector<Item>> expected;
  std::string name;
  for (const std::string& line : lines) {
    if (line.rfind("M\t", 0) == 0) name = line.substr(2);
    else expected[name].push_back(ParseItem(line));
  }
  KmlReader reader;
  std::u16string document = plat::FromUtf8(file);
  if (kmz) {
    std::vector<std::u16string> others;
    KmlExtractKmz(plat::FromUtf8(file), document, others);
    reader.AddTempFiles(others);
    reader.AddTempFile(document);
  }
  ASSERT_EQ(reader.ReadFile(document, nullptr), 1) << file;
  std::map<std::string, std::vector<const KmlPlacemark*>> records;
  for (const KmlFolder& folder : reader.folders)
    for (const KmlPlacemark& p : folder.placemarks) records[Escape(plat::ToUtf8(p.name))].push_back(&p);
  ASSERT_EQ(records.size(), expected.size()) << file;
  for (const auto& [placemark, items] : expected) {
    auto found = records.find(placemark);
    ASSERT_NE(found, records.end()) << file << " has no placemark " << placemark;
    std::vector<Item> ours;
    for (const KmlPlacemark* p : found->second) {
      Item item;
      if (p->coordinates.size() < 2) {
        const _FPOINT at = p->coordinates.empty() ? p->point : p->coordinates[0];
        item.kind = "P";
        item.vertices = Coord(at.x, at.y, at.z);
      } else if (p->isPolygon) {
        item.kind = "G";
        item.vertices = Vertices(p->coordinates);
        for (const auto& hole : p->innerRings) item.vertices += ";" + Vertices(hole);
      } else {
        item.kind = "L";
        item.vertices = Vertices(p->coordinates);
      }
      const size_t index = ours.size();
      if (index < items.size()) {
        for (const auto& [field, value] : items[index].attributes) {
          std::string text;
          bool have = false;
          if (field == "description") {
            text = plat::ToUtf8(p->description);
            have = true;
          }
          for (size_t f = 0; f < p->fieldNames.size(); ++f)
            if (plat::ToUtf8(p->fieldNames[f]) == field) text = plat::ToUtf8(p->fieldValues[f]), have = true;
          if (!have) continue;
          item.attributes[field] = AsExpected(value, text, nullptr);
          const std::string trimmed = AsExpected(value, TrimBlanks(text), nullptr);
          if (field != "description" && !SameValue(item.attributes[field], value) && SameValue(trimmed, value))
            item.attributes[field] = trimmed;
        }
      }
      ours.push_back(item);
    }
    CompareItems(file, placemark, items, ours, sweep);
    for (const Item& item : items) ++sweep.byKind[item.kind];
  }
}

TEST(KmlGeoJsonSweep, SameReadingAsGdal) {
  if (!OgrAvailable() || std::system("/usr/bin/python3 -c 'import osgeo' 2>/dev/null") != 0)
    GTEST_SKIP() << "GDAL or its Python bindings are not installed";
  TestScratch scratch;
  const std::string command = "/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/exchange/kml_geojson_sweep.py' '" +
                              scratch.Path("") + "' " + std::to_string(SweepSeed()) + " 2>&1";
  int status = 0;
  const std::string output = RunCommand(command, &status);
  ASSERT_EQ(status, 0) << output;
  std::ifstream list(scratch.Path("cases.txt"));
  Sweep sweep;
  std::string line;
  while (std::getline(list, line)) {
    const std::vector<std::string> parts = Split(line, '\t');
    ASSERT_EQ(parts.size(), 2u) << line;
    std::ifstream in(parts[0] + ".expect");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ++sweep.files;
    if (parts[1] == "geojson") CompareGeoJson(parts[0], lines, sweep);
    else CompareKml(parts[0], parts[1] == "kmz", lines, sweep);
  }
  EXPECT_GT(sweep.files, 0);
  std::printf("sweep: %d files, %d items (%d points, %d lines, %d polygons), %d vertices, %d attributes\n",
              sweep.files, sweep.items, sweep.byKind["P"], sweep.byKind["L"], sweep.byKind["G"], sweep.vertices,
              sweep.attributes);
}

}  // namespace
