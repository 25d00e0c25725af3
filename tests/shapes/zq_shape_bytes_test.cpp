// The sketch elements' byte form: the layout of the common part and of each
// class, the classes rebuilt by kind, dash types and FromCircle kept, and cut
// or altered forms refused without reading past their end.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/qy_mem_file.h"
#include "shapes/zq_shape.h"
#include "sketch_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

int32_t IntAt(const Bytes& b, size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}
double DoubleAt(const Bytes& b, size_t at) {
  double v;
  std::memcpy(&v, b.data() + at, 8);  // the test machine is little-endian
  return v;
}

// One element of every class, with fields that differ from the defaults.
std::vector<std::unique_ptr<ZQShape::ZQElm>> EveryKind() {
  std::vector<std::unique_ptr<ZQShape::ZQElm>> all;
  auto point = std::make_unique<ZQShape::ZQPoint>();
  point->Position = {139.5, 35.25, 12.0};
  point->Url = u"icons/杭.png";
  point->Label = u"<b>標識</b>";
  point->Factor = 1.5, point->Alpha = 128, point->TextFactor = 0.8, point->TextColor = 0x11223344u;
  all.push_back(std::move(point));
  auto line = std::make_unique<ZQShape::ZQLine>();
  line->Points = {{1, 2, 3}, {4, 5, 6}};
  line->Width = 3.5, line->Color = 0xff00ff00u, line->DashType = 2;
  all.push_back(std::move(line));
  auto multi = std::make_unique<ZQShape::ZQMLine>();
  multi->Parts = {{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}, {4, 4}}};
  multi->WidthF = 7, multi->WidthB = 9, multi->ColorF = 1, multi->ColorB = 0x80ffffffu, multi->DashType = 1;
  all.push_back(std::move(multi));
  auto polygon = std::make_unique<ZQShape::ZQPolygon>();
  polygon->Ring = {{0, 0}, {1, 0}, {1, 1}, {0, 0}};
  polygon->FromCircle = 2, polygon->DashType = 1, polygon->FillColor = 0x12345678u;
  all.push_back(std::move(polygon));
  auto circle = std::make_unique<ZQShape::ZQCircle>();
  circle->Center = {139, 35, 1}, circle->Radial = 250, circle->DashType = 2;
  all.push_back(std::move(circle));
  auto marker = std::make_unique<ZQShape::ZQCircleMarker>();
  marker->Center = {140, 36}, marker->Radial = 12;
  all.push_back(std::move(marker));
  for (auto& e : all) {
    e->Live = 0, e->HideState = 3, e->DisplayFlags = 0x40;
    e->Name = u"名前";
    e->Description = u"説明";
    e->Attributes = {{u"種別", u"境界"}, {u"k", u""}};
  }
  return all;
}

// Two elements are equal when their byte forms are, and the forms carry
// every field (their lengths are pinned below).
Bytes Form(const ZQShape::ZQElm& e) {
  Bytes b;
  e.SaveToBytes(&b);
  return b;
}

class SketchBytes : public SketchFixture {};

TEST_F(SketchBytes, ThePointLayoutHasItsSizesAndOffsets) {
  ZQShape::ZQPoint p;
  p.Name = u"a";
  p.Attributes = {{u"k", u"v"}};
  p.Url = u"abc";
  p.Position = {1.25, 2.5, 3.75};
  p.Factor = 2.0, p.Alpha = 77, p.TextFactor = 0.5, p.TextColor = 0xdeadbeefu;
  const Bytes b = Form(p);
  // Common part 16 + 6 + 4 + 4 + 6 + 6 = 42, then 10 + 4 + 8 + 4 + 8 + 4 + 24.
  ASSERT_EQ(b.size(), 42u + 62u);
  EXPECT_EQ(IntAt(b, 0), ZQShape::kPoint);
  EXPECT_EQ(IntAt(b, 4), 1);   // Live
  EXPECT_EQ(IntAt(b, 16), 1);  // name length
  EXPECT_EQ(b[20], 'a');
  EXPECT_EQ(IntAt(b, 22), 0);  // no description
  EXPECT_EQ(IntAt(b, 26), 1);  // one pair
  EXPECT_EQ(IntAt(b, 42), 3);  // Url
  EXPECT_EQ(IntAt(b, 52), 0);  // empty Label
  EXPECT_EQ(DoubleAt(b, 56), 2.0);
  EXPECT_EQ(IntAt(b, 64), 77);
  EXPECT_EQ(DoubleAt(b, 68), 0.5);
  EXPECT_EQ(static_cast<uint32_t>(IntAt(b, 76)), 0xdeadbeefu);
  EXPECT_EQ(DoubleAt(b, 80), 1.25);
  EXPECT_EQ(DoubleAt(b, 96), 3.75);
}

