// The drawing elements' stream form: sizes and offsets of the header, packs
// and payloads, the reading rules of counts and strings, creation by kind,
// and cut or altered snapshots, which never read past their end.
#include <gtest/gtest.h>

#include <cstring>

#include "eshape_fixture.h"
#include "foundation/qy_mem_file.h"
#include "qshape_support.h"

namespace {

std::vector<uint8_t> StreamOf(const OrvEShapeElm& e) {
  QyMemFile memory;
  EXPECT_EQ(e.WriteBinary(memory), 1);
  return BytesOf(memory);
}

// Unlike ReadInto, this does not rewind after writing; finding the start of the snapshot is left
// to CreateFromStream. An empty vector skips the write, as its data pointer may be null.
std::unique_ptr<OrvEShapeElm> FromStream(const std::vector<uint8_t>& bytes, int* read = nullptr) {
  QyMemFile memory;
  if (!bytes.empty()) memory.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  return OrvEShapeElm::CreateFromStream(memory, read);
}

// Reads into an element that already exists, so a test can see which of its old fields survive.
int ReadInto(OrvEShapeElm& e, const std::vector<uint8_t>& bytes) {
  QyMemFile memory;
  memory.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  memory.SeekToBegin();
  return e.ReadBinary(memory);
}

// Copies the bytes out because fields need not be aligned: the double read at offset 140 in the
// polyline test is not on a multiple of 8. The offset is not checked, so the size has to be
// asserted first.
template <class T>
T At(const std::vector<uint8_t>& b, size_t at) {
  T v;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

// Overwrites four bytes in place and never grows the buffer. The tests use it on the kind at 16,
// the key count at 28 and the point count.
void PutInt(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

}  // namespace

TEST(EShapeStream, PolylineLayoutAndRoundTrip) {
  OrvEShapeElmLine line;
  line.uID = 0x1122334455667788ull, line.uTm = -5, line.Flags = 3, line.Par = 9, line.Layer = 4;
  line.SetKey(u"ab", u"xyz", 2);
  line.SetKey(u"k", u"", 0);
  line.Points = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  line.LinePack.arrowS = -2, line.LinePack.col = 0x80112233u, line.LinePack.fix = 1;
  const std::vector<uint8_t> b = StreamOf(line);
  // Each string is a four-byte length and two bytes per unit: "ab" and "xyz" take 8 + 10, "k" and
  // the empty value 6 + 4, together 28.
  const size_t keys = (4 + 4) + (4 + 6) + (4 + 2) + 4;
  // Header 40, keys 28, line pack 28, point count 4 and three points of 24 bytes: 172.
  ASSERT_EQ(b.size(), 40 + keys + 28 + 4 + 72);
  EXPECT_EQ(At<uint64_t>(b, 0), line.uID);
  EXPECT_EQ(At<int64_t>(b, 8), -5);
  EXPECT_EQ(At<int32_t>(b, 16), 1);
  EXPECT_EQ(At<int32_t>(b, 20), 3);
  EXPECT_EQ(At<int32_t>(b, 24), 0);
  EXPECT_EQ(At<int32_t>(b, 28), 2);
  EXPECT_EQ(At<uint32_t>(b, 32), 4u);
  const size_t pack = 40 + keys;
  EXPECT_EQ(At<int32_t>(b, pack), -1);
  EXPECT_EQ(At<int16_t>(b, pack + 4), -2);
  EXPECT_FLOAT_EQ(At<float>(b, pack + 8), 0.1f);
  EXPECT_EQ(At<uint32_t>(b, pack + 20), 0x80112233u);
  EXPECT_EQ(b[pack + 24], 1);
  EXPECT_EQ(At<int32_t>(b, pack + 28), 3);
  // Past the pack and the count (32), the first point (24) and x and y of the second (16) lies the
  // second point's z.
  EXPECT_EQ(At<double>(b, pack + 32 + 24 + 16), 6.0);

  int read = 0;
  std::unique_ptr<OrvEShapeElm> back = FromStream(b, &read);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(read, 1);
  const auto& r = static_cast<const OrvEShapeElmLine&>(*back);
  EXPECT_EQ(r.uID, line.uID); EXPECT_EQ(r.Flags, 3); EXPECT_EQ(r.Layer, 4u);
  EXPECT_EQ(r.Par, 0);  // not part of the form
  ASSERT_EQ(r.Keys.size(), 2u);
  EXPECT_EQ(r.Keys[0].value, u"xyz");
  EXPECT_EQ(r.Keys[0].flags, 0);  // key flags are not stored
  EXPECT_EQ(r.Points.size(), 3u);
  EXPECT_EQ(r.LinePack.arrowS, -2);
  EXPECT_EQ(StreamOf(r), b);
}

// Payload sizes of every kind after the header and keys.
TEST(EShapeStream, PayloadSizesOfEveryKind) {
  OrvEShape shape;
  AddEveryKind(shape);
  // Payloads are built from a line pack of 28 bytes, a fill pack of 12 and points of 24. The
  // polyline and the two arcs have no fill pack, and curves with a fixed number of points store no
  // count.
  struct Case {
    int index;
    size_t payload;
  } cases[] = {
      {1, 28 + 4 + 72},        // polyline of 3 points
      {2, 28 + 12 + 4 + 120},  // polygon of 5
      {3, 28 + 12 + 4 + 4 + 120},  // spline: options word, count, 5 points
      {4, 28 + 12 + 48},       {5, 28 + 12 + 72}, {6, 28 + 72}, {7, 28 + 12 + 72},
      {8, 28 + 12 + 96},       {9, 28 + 144},
      {10, 120 + 24 + 4 + 4 + 1 + 1 + 4 + 2 * 8},  // "境界杭 No.3": 8 units
      {11, 24 + 24},           {12, 4 + 4 + 8},
  };
  for (const Case& c : cases) {
    OrvEShapeElm& e = *shape.GetElement(c.index);
    size_t keys = 0;
    // Two lengths take 8 bytes. The fixture's line has keys of 8 + 8 and 8 + 20 bytes, 44 in all,
    // so its stream is 40 + 44 + 104 = 188 bytes.
    for (const _EShapePair& k : e.Keys) keys += 8 + 2 * (k.name.size() + k.value.size());
    const std::vector<uint8_t> b = StreamOf(e);
    EXPECT_EQ(b.size(), 40 + keys + c.payload) << c.index;
    std::unique_ptr<OrvEShapeElm> back = FromStream(b);
    ASSERT_NE(back, nullptr) << c.index;
    EXPECT_EQ(StreamOf(*back), b) << c.index;
    QyDRect a, z;
    // Only the answers are compared, not the rectangles. A group without an owner answers 0, so
    // the group's case also depends on its owner coming back.
    EXPECT_EQ(back->GetBounds(&a), e.GetBounds(&z)) << c.index;
  }
}

TEST(EShapeStream, CountsAndStrings) {
  OrvEShapeElmLine line;
  line.SetKey(u"name", u"", 0);
  line.Points = {{0, 0}, {1, 1}};
  const std::vector<uint8_t> form = StreamOf(line);
  // An empty value read into an element whose key has a value keeps it.
  OrvEShapeElmLine target;
  target.SetKey(u"name", u"old", 5);
  EXPECT_EQ(ReadInto(target, form), 1);
  EXPECT_EQ(target.Keys[0].value, u"old");
  EXPECT_EQ(target.Keys[0].flags, 5);

  // Counted from the end: two points take 48 bytes and the count before them 4. The form is 136
  // bytes long, so the count is at 84.
  const size_t countAt = form.size() - 4 - 48;
  for (int bad : {0, 100001, -1}) {
    std::vector<uint8_t> b = form;
    PutInt(b, countAt, bad);
    OrvEShapeElmLine e;
    // Old points are put in first so that it shows whether a refused count empties them; for -1
    // only the refusal is checked.
    e.Points = {{5, 5}, {6, 6}};
    EXPECT_EQ(ReadInto(e, b), 0) << bad;
    if (bad != -1) {
      EXPECT_TRUE(e.Points.empty()) << bad;
    }
  }
  std::vector<uint8_t> keysBad = form;
  PutInt(keysBad, 28, 257);
  OrvEShapeElmLine e;
  e.SetKey(u"a", u"b", 0);
  EXPECT_EQ(ReadInto(e, keysBad), 0);
  EXPECT_TRUE(e.Keys.empty());
}

// A text over the readable limit is skipped whole: the fields after it
// read in step.
TEST(EShapeStream, LongStringIsSkippedInStep) {
  // If the 18000 bytes of the value were not passed over exactly, the second key and the points
  // would be read from the wrong place.
  OrvEShapeElmLine line;
  line.SetKey(u"long", std::u16string(9000, u'x').c_str(), 0);
  line.SetKey(u"after", u"ok", 0);
  line.Points = {{1, 2}, {3, 4}};
  std::unique_ptr<OrvEShapeElm> back = FromStream(StreamOf(line));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->Keys.size(), 2u);
  EXPECT_EQ(back->Keys[0].value, u"");
  EXPECT_EQ(back->Keys[1].name, u"after");
  EXPECT_EQ(back->Keys[1].value, u"ok");
  EXPECT_EQ(static_cast<const OrvEShapeElmLine&>(*back).Points[1].y, 4);
}

TEST(EShapeStream, CreationFollowsTheKind) {
  OrvEShapeElmLine line;
  line.Points = {{0, 0}, {1, 1}};
  std::vector<uint8_t> b = StreamOf(line);
  struct Case {
    int type;
    bool made;
  } cases[] = {{13, true}, {1, true}, {5, false}, {101, false}, {102, false}, {0, false}, {1001, true}};
  // Only the kind word of a polyline's stream is changed. A kind that is accepted keeps its number
  // in Type, even 1001.
  for (const Case& c : cases) {
    PutInt(b, 16, c.type);
    std::unique_ptr<OrvEShapeElm> e = FromStream(b);
    EXPECT_EQ(e != nullptr, c.made) << c.type;
    if (e) {
      EXPECT_EQ(e->Type, c.type);
    }
  }
  // One byte less than the 40-byte header.
  EXPECT_EQ(FromStream(std::vector<uint8_t>(39, 0)), nullptr);
}

// Every cut and random alterations of every kind: no read past the end, no
// crash, and a cut snapshot never reads as whole.
TEST(EShapeStream, CutAndAlteredSnapshots) {
  OrvEShape shape;
  AddEveryKind(shape);
  // A fixed seed makes a failing alteration come back on the next run.
  uint32_t seed = 99;
  for (int i = 1; i <= shape.GetElementCount(); ++i) {
    const std::vector<uint8_t> whole = StreamOf(*shape.GetElement(i));
    // Cuts start at 40, where the header is whole; a shorter stream makes no element at all.
    for (size_t n = 40; n < whole.size(); ++n) {
      // Starts at 1, so a reader that leaves it unset fails the check for 0 below.
      int read = 1;
      std::unique_ptr<OrvEShapeElm> e =
          FromStream(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)), &read);
      if (e) {
        EXPECT_EQ(read, 0) << i << " cut at " << n;
      }
    }
    for (int round = 0; round < 300; ++round) {
      std::vector<uint8_t> altered = whole;
      for (int k = 0; k < 4; ++k) {
        // Unsigned arithmetic wraps, which the generator relies on. The position comes from the
        // bits above the low eight, the new value from the top byte.
        seed = seed * 1664525u + 1013904223u;
        altered[(seed >> 8) % altered.size()] = static_cast<uint8_t>(seed >> 24);
      }
      std::unique_ptr<OrvEShapeElm> e = FromStream(altered);
      // An alteration may hit harmless bytes or change nothing, so neither outcome is an error; an
      // element that was made must still stand a call for its bounds.
      if (e) {
        QyDRect r;
        e->GetBounds(&r);
      }
    }
  }
}
