// Lookups by class code and scale range, collecting, usage counts, sorting
// with the palette ID list, appending and removing.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "core/orv_active_project.h"
#include "foundation/qy_scoped_hook.h"
#include "foundation/qy_ui_language.h"
#include "render/symbology/render_params.h"
#include "../../support/japanese_rerun.h"
#include "render/symbology/symbol_blocks.h"
#include "render/symbology/symbol_record_copy.h"

namespace {

// The record is zeroed first, so its symbol and pattern pointers are null unless a test sets them.
// The default scale limit has Ctrl 0, which admits every scale, so a test gives a limit just where
// it matters.
ArcPen Pen(int32_t r0, int32_t r1, uint32_t color, ScaleDispControl scale = {}, uint8_t stack = 0) {
  ArcPen p{};
  p.Range0 = r0;
  p.Range1 = r1;
  p.Color = color;
  p.ScaleDispControl = scale;
  p.StackOrder = stack;
  return p;
}

PntPat Pattern(int32_t r0, int32_t r1, uint8_t stack = 0) {
  PntPat p{};
  p.Range0 = r0;
  p.Range1 = r1;
  p.StackOrder = stack;
  return p;
}

// A missed lookup turns into 0xFFFFFFFF, a color that no pen here has, so the comparison fails
// with a readable value instead of dereferencing null.
uint32_t ColorOf(const ArcPen* pen) { return pen ? pen->Color : 0xFFFFFFFFu; }

}  // namespace

// The first bound caps the denominator and the second is its floor, both inclusive, and 0 leaves
// that side open. {1, 5000, 1000} therefore admits 1000 to 5000 and refuses 999 and 5001. The
// denominator is rounded before it is compared, more finely for small values, so 5.04 passes a cap
// of 5 while 5.06 becomes 5.1 and fails.
TEST(MatchScaleRange, TableOfRangesAndDenominators) {
  struct Case {
    ScaleDispControl range;
    double denominator;
    int admitted;
  } cases[] = {
      {{1, 0, 2500}, 2499.9999996, 1},  // rounded to 2500 within the tolerance
      {{1, 0, 2500}, 3000, 1},
      {{1, 0, 2500}, 2400, 0},
      {{1, 2500, 0}, 2500.4, 1},  // rounded to 2500
      {{1, 2500, 0}, 2500.6, 0},  // rounded to 2501
      {{1, 5000, 1000}, 1000, 1},
      {{1, 5000, 1000}, 5000, 1},
      {{1, 5000, 1000}, 999, 0},
      {{1, 5000, 1000}, 5001, 0},
      {{1, 5.0f, 0}, 5.04, 1},  // between 1 and 10: rounded to tenths
      {{1, 5.0f, 0}, 5.06, 0},
      {{1, 0.5f, 0}, 0.5000005, 1},  // below 1: not rounded, within the tolerance
      {{1, 0.5f, 0}, 0.5001, 0},
      {{1, 0, 0}, 123456, 1},  // both bounds open
      {{0, 10, 20}, 99999, 1},  // Ctrl 0: every scale
      {{1, 10, 20}, 0, 1},      // a scale of 0 or below is admitted by every range
      {{1, 10, 20}, -3, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchScaleRange(&c.range, c.denominator), c.admitted)
        << c.range.Ctrl << " " << c.range.MinDenomi << " " << c.range.MaxDenomi << " at " << c.denominator;
  }
  // A missing range counts as no limit.
  EXPECT_EQ(MatchScaleRange(nullptr, 100), 1);
}

