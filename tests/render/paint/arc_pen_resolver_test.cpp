// Arc pen resolution: class pens by code and scale, catch-all pens, stack
// order, attribute overrides, system pens of flagged arcs and white-out.
#include <gtest/gtest.h>

#include <climits>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "render/paint/arc_pen_resolver.h"
#include "paint_fixture.h"

namespace {

// The braces zero each member not set here, so a test compares only what it set itself. Both ends
// of the range belong to it: Pen(12, 12) matches code 12 alone.
ArcPen Pen(int32_t r0, int32_t r1, uint32_t color, uint8_t stack = 0, ScaleDispControl scale = {}) {
  ArcPen p{};
  p.Range0 = r0;
  p.Range1 = r1;
  p.Color = color;
  p.Width = 0.5f;
  p.StackOrder = stack;
  p.ScaleDispControl = scale;
  return p;
}

}  // namespace

// Pens added and cells written stay for the rest of a test, so a later Resolve call sees those of
// the earlier steps too.
class ArcPenResolverTest : public PaintFixture {
 protected:
  // The order of the AddFieldNamed calls fixes the field indexes the tests use: code 0, width 1,
  // colour 2, alpha 3. Record 1 gets code 12, which is why the class pens below are made for 12 or
  // for a range around it.
  void SetUp() override {
    PaintFixture::SetUp();
    table.AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
    table.AddFieldNamed(kOrvFieldReal, u"width", 0, 0);
    table.AddFieldNamed(kOrvFieldColor, u"colour", 0, 0);
    table.AddFieldNamed(kOrvFieldAlpha, u"alpha", 0, 0);
    table.SetRecordCount(5);
    table.SetCellInt(0, 1, 12);
    // Each system pen carries its code in its colour, so a failed check shows which pen was
    // picked: 101 gives 0x650000. The class pens use small values that cannot collide with these.
    for (int code : {100, 101, 102, 103, 113}) {
      ArcPen p = Pen(code, code, 0x10000u * code);
      system.AppendArcPens(&p, 1, 0);
    }
    PolBrush white{};
    white.Range0 = white.Range1 = 200;
    white.Color = 0xEEEEEE;
    system.AppendPolBrushes(&white, 1, 0);
    paint.systemPalette = &system;
  }
  // Runs one full resolution for record 1 and returns the number of pens put on the stack. The
  // stack is reused between calls, so only entries below the returned count belong to the latest
  // one.
  int Resolve(uint32_t flag, int side = 0, int flags = 0, int noMark = 0, int defaultOnly = 0,
              std::vector<uint8_t> renderFlags = {1, 0, 0, 0}) {
    arc.Flag = flag;
    // The default pen depends on the side: 100 for side 0, 113 for any other.
    const ArcPen* def = system.FindArcPen(side == 0 ? 100 : 113, 1, nullptr);
    resolver.Init(&palette, &table, def, side, defaultOnly, noMark);
    resolver.SetFieldRoles(renderFlags);
    resolver.arcNumber = 1;
    resolver.arc = &arc;
    return paint.ResolveArcPens(stack.Data(), resolver, flags);
  }
  void Add(const ArcPen& p) { palette.AppendArcPens(&p, 1, 0); }

  OrvDb table;
  RenderParams palette, system;
  ArcPenResolver resolver;
  _ArcPenStack stack{100};
  OrvArcRecord arc{};
};

// A render flag of 1 marks the class field and 2 an attribute override, whose role follows from
// the field's type. A role without a field stays -1.
TEST_F(ArcPenResolverTest, FieldRolesFromRenderFlags) {
  ArcPenFieldRoles roles;
  FindArcPenFieldRoles(&table, {1, 2, 2, 2}, &roles);
  EXPECT_EQ(0, roles.classField);
  EXPECT_EQ(1, roles.widthField);
  EXPECT_EQ(2, roles.colorField);
  EXPECT_EQ(3, roles.alphaField);
  EXPECT_EQ(-1, roles.spacingField);
  FindArcPenFieldRoles(&table, {0, 0, 0, 0}, &roles);
  EXPECT_EQ(-1, roles.classField);
}

TEST_F(ArcPenResolverTest, CatchAllPensGiveWayToSpecificOnes) {
  Add(Pen(kRangeAllLow, kRangeAllHigh, 0xAA));
  ASSERT_EQ(1, Resolve(0));
  EXPECT_EQ(0xAAu, stack.At(0)->Color);
  Add(Pen(10, 20, 0xBB));
  ASSERT_EQ(1, Resolve(0));
  EXPECT_EQ(0xBBu, stack.At(0)->Color);
  EXPECT_EQ(0, stack.At(0)->Range0);  // cleared in the copies
  EXPECT_EQ(0, stack.At(0)->Caption[0]);
}

// Two pens at level 0 compete for the base place and the later one, 0x03, wins; the pen at level 2
// is stacked above it.
TEST_F(ArcPenResolverTest, StackedPensKeepOneBasePenThenHigherLevels) {
  Add(Pen(12, 12, 0x01, 0));
  Add(Pen(12, 12, 0x02, 2));
  Add(Pen(12, 12, 0x03, 0));
  ASSERT_EQ(2, Resolve(0));
  EXPECT_EQ(0x03u, stack.At(0)->Color);
  EXPECT_EQ(0x02u, stack.At(1)->Color);
}

