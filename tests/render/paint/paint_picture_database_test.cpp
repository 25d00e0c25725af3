// Table pictures drawn through the picture dispatch: where the header and
// record texts land, their alignment and ellipsis, hidden fields, only the
// selected records, the lines, frame and fill, and the font and margins
// that follow the map scale.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/dc_lines.h"
#include "../../support/dc_pixels.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_logfont_bytes.h"
#include "paint_fixture.h"
#include "platform/plat_logfont.h"
#include "raster/orv_picture.h"

namespace {

using test_support::PixelAt;

OrvDb* g_table = nullptr;
OrvDb* FindTestTable(OrvPicture&) { return g_table; }

struct Text {
  long long x, y, count;
  bool operator==(const Text& o) const { return x == o.x && y == o.y && count == o.count; }
};
std::ostream& operator<<(std::ostream& out, const Text& t) { return out << "(" << t.x << "," << t.y << "," << t.count << ")"; }

// A table of three records: a name (left), a hidden note and a code
// (right-aligned), the name twice as wide as the code; shown by a picture
// on the map rectangle (10, 40)-(190, 160): device x 10-190, y 40-160.
class PictureDatabaseTest : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    OrvPictureContentServices services;
    services.findLinkedDb = &FindTestTable;
    previous = SetOrvPictureContentServices(services);
    AddField(kOrvFieldString, u"Name", 0, 64, false);
    AddField(kOrvFieldString, u"Note", 0, 64, true);
    AddField(kOrvFieldInteger, u"Code", 2, 32, false);
    table.SetRecordCount(3);
    const char16_t* names[3] = {u"Alpha", u"Beta", u"A value far too long for its column"};
    for (int r = 1; r <= 3; ++r) {
      table.SetCellParsed(0, r, names[r - 1], 0);
      table.SetCellParsed(1, r, u"hidden", 0);
      table.SetCellInt(2, r, r == 1 ? 1 : r == 2 ? 22 : 333);
    }
    g_table = &table;
    picture.Type = kOrvPictureDb2;
    picture.LinkedDbName = u"Poles";
    CoordBlock block = picture.GetBlock();
    block.Type = kCoordPlane;
    block.RectQP[0] = _FPOINT(10, 40, 0);
    block.RectQP[1] = _FPOINT(10, 160, 0);
    block.RectQP[2] = _FPOINT(190, 160, 0);
    block.RectQP[3] = _FPOINT(190, 40, 0);
    picture.SetBlock(block);
    picture.Recompute();
    font.lfHeight = -12;
    OrvStoreLogFont(picture.LogFont, font);
    picture.SizeFix = 1;
    picture.FieldName = 1;
    picture.Frame = picture.Line = picture.Fill = 0;
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, -1, -1, 202, 202);
    SelectObject(dc, GetStockObject(BLACK_PEN));
  }
  void TearDown() override {
    SetOrvPictureContentServices(previous);
    g_table = nullptr;
    PaintFixture::TearDown();
  }
  void AddField(int type, const char16_t* name, int align, int size, bool hidden) {
    auto* field = new OrvDbField(type);
    std::u16string(name).copy(field->Name, 255);
    field->Align = align;
    field->FieldSize = size;
    field->Hide[0] = hidden ? 1 : 0;
    field->CharSize = 80;
    table.AttachField(field);
  }
  std::vector<Text> Texts() {
    std::vector<Text> out;
    for (const PlatDcRecord& r : PlatDcRecords(dc))
      if (r.name == "TextOutW") out.push_back({r.args[0], r.args[1], r.args[2]});
    return out;
  }
  // The size of a text in the table's font at a height.
  SIZE Measure(const std::u16string& text, int height) {
    LOGFONTW f = font;
    f.lfHeight = height;
    HFONT made = CreateFontIndirectW(&f);
    HGDIOBJ old = SelectObject(dc, made);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    DeleteObject(made);
    return size;
  }

  OrvDb table;
  OrvPicture picture;
  LOGFONTW font{};
  OrvPictureContentServices previous;
};

}  // namespace