// Later records override earlier ones, so the catch-all pen has to be stored first. Code 150 at
// 1:10000 shows the fallback: pen 4 needs at least 20000, pen 3 at most 5000, so the search goes
// back to pen 2.
TEST(RenderParamsLookup, LastStoredMatchingRecordWins) {
  RenderParams table;
  const ArcPen pens[] = {
      Pen(INT32_MIN, INT32_MAX, 1),
      Pen(100, 199, 2),
      Pen(150, 150, 3, {1, 5000, 0}),  // only at 1:5000 or larger scales
      Pen(120, 180, 4, {1, 0, 20000}),  // only at 1:20000 or smaller scales
  };
  table.AppendArcPens(pens, 4, 0);
  struct Case {
    int code;
    double scale;  // 0: no scale given
    uint32_t color;
  } cases[] = {
      {150, 0, 4},  {150, 2500, 3}, {150, 10000, 2}, {150, 30000, 4}, {99, 0, 1},
      {200, 0, 1},  {100, 0, 2},    {199, 0, 2},     {120, 15000, 2}, {INT32_MIN, 0, 1},
      {INT32_MAX, 0, 1},
  };
  for (const Case& c : cases) {
    // The table's 0 becomes a null pointer, which switches the scale test off. Code 150 then gets
    // color 4, although that pen is limited to 1:20000 and smaller scales.
    const double* scale = c.scale > 0 ? &c.scale : nullptr;
    // The second argument 1 makes the first one a class code; with 0 it is a position in the
    // table.
    EXPECT_EQ(ColorOf(table.FindArcPen(c.code, 1, scale)), c.color) << c.code << " at " << c.scale;
  }
  RenderParams empty;
  EXPECT_EQ(empty.FindArcPen(5, 1, nullptr), nullptr);
}

// Both pens cover code 10 alone, so the scale decides. At 2500 the later pen is admitted and wins;
// at 10000 its cap of 5000 refuses it and the earlier, unlimited pen answers.
TEST(RenderParamsLookup, SameRangeLaterScaleLimitedPen) {
  RenderParams table;
  const ArcPen pens[] = {Pen(10, 10, 1), Pen(10, 10, 2, {1, 5000, 0})};
  table.AppendArcPens(pens, 2, 0);
  const double near = 2500, far = 10000;
  EXPECT_EQ(ColorOf(table.FindArcPen(10, 1, &near)), 2u);
  EXPECT_EQ(ColorOf(table.FindArcPen(10, 1, &far)), 1u);
}

TEST(RenderParamsLookup, ByIndexAndOutOfRange) {
  RenderParams table;
  const ArcPen pens[] = {Pen(1, 1, 11), Pen(2, 2, 12)};
  table.AppendArcPens(pens, 2, 0);
  // Position 1 holds the pen for code 2, hence color 12. Had the 1 been taken as a class code, the
  // answer would be 11.
  EXPECT_EQ(ColorOf(table.FindArcPen(1, 0, nullptr)), 12u);
  // A negative position and one equal to the count both give null, here and in GetArcPenAt.
  EXPECT_EQ(table.FindArcPen(-1, 0, nullptr), nullptr);
  EXPECT_EQ(table.FindArcPen(2, 0, nullptr), nullptr);
  EXPECT_EQ(table.GetArcPenAt(2), nullptr);
  EXPECT_EQ(table.GetArcPenAt(-1), nullptr);
  ASSERT_NE(table.GetArcPenAt(0), nullptr);
  EXPECT_EQ(table.GetArcPenAt(0)->Rec.Color, 11u);
}