TEST_F(SketchBytes, EachClassLaysOutItsFieldsAfterTheCommonPart) {
  struct Case {
    int kind;
    size_t classBytes;  // after the common part, the kept trailing words included
  };
  // Common part of the elements of EveryKind: 16 + 8 + 8 + 4 + (8 + 8) + (6 + 4).
  const size_t common = 16 + 8 + 8 + 4 + 16 + 10;
  const Case cases[] = {
      {ZQShape::kPoint, 4 + 22 + 4 + 18 + 8 + 4 + 8 + 4 + 24},
      {ZQShape::kLine, 8 + 4 + 4 + 2 * 24 + 4},
      {ZQShape::kMultiLine, 8 + 4 + 8 + 4 + 4 + (4 + 2 * 24) + (4 + 3 * 24) + 4},
      {ZQShape::kPolygon, 8 + 4 + 4 + 4 + 4 * 24 + 4 + 4},
      {ZQShape::kCircle, 24 + 8 + 8 + 4 + 4 + 4},
      {ZQShape::kCircleMarker, 24 + 8 + 8 + 4 + 4 + 4},
  };
  auto all = EveryKind();
  for (size_t i = 0; i < all.size(); ++i) {
    const Bytes b = Form(*all[i]);
    EXPECT_EQ(IntAt(b, 0), cases[i].kind);
    EXPECT_EQ(b.size(), common + cases[i].classBytes) << cases[i].kind;
    Bytes again = {9, 9};
    EXPECT_EQ(all[i]->SaveToBytes(&again), static_cast<int>(b.size()));
    EXPECT_EQ(again, b);
  }
}

TEST_F(SketchBytes, EveryClassComesBackWithEveryFieldDashTypesIncluded) {
  for (const auto& e : EveryKind()) {
    const Bytes b = Form(*e);
    std::unique_ptr<ZQShape::ZQElm> back = ZQElementFromBytes(b);
    ASSERT_TRUE(back) << e->Kind;
    EXPECT_EQ(back->Kind, e->Kind);
    EXPECT_EQ(Form(*back), b) << e->Kind;
    EXPECT_EQ(back->Live, 0);
    EXPECT_EQ(back->HideState, 3);
    EXPECT_EQ(back->Attributes, e->Attributes);
    std::unique_ptr<ZQShape::ZQElm> clone = e->Clone();
    ASSERT_TRUE(clone);
    EXPECT_EQ(Form(*clone), b);
  }
  ZQShape::ZQLine line;
  line.DashType = 2;
  auto back = ZQElementFromBytes(Form(line));
  EXPECT_EQ(static_cast<ZQShape::ZQLine&>(*back).DashType, 2);
  ZQShape::ZQPolygon polygon;
  polygon.FromCircle = 1;
  EXPECT_EQ(static_cast<ZQShape::ZQPolygon&>(*polygon.Clone()).FromCircle, 1);
  // A marker's form makes a marker, not a circle.
  ZQShape::ZQCircleMarker marker;
  auto m = ZQElementFromBytes(Form(marker));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Kind, ZQShape::kCircleMarker);
  EXPECT_NE(dynamic_cast<ZQShape::ZQCircleMarker*>(m.get()), nullptr);
}