// Four rows of 30 pixels; columns 10-130 (name) and 130-190 (code), each
// cell inset by the margin of 1 pixel.
TEST_F(PictureDatabaseTest, HeaderAndRecordsFillTheGridByField) {
  PlatDcStartRecording(dc);
  paint.DrawPicture(&picture);
  const std::vector<Text> texts = Texts();
  ASSERT_EQ(8u, texts.size()) << "two shown fields in four rows";
  const int h = Measure(u"Alpha", -12).cy;
  auto y = [&](int k) { return (static_cast<int>(std::lround(40 + 30.0 * k + 1)) + static_cast<int>(std::lround(70 + 30.0 * k - 1)) - 1 - h) / 2; };
  EXPECT_EQ((Text{11, y(0), 4}), texts[0]) << "\"Name\"";
  EXPECT_EQ((Text{188 - Measure(u"Code", -12).cx, y(0), 4}), texts[1]) << "right-aligned in its cell";
  EXPECT_EQ((Text{11, y(1), 5}), texts[2]);
  // The codes as the table shows them, right-aligned.
  const std::u16string one = table.CellDisplayText(2, 1), three = table.CellDisplayText(2, 3);
  EXPECT_EQ((Text{188 - Measure(one, -12).cx, y(1), static_cast<long long>(one.size())}), texts[3]);
  EXPECT_EQ((Text{188 - Measure(three, -12).cx, y(3), static_cast<long long>(three.size())}), texts[7]);
  // The long value is cut to fit and ends with an ellipsis.
  const Text& cut = texts[6];
  EXPECT_LT(cut.count, 35);
  EXPECT_GT(cut.count, 3);
  const std::u16string value = u"A value far too long for its column";
  const int room = 128 - 11;
  EXPECT_LE(Measure(value.substr(0, static_cast<size_t>(cut.count - 3)) + u"...", -12).cx, room);
  EXPECT_GT(Measure(value.substr(0, static_cast<size_t>(cut.count - 2)) + u"...", -12).cx, room) << "as much as fits";
  EXPECT_TRUE(PlatDcRecordLines(dc, "LineTo").empty()) << "no lines unless asked";
}

TEST_F(PictureDatabaseTest, LinesFrameAndFillAsAsked) {
  picture.Line = picture.Frame = picture.Fill = 1;
  picture.FillColor = 0x80E0FFFF;  // pale yellow; the top byte is alpha
  picture.LineColor = RGB(0, 0, 255);
  PlatDcStartRecording(dc);
  paint.DrawPicture(&picture);
  std::vector<long long> across, down;
  for (const test_support::Segment& s : test_support::RecordedLines(dc)) {
    if (s.y1 == s.y2) {
      across.push_back(s.y1);
      EXPECT_EQ(10, s.x1);
      EXPECT_EQ(190, s.x2);
    } else {
      down.push_back(s.x1);
      EXPECT_EQ(40, s.y1);
      EXPECT_EQ(160, s.y2);
    }
  }
  EXPECT_EQ((std::vector<long long>{70, 100, 130}), across);
  EXPECT_EQ((std::vector<long long>{130}), down) << "between the shown columns only";
  EXPECT_EQ(0xFFFFE0u, PixelAt(dc, 60, 55) & 0xFFFFFF) << "the fill without its alpha";
  EXPECT_EQ(0xFFFFFFu, PixelAt(dc, 5, 55));
  EXPECT_EQ(0x000000u, PixelAt(dc, 10, 150)) << "the frame in black";
}

TEST_F(PictureDatabaseTest, OnlySelectedRecordsWhenAsked) {
  picture.SelectedRec = 1;
  table.SetSelection({3});
  PlatDcStartRecording(dc);
  paint.DrawPicture(&picture);
  std::vector<Text> texts = Texts();
  ASSERT_EQ(4u, texts.size()) << "the header and record 3, rows of 60";
  EXPECT_EQ(static_cast<long long>(table.CellDisplayText(2, 3).size()), texts[3].count) << "record 3's code";
  EXPECT_LT(texts[2].count, 35) << "record 3's long name, cut";
  // No selection: the header row alone.
  table.ResetSelection();
  PlatDcStartRecording(dc);
  paint.DrawPicture(&picture);
  texts = Texts();
  ASSERT_EQ(2u, texts.size());
  EXPECT_EQ(4, texts[0].count);
}