TEST(RenderParamsLookup, CollectWalksFromTheEndUpToTheMaximum) {
  RenderParams table;
  const ArcPen pens[] = {Pen(INT32_MIN, INT32_MAX, 1), Pen(0, 100, 2), Pen(50, 50, 3), Pen(60, 70, 4)};
  table.AppendArcPens(pens, 4, 0);
  ArcPen* out[100];
  // Pen 4 covers 60 to 70 and drops out for code 50, which leaves three hits, the last stored
  // first.
  ASSERT_EQ(table.CollectArcPens(50, out, 100, nullptr), 3);
  EXPECT_EQ(out[0]->Color, 3u);
  EXPECT_EQ(out[1]->Color, 2u);
  EXPECT_EQ(out[2]->Color, 1u);
  // With room for one pointer the walk stops at its first hit. That is the same record FindArcPen
  // picks, and both calls return the same address.
  ASSERT_EQ(table.CollectArcPens(65, out, 1, nullptr), 1);
  EXPECT_EQ(out[0], table.FindArcPen(65, 1, nullptr));
  EXPECT_EQ(table.CollectArcPens(65, out, 0, nullptr), 0);
  const PntPat patterns[] = {Pattern(1, 5), Pattern(3, 9)};
  table.AppendPntPats(patterns, 2, 0);
  // Code 4 lies in both 1 to 5 and 3 to 9, and the later index wins. Code 2 lies in the first
  // range alone, and a code in neither gives -1, which cannot be mistaken for an index.
  EXPECT_EQ(table.IndexOfPntPat(4), 1);
  EXPECT_EQ(table.IndexOfPntPat(2), 0);
  EXPECT_EQ(table.IndexOfPntPat(10), -1);
  PntPat* found[4];
  EXPECT_EQ(table.CollectPntPats(4, found, 4, nullptr), 2);
}

// One use is credited to a single pen, the one a lookup for the same code and scale would choose,
// not to each pen whose range fits. A code without a pen changes no count, which is why the totals
// stay at 3 and 1.
TEST(RenderParamsLookup, UsageGoesToTheFirstMatchFromTheEnd) {
  RenderParams table;
  const ArcPen pens[] = {Pen(0, 100, 1), Pen(0, 100, 2, {1, 5000, 0})};
  table.AppendArcPens(pens, 2, 0);
  table.CountArcPenUse(10, 10000, 3, 1.5);  // the second refuses 1:10000
  table.CountArcPenUse(10, 0, 1, 2.0);      // any scale: the second
  table.CountArcPenUse(500, 0, 1, 2.0);     // no pen
  EXPECT_EQ(table.GetArcPenAt(0)->Usage.UseCount, 3);
  EXPECT_DOUBLE_EQ(table.GetArcPenAt(0)->Usage.UseLength, 1.5);
  EXPECT_EQ(table.GetArcPenAt(1)->Usage.UseCount, 1);
  EXPECT_DOUBLE_EQ(table.GetArcPenAt(1)->Usage.UseLength, 2.0);
}

// Pens are ordered by Range0, then Range1: 2 starts at 1, and 4 ends at 6, ahead of those ending
// at 9. Pens 1 and 3 have equal keys and keep their stored order when ascending. Descending gives
// the exact mirror image, so equal pens swap places too.
TEST(RenderParamsSort, StableAscendingAndReversedDescending) {
  RenderParams table;
  const ArcPen pens[] = {Pen(5, 9, 1), Pen(1, 9, 2), Pen(5, 9, 3), Pen(5, 6, 4), Pen(5, 9, 5, {}, 1)};
  table.AppendArcPens(pens, 5, 0);
  table.SortArcPens(1);
  std::vector<uint32_t> order;
  for (int i = 0; i < table.GetArcPenCount(); ++i) order.push_back(table.GetArcPenAt(i)->Rec.Color);
  EXPECT_EQ(order, (std::vector<uint32_t>{2, 4, 1, 3, 5}));
  table.SortArcPens(0);
  order.clear();
  for (int i = 0; i < table.GetArcPenCount(); ++i) order.push_back(table.GetArcPenAt(i)->Rec.Color);
  EXPECT_EQ(order, (std::vector<uint32_t>{5, 3, 1, 4, 2}));
}

