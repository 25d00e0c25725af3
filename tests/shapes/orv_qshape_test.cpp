// Quick shapes: the list operations, validity, bounds, the memo expansion
// and the binary element record with its sizes, offsets and cut forms.
#include "shapes/orv_qshape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "foundation/qy_mem_file.h"
#include "project/orv_mgr.h"
#include "qshape_support.h"

namespace {

std::unique_ptr<QShapeV> Line(int type, std::vector<_FPOINT> points) {
  auto e = std::make_unique<QShapeV>();
  e->Type = type;
  e->Points = std::move(points);
  return e;
}

std::vector<uint8_t> RecordOf(const QShapeElm& e) {
  QyMemFile memory;
  EXPECT_EQ(e.Save(memory), 1);
  return BytesOf(memory);
}

std::unique_ptr<QShapeElm> FromRecord(const std::vector<uint8_t>& bytes) {
  QyMemFile memory;
  if (!bytes.empty()) memory.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  memory.SeekToBegin();
  return QShapeCreateFromRecord(memory);
}

int32_t IntAt(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

}  // namespace

TEST(OrvQShape, NewObjectHasTitleWithIdAndNoElements) {
  OrvQShape shape;
  EXPECT_EQ(OrvQShape::FindById(shape.GetObjectId()), &shape);
  const std::u16string title = shape.GetTitle();
  const std::string id = std::to_string(shape.GetObjectId());
  const std::u16string number(id.begin(), id.end());
  EXPECT_TRUE(title == u"QuickShape-" + number || title == u"クイックシェイプ-" + number);
  EXPECT_EQ(shape.GetCount(), 0);
  EXPECT_EQ(shape.IsModified(), 0);
  EXPECT_EQ(shape.Type, 0);
}

TEST(OrvQShape, InsertRefusesInvalidElementsAndExtendsPastTheEnd) {
  OrvQShape shape;
  EXPECT_EQ(shape.InsertElement(1, nullptr), 0);
  EXPECT_EQ(shape.InsertElement(1, Line(1, {{0, 0}})), 0);  // one point
  EXPECT_EQ(shape.InsertElement(1, Line(0, {{0, 0}, {1, 1}})), 0);  // Type 0
  EXPECT_EQ(shape.GetCount(), 0);
  EXPECT_EQ(shape.IsModified(), 0);

  EXPECT_EQ(shape.InsertElement(3, Line(1, {{0, 0}, {1, 1}})), 1);
  EXPECT_EQ(shape.GetCount(), 3);  // two empty entries before it
  EXPECT_EQ(shape.GetValidElement(1), nullptr);
  EXPECT_EQ(shape.GetValidElement(2), nullptr);
  ASSERT_NE(shape.GetValidElement(3), nullptr);
  EXPECT_EQ(shape.IsModified(), 1);
  EXPECT_EQ(shape.ExpandMemo(1), u"");  // an empty entry expands to nothing

  auto symbol = std::make_unique<QShapeS>();
  symbol->Type = QShapeElm::kSquare;
  EXPECT_EQ(shape.InsertElement(0, std::move(symbol)), 1);  // index 0 inserts first
  EXPECT_TRUE(shape.GetValidElement(1)->IsSymbol());
  EXPECT_TRUE(shape.GetValidElement(4)->IsLineArea());

  std::unique_ptr<QShapeElm> taken;
  EXPECT_EQ(shape.RemoveElement(0, 1), 0);
  EXPECT_EQ(shape.RemoveElement(5, 1), 0);
  EXPECT_EQ(shape.RemoveElement(1, 0, &taken), 1);
  ASSERT_NE(taken, nullptr);
  EXPECT_TRUE(taken->IsSymbol());
  EXPECT_EQ(shape.GetCount(), 3);
  EXPECT_EQ(shape.RemoveElement(1, 1), 1);  // an empty entry goes too
  EXPECT_EQ(shape.GetCount(), 2);
}

TEST(OrvQShape, ALineLeftWithOnePointIsNeverValid) {
  OrvQShape shape;
  shape.AppendElement(Line(1, {{0, 0}}));
  EXPECT_EQ(shape.GetCount(), 1);
  EXPECT_EQ(shape.GetValidElement(1), nullptr);
}

TEST(OrvQShape, BoundsByKind) {
  QyDRect r;
  EXPECT_EQ(Line(3, {{0, 0}, {3, 4}})->GetBounds(&r), 1);
  EXPECT_DOUBLE_EQ(r.x1, -5); EXPECT_DOUBLE_EQ(r.y1, -5); EXPECT_DOUBLE_EQ(r.x2, 5); EXPECT_DOUBLE_EQ(r.y2, 5);
  EXPECT_EQ(Line(4, {{1, 7}, {-2, 3}, {5, 4}})->GetBounds(&r), 1);
  EXPECT_DOUBLE_EQ(r.x1, -2); EXPECT_DOUBLE_EQ(r.y1, 3); EXPECT_DOUBLE_EQ(r.x2, 5); EXPECT_DOUBLE_EQ(r.y2, 7);
  EXPECT_EQ(Line(1, {{1, 1}})->GetBounds(&r), 0);
  QShapeT text;
  text.Position = {10, 20, 0};
  EXPECT_EQ(text.GetBounds(&r), 1);
  EXPECT_DOUBLE_EQ(r.x1, 10); EXPECT_DOUBLE_EQ(r.x2, 10); EXPECT_DOUBLE_EQ(r.y1, 20);
}

TEST(OrvQShape, MemoPlaceholders) {
  OrvQShape shape;
  auto line = Line(1, {{0, 0}, {3, 4}});
  line->Memo.Text = u"@$LEN$ m,@$dim$";
  shape.InsertElement(1, std::move(line));
  EXPECT_EQ(shape.ExpandMemo(1), u"5.00 m\n0.00");

  struct Case {
    std::u16string memo, expanded;
  } cases[] = {
      {u"a@$WHAT$b", u"a b"},          // unknown name: one blank
      {u"x@$LEN", u"x "},              // no closing $: a blank, and the text ends
      {u"@ $LEN$", u"@ $LEN$"},        // not a placeholder
      {u"1,2", u"1\n2"},               // commas become line feeds
  };
  for (const Case& c : cases) {
    shape.GetValidElement(1)->Memo.Text = c.memo;
    EXPECT_EQ(shape.ExpandMemo(1), c.expanded);
  }

  // A counter-clockwise square of 10 m sides (y up) has a negative area.
  auto square = Line(4, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  square->Memo.Text = u"@$DIM$";
  shape.InsertElement(2, std::move(square));
  EXPECT_EQ(shape.ExpandMemo(2), u"-100.00");

  auto symbol = std::make_unique<QShapeS>();
  symbol->Type = QShapeElm::kCircleSymbol;
  symbol->Memo.Text = u"@$LEN$";
  shape.InsertElement(3, std::move(symbol));
  EXPECT_EQ(shape.ExpandMemo(3), u" ");  // a symbol has no length
}

TEST(OrvQShape, MemoUsesTheProjectDecimalsAndGeodesicLengthsInDegrees) {
  const OrvProjectFinder previous = OrvSetProjectFinder(nullptr);
  OrvSetProjectFinder(&OrvFindRegisteredProject);
  OrvMgr project;
  project.SysEnv().LengthDecimal = 3;
  OrvQShape shape;
  shape.OrvBase::SetOwnerProject(&project);
  shape.Type = 2, shape.Std = 1;
  // One minute of latitude on the meridian at 35 degrees north: 1849.1 m on GRS80.
  auto line = Line(1, {{139.0, 35.0}, {139.0, 35.0 + 1.0 / 60}});
  line->Memo.Text = u"@$LEN$";
  shape.InsertElement(1, std::move(line));
  const std::u16string text = shape.ExpandMemo(1);
  ASSERT_EQ(text.size(), 9u) << std::string(text.begin(), text.end());
  EXPECT_EQ(text.substr(0, 4), u"1,84");
  EXPECT_EQ(text[5], u'.');
  OrvSetProjectFinder(previous);
}

// Record sizes: base 29 bytes and the memo; the trailer of Hide and Mark 4.
TEST(QShapeRecord, SizesAndOffsetsOfEveryClass) {
  QShapeV v;
  v.Type = 4, v.Points = {{1, 2, 3}, {4, 5, 6}};
  v.Memo.Text = u"メモ";
  QShapeS s;
  s.Type = 12;
  QShapeT t;
  t.Type = 91, t.Text = u"abc";
  QShapePat p;
  p.Type = 81;
  struct Case {
    const QShapeElm* e;
    size_t size;
  } cases[] = {{&v, 29 + 4 + 32 + 4 + 48 + 4}, {&s, 29 + 36 + 4}, {&t, 29 + 45 + 6 + 4}, {&p, 29 + 36 + 4}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> b = RecordOf(*c.e);
    EXPECT_EQ(b.size(), c.size);
    EXPECT_EQ(IntAt(b, 0), c.e->Type);
    EXPECT_EQ(b[20], 1);  // Fix
    EXPECT_EQ(std::memcmp(b.data() + b.size() - 4, "QH", 2), 0);
  }
  const std::vector<uint8_t> b = RecordOf(v);
  EXPECT_EQ(IntAt(b, 25), 2);                   // memo length
  EXPECT_EQ(IntAt(b, 33), 0);                   // LineType after the memo's 2 units
  EXPECT_EQ(IntAt(b, 33 + 32), 2);              // point count
  double x;
  std::memcpy(&x, b.data() + 33 + 36, 8);
  EXPECT_EQ(x, 1.0);
}

TEST(QShapeRecord, RoundTripKeepsFieldsFixHideAndMark) {
  QShapeT t;
  t.Type = 95, t.Fix = 0, t.Hide = 1, t.Mark = 1;
  t.Position = {1.5, -2.5, 3};
  t.Height = 7.5f, t.Color = 0x123456, t.BkMode = 3, t.ColorBk = 0x00abcdef, t.Align = 5;
  t.Text = u"文字\r\n二行";
  t.Memo = {4, u"@$LEN$"};
  std::unique_ptr<QShapeElm> back = FromRecord(RecordOf(t));
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->IsText());
  const auto& r = static_cast<const QShapeT&>(*back);
  EXPECT_EQ(r.uID, t.uID); EXPECT_EQ(r.uTm, t.uTm); EXPECT_EQ(r.Type, 95);
  EXPECT_EQ(r.Fix, 0); EXPECT_EQ(r.Hide, 1); EXPECT_EQ(r.Mark, 1);
  EXPECT_EQ(r.Position.y, -2.5); EXPECT_EQ(r.Height, 7.5f); EXPECT_EQ(r.Color, 0x123456u);
  EXPECT_EQ(r.BkMode, 3); EXPECT_EQ(r.ColorBk, 0x00abcdefu); EXPECT_EQ(r.Align, 5);
  EXPECT_EQ(r.Text, t.Text); EXPECT_EQ(r.Memo.Type, 4); EXPECT_EQ(r.Memo.Text, t.Memo.Text);

  // A record in the layout without the trailer reads with Hide and Mark 0.
  std::vector<uint8_t> bare = RecordOf(t);
  bare.resize(bare.size() - 4);
  back = FromRecord(bare);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Hide, 0); EXPECT_EQ(back->Mark, 0); EXPECT_EQ(back->Fix, 0);
}

