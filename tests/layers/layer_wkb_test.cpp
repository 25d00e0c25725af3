// Well-known binary into a layer: values made by shapely in both byte orders
// and with z decode to the geometries shapely reports and end at their byte
// count; hand-made m values skip m; a cut, crafted or deeply nested value
// adds nothing more and is logged.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "layers/layer_wkb.h"
#include "layers/orv_layer.h"
#include "wkb_decode_target.h"
#include "../support/replay_cases.h"

namespace {

// Two digits make one byte, so "01D2" gives 0x01 and 0xD2. An odd last digit is dropped without
// notice.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Empty parts in the middle are kept, but an empty part at the end is lost: "a;b;" gives two
// parts, and an empty text gives none.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, separator)) parts.push_back(part);
  return parts;
}

// Point positions, then every arc's vertices, in number order.
std::vector<_FPOINT> Vertices(OrvLayer& layer) {
  std::vector<_FPOINT> out;
  for (int n = 1; n <= layer.GetCount(kOrvKindPoint, 1); ++n) {
    // The getter's answer is used without a null test, so every number up to the raw count must be
    // valid. That holds for a new layer filled by one decode, not for one with deleted records.
    const OrvPointRecord* p = layer.GetPoint(n, 0);
    out.emplace_back(p->P[0], p->P[1], p->P[2]);
  }
  for (int n = 1; n <= layer.GetCount(kOrvKindArc, 1); ++n) {
    const OrvArcRecord* a = layer.GetArc(n, 0);
    for (int i = 0; i < a->PointCount; ++i) out.emplace_back(a->AP[3 * i], a->AP[3 * i + 1], a->AP[3 * i + 2]);
  }
  return out;
}

int Holes(OrvLayer& layer) {
  int holes = 0;
  for (int n = 1; n <= layer.GetCount(kOrvKindPolygon, 1); ++n)
    if (layer.GetPolygon(n, 0)->Flag & kOrvFlagHole) ++holes;
  return holes;
}

// Unions are counted under 20 plus the kind of their members; node unions are left out of the sum.
int Unions(OrvLayer& layer) {
  int unions = 0;
  for (int kind : {kOrvKindPoint, kOrvKindArc, kOrvKindPolygon}) unions += layer.GetCount(20 + kind, 0);
  return unions;
}

}  // namespace

// Each line of the file has nine fields separated by tabs: a name, the value in hex, its byte
// count, the numbers of points, arcs, polygons, holes and unions expected, and the vertices. Each
// line gets a new layer, so the counts belong to that value alone.
TEST(LayerWkb, ShapelyValuesDecodeToTheirGeometriesInBothByteOrders) {
  std::ifstream file(VELUNOR_TEST_DATA_DIR "/wkb_cases.txt");
  ASSERT_TRUE(file) << "tests/data/layers/wkb_cases.txt (made by tests/layers/make_wkb_cases.py)";
  std::string line;
  int cases = 0;
  while (std::getline(file, line)) {
    const std::vector<std::string> f = Split(line, '\t');
    ASSERT_EQ(f.size(), 9u) << line;
    SCOPED_TRACE(f[0]);
    const std::vector<uint8_t> bytes = FromHex(f[1]);
    // Compares the hex with the byte count in the file first, so that a damaged line is not taken
    // for a decoder error.
    ASSERT_EQ(bytes.size(), std::stoul(f[2]));
    OrvLayer layer;
    size_t offset = 0;
    std::u16string log;
    EXPECT_GT(DecodeWkb(&layer, bytes.data(), bytes.size(), &offset, &log), 0);
    EXPECT_TRUE(log.empty());
    // The decoder moves the offset past what it has read. Ending exactly at the byte count shows
    // that nothing was left over.
    EXPECT_EQ(offset, bytes.size());
    EXPECT_EQ(layer.GetCount(kOrvKindPoint, 0), std::stoi(f[3]));
    EXPECT_EQ(layer.GetCount(kOrvKindArc, 0), std::stoi(f[4]));
    EXPECT_EQ(layer.GetCount(kOrvKindPolygon, 0), std::stoi(f[5]));
    EXPECT_EQ(Holes(layer), std::stoi(f[6]));
    EXPECT_EQ(Unions(layer), std::stoi(f[7]));
    const std::vector<_FPOINT> got = Vertices(layer);
    // Vertices are separated by semicolons and their three ordinates by spaces. They must stand in
    // the order Vertices gives: points first, then arcs by number.
    const std::vector<std::string> want = Split(f[8], ';');
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      std::istringstream xyz(want[i]);
      double x, y, z;
      xyz >> x >> y >> z;
      // The comparison is exact, so the file must write its ordinates with enough digits to give
      // back the same double.
      EXPECT_EQ(got[i].x, x) << i;
      EXPECT_EQ(got[i].y, y) << i;
      EXPECT_EQ(got[i].z, z) << i;
    }
    ++cases;
  }
  // A file without lines would otherwise pass with nothing checked.
  EXPECT_GT(cases, 0);
}