// A palette ID holds a kind and an index, so moving pens would make it show another record unless
// the sort rewrites the index. Ascending order moves the pens from 0, 1, 2 to 2, 0, 1; the entry
// that held index 2 must then hold 1.
TEST(RenderParamsSort, PaletteEntriesKeepShowingTheSameRecords) {
  RenderParams table;
  const ArcPen pens[] = {Pen(30, 30, 1), Pen(10, 10, 2), Pen(20, 20, 3)};
  table.AppendArcPens(pens, 3, 0);
  const PntPat patterns[] = {Pattern(7, 7)};
  table.AppendPntPats(patterns, 1, 0);
  QyArray<PaletteId>& ids = table.PaletteIds();
  ids.Add(MakePaletteId(2, kPaletteArcPen));
  ids.Add(MakePaletteId(0, kPalettePntPat));
  ids.Add(MakePaletteId(0, kPaletteArcPen));
  ids.Add(MakePaletteId(1, kPaletteArcPen));
  std::vector<uint32_t> shown;
  // Position 1 is left out because it names a point pattern, whose record must not be read as an
  // ArcPen.
  for (int i : {0, 2, 3}) shown.push_back(static_cast<ArcPen*>(table.GetPaletteEntryRecord(i))->Color);
  table.SortArcPens(1);
  EXPECT_EQ(table.GetArcPenAt(0)->Rec.Color, 2u);
  EXPECT_EQ(table.GetArcPenAt(2)->Rec.Color, 1u);
  std::vector<uint32_t> after;
  for (int i : {0, 2, 3}) after.push_back(static_cast<ArcPen*>(table.GetPaletteEntryRecord(i))->Color);
  EXPECT_EQ(after, shown);
  // Pattern index 0 stays as it was: a pen sort may change pen identifiers alone, even where the
  // index numbers coincide.
  EXPECT_EQ(table.GetPaletteIdAt(1), MakePaletteId(0, kPalettePntPat));

  // An ID list that names a pen twice: the list is sorted alone, IDs unchanged.
  ids.SetAt(3, MakePaletteId(2, kPaletteArcPen));
  // The pen entries now hold 1, 2 and 2, so index 0 has no entry and the list is no one-to-one map
  // of the pens. The descending sort moves the pen at 2 to 0, yet the last entry still reads 2
  // afterwards.
  table.SortArcPens(0);
  EXPECT_EQ(table.GetArcPenAt(0)->Rec.Color, 1u);
  EXPECT_EQ(table.GetPaletteIdAt(3), MakePaletteId(2, kPaletteArcPen));
}

// The kind sits in the top byte (1 pen, 2 brush, 4 point pattern) and the index below it. Adding
// 0x100 to the argument reverses the indexes inside each kind, while the kinds keep their order.
TEST(RenderParamsPalette, RebuildListsEveryRecordByKind) {
  RenderParams table;
  const ArcPen pens[] = {Pen(1, 1, 1), Pen(2, 2, 2)};
  const PolBrush brush{};
  const PntPat patterns[] = {Pattern(1, 1), Pattern(2, 2), Pattern(3, 3)};
  table.AppendArcPens(pens, 2, 0);
  table.AppendPolBrushes(&brush, 1, 0);
  table.AppendPntPats(patterns, 3, 0);
  table.RebuildPaletteIds(1);
  std::vector<uint32_t> ids;
  for (int i = 0; i < table.GetPaletteIdCount(); ++i) ids.push_back(table.GetPaletteIdAt(i));
  EXPECT_EQ(ids, (std::vector<uint32_t>{0x1000000, 0x1000001, 0x2000000, 0x4000000, 0x4000001, 0x4000002}));
  table.RebuildPaletteIds(0x101);
  ids.clear();
  for (int i = 0; i < table.GetPaletteIdCount(); ++i) ids.push_back(table.GetPaletteIdAt(i));
  EXPECT_EQ(ids, (std::vector<uint32_t>{0x1000001, 0x1000000, 0x2000000, 0x4000002, 0x4000001, 0x4000000}));
  EXPECT_EQ(table.GetPaletteIdAt(99), 0u);
  // The list has six entries, so this one lands at position 6. It names pen 7 in a table of two,
  // and resolving it must give null rather than read past the pens.
  table.PaletteIds().Add(MakePaletteId(7, kPaletteArcPen));
  EXPECT_EQ(table.GetPaletteEntryRecord(6), nullptr);
}