TEST_F(ArcPenResolverTest, OutOfScalePensStillAnswerTheNewest) {
  paint.scaleControl = 1;
  paint.SetScaleBounds(100000);
  Add(Pen(12, 12, 0x01, 0, ScaleDispControl{1, 5000, 0}));
  Add(Pen(12, 12, 0x02, 0, ScaleDispControl{1, 10000, 0}));
  ASSERT_EQ(1, Resolve(0));
  EXPECT_EQ(0x02u, stack.At(0)->Color);
  EXPECT_EQ(0, paint.IsInScaleRange(stack.At(0)->ScaleDispControl));
}

TEST_F(ArcPenResolverTest, AttributeOverridesWidthEveryPenColourTheFirstAlphaAll) {
  Add(Pen(12, 12, 0x01, 0));
  Add(Pen(12, 12, 0x02, 1));
  table.SetCellDouble(1, 1, 1.5);
  table.SetCellInt(2, 1, 0x345678);
  table.SetCellDouble(3, 1, 50);
  ASSERT_EQ(2, Resolve(0, 0, 0, 0, 0, {1, 2, 2, 2}));
  EXPECT_FLOAT_EQ(1.5f, stack.At(0)->Width);
  EXPECT_FLOAT_EQ(1.5f, stack.At(1)->Width);
  EXPECT_EQ(0x345678u, stack.At(0)->Color);
  EXPECT_EQ(0x02u, stack.At(1)->Color);
  // The cell holds a percentage: 50 becomes 128 on the pen's scale of 0 to 255.
  EXPECT_EQ(128, stack.At(0)->Alpha);
  EXPECT_EQ(128, stack.At(1)->Alpha2);
  // Zero alpha switches every pen to style 5.
  table.SetCellDouble(3, 1, 0);
  ASSERT_EQ(2, Resolve(0, 0, 0, 0, 0, {1, 2, 2, 2}));
  EXPECT_EQ(5u, stack.At(0)->Style);
  EXPECT_EQ(5u, stack.At(1)->Style);
}

TEST_F(ArcPenResolverTest, SelectionAndSystemPens) {
  Add(Pen(12, 12, 0x01));
  ASSERT_EQ(1, Resolve(0x1, 0, 0, 1));  // current layer, NoMark on: class pen
  EXPECT_EQ(0x01u, stack.At(0)->Color);
  ASSERT_EQ(1, Resolve(0x1, 0, 0, 0));
  EXPECT_EQ(0x10000u * 101, stack.At(0)->Color);
  ASSERT_EQ(1, Resolve(0x1, 1, 0, 0));
  EXPECT_EQ(0x10000u * 103, stack.At(0)->Color);
  // The flag 0x20000 overrides noMark, unlike 0x1 above.
  ASSERT_EQ(1, Resolve(0x20000, 0, 0, 1));  // marked: always the selection pen
  EXPECT_EQ(0x10000u * 101, stack.At(0)->Color);
  ASSERT_EQ(1, Resolve(0x4, 0));
  EXPECT_EQ(0x10000u * 102, stack.At(0)->Color);
  ASSERT_EQ(1, Resolve(0x4, 1));  // 0x4 on another layer: its class pen
  EXPECT_EQ(0x01u, stack.At(0)->Color);
  ASSERT_EQ(1, Resolve(0, 1, 0, 0, 1));  // BkColor: the default pen 113
  EXPECT_EQ(0x10000u * 113, stack.At(0)->Color);
}

TEST_F(ArcPenResolverTest, WhiteOutKeepsOnePenExceptAtTheWideAreaStage) {
  Add(Pen(12, 12, 0x01, 0));
  Add(Pen(12, 12, 0x02, 1));
  Add(Pen(12, 12, 0x03, 2));
  ASSERT_EQ(1, Resolve(0x10000000));
  EXPECT_EQ(0xEEEEEEu, stack.At(0)->Color);
  // With flags 2 the white-out colour is not applied and all three class pens come back, lowest
  // level first.
  ASSERT_EQ(3, Resolve(0x10000000, 0, 2));
  EXPECT_EQ(0x01u, stack.At(0)->Color);
  EXPECT_EQ(0x03u, stack.At(2)->Color);
}

TEST(ArcPenStackTest, ComparisonOrdersByLevelThenLaterStoredFirst) {
  ArcPen pens[2]{};
  pens[0].StackOrder = pens[1].StackOrder = 1;
  // At equal levels the pen at the higher array position sorts first, hence 1 for the earlier one;
  // only the same pen compares as 0.
  EXPECT_EQ(1, CompareArcPenStackLevel(&pens[0], &pens[1]));
  EXPECT_EQ(-1, CompareArcPenStackLevel(&pens[1], &pens[0]));
  EXPECT_EQ(0, CompareArcPenStackLevel(&pens[0], &pens[0]));
  pens[1].StackOrder = 3;
  EXPECT_EQ(-1, CompareArcPenStackLevel(&pens[0], &pens[1]));
  _ArcPenStack stack(3);
  // A new stack starts with zeroed entries up to its last slot.
  EXPECT_EQ(0u, stack.At(2)->Color);
}