TEST_F(SketchBytes, AFormWithoutTheTrailingWordsKeepsTheClassDefaults) {
  ZQShape::ZQPolygon polygon;
  polygon.Ring = {{0, 0}, {1, 1}, {0, 0}};
  polygon.DashType = 2, polygon.FromCircle = 1;
  Bytes b = Form(polygon);
  b.resize(b.size() - 8);
  auto back = ZQElementFromBytes(b);
  ASSERT_TRUE(back);
  auto& p = static_cast<ZQShape::ZQPolygon&>(*back);
  EXPECT_EQ(p.DashType, 0);
  EXPECT_EQ(p.FromCircle, 0);
  EXPECT_EQ(p.Ring.size(), 3u);
}

TEST_F(SketchBytes, AMultiLineWithoutPartsAndReadCommonAppendingPairs) {
  ZQShape::ZQMLine empty;
  const Bytes b = Form(empty);
  // Common part 28, then WidthF, ColorF, WidthB, ColorB, the part count 0, DashType.
  EXPECT_EQ(IntAt(b, 28 + 24), 0);
  auto back = ZQElementFromBytes(b);
  ASSERT_TRUE(back);
  EXPECT_TRUE(static_cast<ZQShape::ZQMLine&>(*back).Parts.empty());

  ZQShape::ZQLine source;
  source.Attributes = {{u"読", u"値"}};
  Bytes form = Form(source);
  ZQShape::ZQLine target;
  target.Attributes = {{u"元", u"一"}};
  QyMemFile file(false);
  file.Attach(form.data(), form.size());
  EXPECT_EQ(target.ReadCommon(file), 1);
  file.Detach();
  ASSERT_EQ(target.Attributes.size(), 2u);
  EXPECT_EQ(target.Attributes[0].first, u"元");
  EXPECT_EQ(target.Attributes[1].first, u"読");
}

TEST_F(SketchBytes, UnknownKindsShortVectorsAndOtherClassesAreRefused) {
  EXPECT_EQ(ZQElementFromBytes(Bytes{}), nullptr);
  EXPECT_EQ(ZQElementFromBytes(Bytes{1, 0, 0}), nullptr);
  EXPECT_EQ(ZQElementFromBytes(Bytes{2, 0, 0, 0}), nullptr);
  EXPECT_EQ(ZQElementFromBytes(Bytes{1, 0, 0, 0}), nullptr);  // a point cut after its kind
  ZQShape::ZQPoint point;
  ZQShape::ZQLine line;
  line.Name = u"元";
  EXPECT_EQ(line.LoadFromBytes(Form(point)), 0);
  EXPECT_EQ(line.Name, u"元");
}

TEST_F(SketchBytes, CutAndAlteredFormsNeverReadPastTheirEnd) {
  std::mt19937 random(20);
  for (const auto& e : EveryKind()) {
    const Bytes whole = Form(*e);
    // Every cut before the trailing words fails; none reads beyond the copy.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
      const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
      auto back = ZQElementFromBytes(part);
      if (back) {
        EXPECT_GE(cut, whole.size() - 8) << e->Kind << " cut " << cut;
      }
    }
    for (int round = 0; round < 400; ++round) {
      Bytes altered = whole;
      const int flips = 1 + static_cast<int>(random() % 4);
      for (int f = 0; f < flips; ++f) altered[random() % altered.size()] = static_cast<uint8_t>(random());
      auto back = ZQElementFromBytes(altered);
      if (back) {
        EXPECT_LE(Form(*back).size(), altered.size() + 8);
      }
    }
  }
  // A huge length in the name is refused rather than allocated.
  Bytes b = Form(ZQShape::ZQPoint());
  b[16] = 0xff, b[17] = 0xff, b[18] = 0xff, b[19] = 0x7f;
  EXPECT_EQ(ZQElementFromBytes(b), nullptr);
  // A negative count counts as 0: the rest is then read in step.
  ZQShape::ZQLine line;
  Bytes l = Form(line);
  b = l;
  b[16] = 0xff, b[17] = 0xff, b[18] = 0xff, b[19] = 0xff;  // name length -1, like 0
  auto back = ZQElementFromBytes(b);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->Name.empty());
}

}  // namespace