TEST(RenderParamsChanges, AppendCopiesBlocksAndMarksModified) {
  RenderParams table;
  // The flag is cleared first so that a later 1 can be traced to the append. Appending zero
  // records must leave it at 0.
  table.SetModified(0);
  ArcPen pen = Pen(1, 2, 3);
  table.AppendArcPens(&pen, 0, 0);
  EXPECT_EQ(table.IsModified(), 0);
  EXPECT_EQ(table.GetArcPenCount(), 0);

  pen.VSymbol = SymbolBlockAlloc(80);
  pen.VSymbol[0] = 56;
  pen.VSymbolSize = 80;
  table.AppendArcPens(&pen, 1, 0);
  EXPECT_EQ(table.IsModified(), 1);
  ArcPenEntry* entry = table.GetArcPenAt(0);
  ASSERT_NE(entry->Rec.VSymbol, nullptr);
  // A different address shows that the table made its own block. The read after FreeArcPenData
  // confirms that it does not depend on the caller's memory.
  EXPECT_NE(entry->Rec.VSymbol, pen.VSymbol);
  EXPECT_EQ(entry->Usage.UseCount, 0);
  FreeArcPenData(&pen);  // the caller keeps its own blocks
  EXPECT_EQ(entry->Rec.VSymbol[0], 56);
}

TEST(RenderParamsChanges, RemoveLeavesOthersInPlace) {
  RenderParams table;
  ArcPen pens[] = {Pen(1, 1, 1), Pen(2, 2, 2), Pen(3, 3, 3)};
  pens[2].PatternDib = SymbolBlockAlloc(64);
  pens[2].PatternDib[0] = 40;
  pens[2].VSymbol = SymbolBlockAlloc(64);
  pens[2].VSymbolSize = 64;
  table.AppendArcPens(pens, 3, 0);
  // The table works on its own copies, so the caller's two blocks are released here and the
  // removal below deals with the copies.
  FreeArcPenData(&pens[2]);
  table.SetModified(0);
  // Index 3 equals the count and -1 is below the range. Both are refused with 0 and must not mark
  // the table as modified.
  EXPECT_EQ(table.RemoveArcPen(3), 0);
  EXPECT_EQ(table.RemoveArcPen(-1), 0);
  EXPECT_EQ(table.IsModified(), 0);
  EXPECT_EQ(table.RemoveArcPen(2), 1);
  EXPECT_EQ(table.IsModified(), 1);
  ASSERT_EQ(table.GetArcPenCount(), 2);
  EXPECT_EQ(table.GetArcPenAt(0)->Rec.Color, 1u);
  EXPECT_EQ(table.GetArcPenAt(1)->Rec.Color, 2u);
}

// Objects get consecutive IDs, and the default title ends in the ID. A lookup follows the current
// ID: after SetObjectId the old number finds nothing, and after the delete the new one finds
// nothing either. The shift of 1000 keeps clear of the second object at id + 1.
TEST(RenderParamsLife, RegistryAndTitle) {
  auto* first = new RenderParams;
  auto* second = new RenderParams;
  const int id = first->GetObjectId();
  EXPECT_EQ(second->GetObjectId(), id + 1);
  EXPECT_EQ(first->GetTitle(), (QyIsJapaneseUi() ? u"描画パラメーター-" : u"RenderParams-") + [&] {
    std::string n = std::to_string(id);
    return std::u16string(n.begin(), n.end());
  }());
  EXPECT_EQ(FindRenderParamsById(id), first);
  first->SetObjectId(id + 1000);
  EXPECT_EQ(FindRenderParamsById(id), nullptr);
  EXPECT_EQ(FindRenderParamsById(id + 1000), first);
  delete first;
  EXPECT_EQ(FindRenderParamsById(id + 1000), nullptr);
  EXPECT_EQ(FindRenderParamsById(id + 1), second);
  delete second;
}