TEST(QShapeRecord, ClassFollowsTheType) {
  struct Case {
    int type;
    int lineArea, symbol, pattern, text;
  } cases[] = {{1, 1, 0, 0, 0}, {10, 1, 0, 0, 0}, {11, 0, 1, 0, 0}, {20, 0, 1, 0, 0},
               {21, 0, 0, 1, 0}, {90, 0, 0, 1, 0}, {91, 0, 0, 0, 1}, {500, 0, 0, 0, 1}};
  for (const Case& c : cases) {
    // The record of a pattern carries only base fields plus 36 bytes; write
    // the class the type names so that the record is whole.
    std::unique_ptr<QShapeElm> e;
    if (c.lineArea) e = Line(c.type, {{0, 0}, {1, 1}});
    else if (c.symbol) e = std::make_unique<QShapeS>();
    else if (c.pattern) e = std::make_unique<QShapePat>();
    else e = std::make_unique<QShapeT>();
    e->Type = c.type;
    std::unique_ptr<QShapeElm> back = FromRecord(RecordOf(*e));
    ASSERT_NE(back, nullptr) << c.type;
    EXPECT_EQ(back->IsLineArea(), c.lineArea) << c.type;
    EXPECT_EQ(back->IsSymbol(), c.symbol) << c.type;
    EXPECT_EQ(back->IsPattern(), c.pattern) << c.type;
    EXPECT_EQ(back->IsText(), c.text) << c.type;
  }
}