// Stored at 1:4000 and shown at 1:1000: four times the font and a margin of
// four pixels; with the size fixed neither changes.
TEST_F(PictureDatabaseTest, TheFontAndMarginsFollowTheMapScale) {
  picture.SizeFix = 0;
  picture.FieldName = 0;
  picture.SetScaleDenominator(4000);
  paint.SetScaleBounds(1000);
  PlatDcStartRecording(dc);
  paint.DrawPicture(&picture);
  const std::vector<Text> texts = Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(14, texts[0].x) << "10 plus the margin";
  const int h = Measure(u"Alpha", -48).cy;
  EXPECT_EQ((44 + 75 - h) / 2, texts[0].y) << "centred in (14, 44)-(..., 75) in the 48-pixel font";
  // Shown at 1:16000 the font is 3 pixels high: no texts, the grid still.
  paint.SetScaleBounds(16000);
  picture.Line = 1;
  PlatDcStartRecording(dc);
  paint.DrawPicture(&picture);
  EXPECT_TRUE(Texts().empty());
  EXPECT_FALSE(PlatDcRecordLines(dc, "LineTo").empty());
}

TEST_F(PictureDatabaseTest, NothingWithoutATableOrRecordsOrOutsideTheView) {
  g_table = nullptr;
  PlatDcStartRecording(dc);
  paint.DrawPicture(&picture);
  EXPECT_TRUE(PlatDcRecords(dc).empty());
  OrvDb empty;
  empty.AttachField(new OrvDbField(kOrvFieldString));
  g_table = &empty;
  paint.DrawPicture(&picture);
  EXPECT_TRUE(PlatDcRecords(dc).empty());
  g_table = &table;
  CoordBlock block = picture.GetBlock();
  for (CoordPoint& p : block.RectQP) p.x += 500;
  picture.SetBlock(block);
  picture.Recompute();
  paint.DrawPicture(&picture);
  EXPECT_TRUE(Texts().empty());
}

// On a quarter-turned map a picture kept upright keeps its device size
// about its centre's device position.
TEST_F(PictureDatabaseTest, OnATurnedMapAnUprightPictureKeepsItsSize) {
  picture.SuspendRotation = 1;
  picture.Frame = 1;
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, M_PI / 2, 1);
  paint.rotationDeg = 90;
  paint.rotation = M_PI / 2;
  paint.BindViewWindow();
  PlatDcStartRecording(dc);
  paint.DrawPicture(&picture);
  const std::vector<std::string> frames = PlatDcRecordLines(dc, "Rectangle");
  ASSERT_FALSE(frames.empty());
  long long l, t, r, b;
  std::istringstream(frames.back().substr(10)) >> l >> t >> r >> b;
  EXPECT_NEAR(180, r - l, 1);
  EXPECT_NEAR(120, b - t, 1);
}

// On a turned map a picture that turns with it is drawn on the turned
// device: its frame's corners land on the device corners of its rectangle.
TEST_F(PictureDatabaseTest, OnATurnedMapAPictureTurnsWithIt) {
  picture.Frame = 1;
  picture.FrameColor = RGB(255, 0, 0);
  picture.FrameWidth = 1.0f;
  picture.FieldName = 0;
  CoordBlock block = picture.GetBlock();
  block.RectQP[0] = _FPOINT(60, 70, 0), block.RectQP[1] = _FPOINT(60, 130, 0);
  block.RectQP[2] = _FPOINT(140, 130, 0), block.RectQP[3] = _FPOINT(140, 70, 0);
  picture.SetBlock(block);
  picture.Recompute();
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, M_PI / 6, 1);
  paint.rotationDeg = 30;
  paint.rotation = M_PI / 6;
  paint.BindViewWindow();
  _FPOINT corners[4];
  ASSERT_EQ(1, picture.GetCorners(corners));
  paint.DrawPicture(&picture);
  for (const _FPOINT& corner : corners) {
    _FPOINT device;
    ASSERT_TRUE(paint.MapToDevice(corner, device));
    int red = 0;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        red += PixelAt(dc, static_cast<int>(std::lround(device.x)) + dx, static_cast<int>(std::lround(device.y)) + dy) ==
                       0xFF0000u
                   ? 1
                   : 0;
    EXPECT_GT(red, 3) << device.x << "," << device.y;
  }
  // The device is as it was: an unturned frame drawn after lands unturned.
  XFORM after{};
  GetWorldTransform(dc, &after);
  EXPECT_EQ(1.0f, after.eM11);
  EXPECT_EQ(0.0f, after.eM12);
  EXPECT_EQ(200, paint.clientRect.x2);
}