#include "core/orv_change_hook.h"

namespace {
std::vector<std::vector<int>> g_notices;
// Each notice is kept as six numbers in argument order, so index 0 is the kind and index 3 the
// code. The list is global, and a test must clear it before it counts.
int RecordNotice(int32_t kind, int32_t id, int32_t other, int32_t code, int32_t a, int32_t b) {
  g_notices.push_back({kind, id, other, code, a, b});
  return 0;
}
}  // namespace

TEST(RenderParamsLife, TheTitleIsJapaneseUnderAJapaneseUserInterface) {
  // The child run must not start another one, so the test ends here when the user interface is
  // already Japanese.
  if (QyIsJapaneseUi()) GTEST_SKIP() << "this process is the Japanese run";
  EXPECT_TRUE(PassesUnderJapaneseUi("RenderParamsLife.RegistryAndTitle"));
}

TEST(RenderParamsLife, ModifiedFlagChangesAreReported) {
  RenderParams table;
  table.SetModified(0);
  g_notices.clear();
  {
    // The inner braces end the callback's lifetime before the results are checked, and the vector
    // outlives it.
    QyScopedHook callback(&OrvSetChangeCallback, &RecordNotice);
    OrvChangeHookScope scope(100);
    table.SetModified(1);
    table.SetModified(1);  // no change: no notice
    table.SetModified(0);
  }
  ASSERT_EQ(g_notices.size(), 2u);
  EXPECT_EQ(g_notices[0], (std::vector<int>{10, table.GetObjectId(), 0, 1, 0, 0}));
  EXPECT_EQ(table.SaveHtml(u"/nonexistent/x.htm"), 0);
}

TEST(RenderParamsLife, ThePaletteNoticeGoesOutForTheAuxBitOrTheActiveProject) {
  // The unary plus below turns the lambda into a plain function pointer, which allows no captures.
  // The owner is static so that the lambda can still reach it.
  static OrvBase owner;
  owner.SetObjectId(424242);
  QyScopedHook finder(&OrvSetProjectFinder, +[](int id) -> OrvBase* { return id == 424242 ? &owner : nullptr; });
  RenderParams table;
  table.SetOwnerProject(&owner);
  const auto paletteNotices = [&] {
    g_notices.clear();
    QyScopedHook callback(&OrvSetChangeCallback, &RecordNotice);
    OrvChangeHookScope scope(100);
    // The test does not reset the flag between calls, yet expects a palette notice from a repeated
    // SetModified(1). That notice is therefore not tied to a change of the flag, unlike the one
    // with code 1.
    table.SetModified(1);
    int count = 0;
    // Notices of a flag change arrive in the same list, so kind 10 and code 41 pick out the
    // palette ones.
    for (const std::vector<int>& n : g_notices)
      if (n[0] == 10 && n[3] == 41) {
        EXPECT_EQ(n, (std::vector<int>{10, table.GetObjectId(), owner.GetObjectId(), 41, 0, 0}));
        ++count;
      }
    return count;
  };
  EXPECT_EQ(0, paletteNotices());  // neither the aux bit nor the active project
  table.SetAuxValue(1);
  EXPECT_EQ(1, paletteNotices());
  table.SetAuxValue(0);
  // The active project is shared by the whole process, so the previous one is kept and put back
  // for the tests that follow.
  OrvBase* const before = OrvActiveProjectObject();
  OrvSetActiveProjectObject(&owner);
  EXPECT_EQ(1, paletteNotices());
  OrvSetActiveProjectObject(before);
  table.SetOwnerProject(nullptr);
  EXPECT_EQ(0, paletteNotices());  // without an owner never
}