// A memo of 8000 units or more is not kept, and the fields after it are
// still read in step.
TEST(QShapeRecord, LongMemoIsSkippedWithoutLosingTheFields) {
  for (size_t length : {7999u, 8000u, 9000u}) {
    QShapeS s;
    s.Type = 13;
    s.Memo.Text.assign(length, u'あ');
    s.Size = 9.25f, s.Open = 1, s.Position = {100, 200, 0};
    std::unique_ptr<QShapeElm> back = FromRecord(RecordOf(s));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Memo.Text.size(), length < 8000 ? length : 0u);
    const auto& r = static_cast<const QShapeS&>(*back);
    EXPECT_EQ(r.Size, 9.25f); EXPECT_EQ(r.Open, 1); EXPECT_EQ(r.Position.y, 200);
  }
}

// Every cut of a record and every byte altered: the reader never reads past
// the end, and a cut record is never taken for a whole one.
TEST(QShapeRecord, CutAndAlteredRecordsNeverReadPastTheirEnd) {
  QShapeV v;
  v.Type = 2, v.Points = {{0, 0}, {5, 5}, {9, 1}};
  v.Memo.Text = u"memo";
  const std::vector<uint8_t> whole = RecordOf(v);
  const size_t withoutTrailer = whole.size() - 4;
  for (size_t n = 0; n < withoutTrailer; ++n) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(FromRecord(cut), nullptr) << n;
  }
  uint32_t seed = 12345;
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> altered = whole;
    for (int k = 0; k < 3; ++k) {
      seed = seed * 1103515245u + 12345u;
      altered[(seed >> 8) % altered.size()] = static_cast<uint8_t>(seed >> 24);
    }
    std::unique_ptr<QShapeElm> back = FromRecord(altered);
    if (back && back->IsLineArea()) {
      EXPECT_LE(static_cast<QShapeV&>(*back).Points.size(), whole.size() / 24);
    }
  }
}