// The low digits of a code name the base type, 0x100 marks the multi types, and 0x1000 and 0x2000
// stand for z and m. Both ways of writing dimensions are covered: type 1001 and the high bit
// 0x80000000 on type 1 each give 0x1004. A collection gives 0x1FF even with z. Unknown types, such
// as 8 or 4000, and a head shorter than five bytes give 0.
TEST(LayerWkb, KindCodesFollowTheBaseTypeAndTheDimensions) {
  struct Case {
    const char* hex;
    int code;
  };
  const Case cases[] = {
      {"0101000000", 4},        {"00000003E9", 0x1004},  {"01D2070000", 0x2001},  {"01B90B0000", 0x3004},
      {"0102000000", 1},        {"0103000000", 3},       {"0104000000", 0x104},   {"01EE030000", 0x1103},
      {"0105000000", 0x101},    {"0107000000", 0x1FF},   {"01EF030000", 0x1FF},   {"0108000000", 0},
      {"0101000080", 0x1004},   {"0101000040", 0x2004},  {"01010000C0", 0x3004},  {"01A00F0000", 0},
      {"01010000", 0},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = FromHex(c.hex);
    EXPECT_EQ(WkbKindCode(bytes.data(), bytes.size()), c.code) << c.hex;
  }
}

// The edge cases of the reader's own description, as bytes made here.
TEST(LayerWkb, MeasuresAreSkippedAndOffsetsAdvanceByTheOrdinates) {
  // Big-endian point with z (type 1001): x, y, z, 29 bytes.
  std::vector<uint8_t> pointZ = FromHex("00000003E9" "3FF0000000000000" "4000000000000000" "4008000000000000");
  // Little-endian point with m only (type 2001): m is skipped.
  std::vector<uint8_t> pointM = FromHex("01D1070000" "000000000000F03F" "0000000000000040" "0000000000002440");
  // A line with z and m (type 3002): two points of four ordinates.
  std::vector<uint8_t> lineZM = FromHex("01BA0B0000" "02000000"
                                        "000000000000F03F" "0000000000000040" "0000000000000840" "0000000000001040"
                                        "0000000000001440" "0000000000001840" "0000000000001C40" "0000000000002040");
  struct Case {
    const char* what;
    std::vector<uint8_t>* bytes;
    std::vector<_FPOINT> want;
  };
  // The third ordinate of the m point is 10, yet z must be 0: a measure may not slip into the
  // height. In the line, the measures 4 and 8 fall away and the heights 3 and 7 stay.
  const Case cases[] = {
      {"point z", &pointZ, {{1, 2, 3}}},
      {"point m", &pointM, {{1, 2, 0}}},
      {"line zm", &lineZM, {{1, 2, 3}, {5, 6, 7}}},
  };
  for (const Case& c : cases) {
    OrvLayer layer;
    size_t offset = 0;
    EXPECT_GT(DecodeWkb(&layer, c.bytes->data(), c.bytes->size(), &offset, nullptr), 0) << c.what;
    // Skipped measures still count as read. The line takes 9 bytes of head and count and 2 times
    // 32 of ordinates, 73 together.
    EXPECT_EQ(offset, c.bytes->size()) << c.what;
    const std::vector<_FPOINT> got = Vertices(layer);
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, c.want[i].x) << c.what;
      EXPECT_EQ(got[i].y, c.want[i].y) << c.what;
      EXPECT_EQ(got[i].z, c.want[i].z) << c.what;
    }
  }
}

// The outer ring is a closed triangle of four points; the second ring claims one point, too few
// for a ring. The answer is still 1 and the offset still reaches the end, so the bytes of the
// dropped ring are passed over and a value behind it could be read from the right place.
TEST(LayerWkb, APolygonWhoseSecondRingHasOnePointKeepsTheOuterPolygonOnly) {
  const std::vector<uint8_t> bytes = FromHex(
      "0103000000" "02000000" "04000000"
      "0000000000000000" "0000000000000000" "0000000000000000" "000000000000F03F"
      "000000000000F03F" "000000000000F03F" "0000000000000000" "0000000000000000"
      "01000000" "000000000000E03F" "000000000000E03F");
  OrvLayer layer;
  size_t offset = 0;
  EXPECT_EQ(DecodeWkb(&layer, bytes.data(), bytes.size(), &offset, nullptr), 1);
  EXPECT_EQ(offset, bytes.size());
  EXPECT_EQ(layer.GetCount(kOrvKindPolygon, 0), 1);
  EXPECT_EQ(layer.GetCount(kOrvKindArc, 0), 1);
}

// Values that lie about their length or nest without end: nothing is read
// outside the value, the decoder answers 0 for the value (or the parts it
// read before the bad one) and logs why.
TEST(LayerWkb, CutCraftedAndNestedValuesCostTheirValueOnly) {
  // Builds a thousand collections of one part each, 9 bytes a level, around one valid point. A
  // decoder that went all the way down would find the point and add it, so the expected 0 shows
  // that the depth is limited.
  std::vector<uint8_t> nested;
  for (int i = 0; i < 1000; ++i) {
    const uint8_t head[] = {1, 7, 0, 0, 0, 1, 0, 0, 0};
    nested.insert(nested.end(), head, head + sizeof head);
  }
  const uint8_t point[] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x40};
  nested.insert(nested.end(), point, point + sizeof point);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The counts are the main trap. The bytes 80969800 claim 10,000,000 points, or 160,000,000 bytes
  // of ordinates, with only 16 bytes behind them, so a count has to be held against the remaining
  // bytes before it is used.
  const Case cases[] = {
      {"empty", {}},
      {"head only", FromHex("0101000000")},
      {"point cut short", FromHex("0101000000000000000000F03F00000000")},
      {"line claiming ten million points", FromHex("010200000080969800" "000000000000F03F0000000000000040")},
      {"line claiming more points than it holds", FromHex("010200000003000000" "000000000000F03F0000000000000040"
                                                          "000000000000F03F0000000000000040")},
      {"line of one point", FromHex("010200000001000000" "000000000000F03F0000000000000040")},
      {"polygon without rings", FromHex("010300000000000000")},
      {"polygon ring count past the end", FromHex("0103000000FFFFFFFF")},
      {"multipoint of 4 billion parts", FromHex("0104000000FFFFFFFF")},
      {"unknown type", FromHex("0111000000")},
      {"dimension 4", FromHex("01A10F0000")},
      {"collections nested a thousand deep", nested},
  };
  for (const Case& c : cases) {
    OrvLayer layer;
    size_t offset = 0;
    std::u16string log;
    EXPECT_EQ(DecodeWkb(&layer, c.bytes.data(), c.bytes.size(), &offset, &log), 0) << c.what;
    // Good values must leave the log empty, these must leave a text in it, so the log tells a
    // failed value from one that was read.
    EXPECT_FALSE(log.empty()) << c.what;
    // Where the offset stops after a failure is left open; it just may not pass the end of the
    // value.
    EXPECT_LE(offset, c.bytes.size()) << c.what;
    // The sum shows that no point or arc remains from a value given up halfway.
    EXPECT_EQ(layer.GetCount(kOrvKindPoint, 0) + layer.GetCount(kOrvKindArc, 0), 0) << c.what;
  }
}

// The fuzzer's seeds and findings decode without reading outside them.
TEST(LayerWkb, TheKeptFuzzCasesReplay) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "wkb_decode_cases";
  // The number of cases replayed must be above 0, so a folder that is empty fails the test instead
  // of passing it unnoticed.
  EXPECT_GT(ReplayCases(folder, [](const uint8_t* data, size_t size) { layers_test::RunWkbDecode(data, size); }), 0);
}
