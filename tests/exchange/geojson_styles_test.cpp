// The GeoJSON style pass: arc pens, polygon brushes, outlines, icon
// patterns, circle markers and label anchors made from web-map properties.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <memory>

#include "../support/dc_pixels.h"
#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "exchange/geojson_import.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_gdi.h"
#include "platform/plat_utf8.h"
#include "render/paint/orv_paint.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

namespace {

// Each test gets one fresh importer, layer and pen set; Run fills them and the other helpers only
// read them. Members are destroyed in reverse order, so the set goes before the layer it was made
// from, and the scratch folder goes last.
class GeoJsonStylesTest : public ::testing::Test {
 protected:
  // Reads the features and runs the pass; the set and layer stay here.
  void Run(const std::string& features, int flags = 0) {
    const std::string path = scratch.Path("styled.geojson");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the importer opens the file.
    std::ofstream(path, std::ios::binary) << R"({"type":"FeatureCollection","features":[)" << features << "]}";
    // A failed ASSERT leaves only Run, not the calling test. The set then stays null, which is why
    // callers check it with ASSERT_TRUE(set) before using a pen or brush.
    ASSERT_EQ(importer.ImportFile(plat::FromUtf8(path), nullptr), 1);
    layer.reset(importer.DetachLayer());
    set.reset(importer.ApplyStyles(layer.get(), nullptr, flags));
  }
  // The cell holds the code that FindArcPen, FindPolBrush and FindPntPat take, so it links a
  // record to its symbol. Records count from 1 in feature order.
  int RenderOf(int kind, int record) {
    OrvDb* db = layer->GetKindDb(kind);
    return db->GetCellInt(db->FindField(u"@Render"), record, 0);
  }
  ArcPen* Pen(int code) { return set->FindArcPen(code, 1, nullptr); }
  // The properties are spliced in as raw JSON, so the caller passes a whole object, braces
  // included.
  static std::string Line(const std::string& properties) {
    return R"({"type":"Feature","properties":)" + properties +
           R"(,"geometry":{"type":"LineString","coordinates":[[0,0],[1,1]]}})";
  }
  // The ring repeats its first corner to close. Import yields a polygon record and also a boundary
  // arc, so fill tests look up the polygon kind and outline tests the arc kind.
  static std::string Square(const std::string& properties) {
    return R"({"type":"Feature","properties":)" + properties +
           R"(,"geometry":{"type":"Polygon","coordinates":[[[0,0],[0,1],[1,1],[1,0],[0,0]]]}})";
  }
  static std::string Point(const std::string& properties) {
    return R"({"type":"Feature","properties":)" + properties + R"(,"geometry":{"type":"Point","coordinates":[1,2]}})";
  }

  TestScratch scratch;
  GeoJsonImport importer;
  std::unique_ptr<OrvLayer> layer;
  std::unique_ptr<RenderParams> set;
};

TEST_F(GeoJsonStylesTest, LinePensAreSharedAndCarryTheirStyle) {
  // Records 1 and 2 are identical to prove sharing. Record 3 has a dash longer than its gap,
  // record 4 the reverse, and record 5 repeats record 4's dashes with "_stroke" added.
  Run(Line(R"({"_color":"#FF0000","_weight":"3"})") + "," + Line(R"({"_color":"#FF0000","_weight":"3"})") + "," +
      Line(R"({"_color":"#FF0000","_weight":"3","_dashArray":"10,5","_lineCap":"butt"})") + "," +
      Line(R"({"_color":"#FF0000","_weight":"3","_dashArray":"5,10"})") + "," +
      Line(R"({"_color":"#FF0000","_weight":"3","_dashArray":"5,10","_stroke":"true"})"));
  ASSERT_TRUE(set);
  EXPECT_EQ(RenderOf(kOrvKindArc, 1), RenderOf(kOrvKindArc, 2));
  ArcPen* plain = Pen(RenderOf(kOrvKindArc, 1));
  ASSERT_NE(plain, nullptr);
  // Pen colours are in COLORREF order with red in the low byte, so "#FF0000" becomes 0x0000FF, or
  // 255.
  EXPECT_EQ(plain->Color, 255u);
  // Web widths are pixels at 96 to the inch and pens hold millimetres: 3 * 25.4 / 96 = 0.79375.
  EXPECT_FLOAT_EQ(plain->Width, static_cast<float>(3 * 25.4 / 96));
  EXPECT_EQ(plain->Alpha, 255);
  EXPECT_EQ(plain->Style, 0x10000u);
  EXPECT_EQ(std::u16string(plain->Caption), u"#FF0000_3_255____");
  // The low bits are the GDI line style and 0x200 is the flat end cap. "10,5" becomes a plain dash
  // (1) with the butt cap added, while "5,10" below becomes dots (2).
  EXPECT_EQ(Pen(RenderOf(kOrvKindArc, 3))->Style, 0x10001u + 0x200u);
  EXPECT_EQ(Pen(RenderOf(kOrvKindArc, 4))->Style, 0x10002u);
  ArcPen* user = Pen(RenderOf(kOrvKindArc, 5));
  // With "_stroke" set, the same "5,10" is kept as a user style (7) holding its own lengths,
  // converted to millimetres like the width.
  EXPECT_EQ(user->Style, 0x10007u);
  ASSERT_EQ(user->DashCount, 2);
  EXPECT_FLOAT_EQ(user->DashStyle[1], static_cast<float>(10 * 25.4 / 96));
  EXPECT_EQ(*layer->GetKindTitle(kOrvKindArc), layer->GetTitle());
}

TEST_F(GeoJsonStylesTest, FillsAndOutlines) {
  Run(Square(R"({"_fillColor":"#00FF00"})") + "," + Square(R"({"_fillColor":"#00FF00","_fillOpacity":"0.5"})"));
  ASSERT_TRUE(set);
  // A fill colour without "_fillOpacity" gives a fully transparent brush. With 0.5 the alpha is
  // 127, since 127.5 is cut down rather than rounded up.
  EXPECT_EQ(set->FindPolBrush(RenderOf(kOrvKindPolygon, 1), 1, nullptr)->Alpha, 0);
  EXPECT_EQ(set->FindPolBrush(RenderOf(kOrvKindPolygon, 2), 1, nullptr)->Alpha, 127);
  // No "_color" on polygons: white outlines with flags 0, on the boundary arcs.
  ArcPen* outline = Pen(RenderOf(kOrvKindArc, 1));
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->Color, 0xFFFFFFu);
}

TEST_F(GeoJsonStylesTest, TransparentOutlineIsNoPen) {
  Run(Square(R"({"_color":"#000000","_opacity":"0"})"), 1);
  ASSERT_TRUE(set);
  // Zero opacity selects the GDI null pen style (5) instead of a pen with alpha 0.
  EXPECT_EQ(Pen(RenderOf(kOrvKindArc, 1))->Style, 5u);
}

TEST_F(GeoJsonStylesTest, CircleMarkersAndAnchors) {
  Run(Point(R"({"_markerType":"CircleMarker","_radius":10,"_fillOpacity":0,"固定吹き出し設定":"左下"})") + "," +
      Point(R"({"_markerType":"Circle","固定吹き出し設定":"中下"})") + "," +
      Point(R"({"_markerType":"Icon","_iconUrl":"","固定吹き出し設定":"非表示"})") + "," +
      Point(R"({"_markerType":"Icon","_iconUrl":"","固定吹き出し設定":"16"})") + "," +
      Point(R"({"_markerType":"Icon","_iconUrl":"","固定吹き出し設定":"abc"})"));
  OrvDb* db = layer->GetKindDb(kOrvKindPoint);
  // A circle marker uses no icon pattern: its render code is -1, distinct from the 0 of an icon
  // that failed to load, and its style sits in "@Circle".
  EXPECT_EQ(RenderOf(kOrvKindPoint, 1), -1);
  const int circle = db->FindField(u"@Circle");
  ASSERT_GE(circle, 0);
  EXPECT_EQ(db->GetField(circle)->Type, 17);
  uint32_t length = 0;
  const auto* value = static_cast<const uint8_t*>(db->GetField(circle)->CellPtr(1, &length));
  ASSERT_NE(value, nullptr);
  double radius = 0;
  int32_t kind = 0;
  // The cell is read as raw bytes. Offset 1500 is not a multiple of 8, so memcpy is used rather
  // than a cast to double. The radius ends at 1508, where the marker kind starts.
  std::memcpy(&radius, value + 1500, 8);
  std::memcpy(&kind, value + 1508, 4);
  EXPECT_DOUBLE_EQ(radius, 10);
  EXPECT_EQ(kind, 1);
  const int anchor = db->FindField(u"固定吹き出し設定");
  EXPECT_EQ(db->GetField(anchor)->Type, 15);
  // The word for "hidden" in record 3 maps to 15, while the digits in record 4 are taken as the
  // number itself.
  EXPECT_EQ(db->GetCellInt(anchor, 3, 0), 15);
  EXPECT_EQ(db->GetCellInt(anchor, 4, 0), 16);
}

// A styled circle marker reads back as the attribute table shows it and
// draws in its own colours: red outline, green fill at half opacity, radius
// 10 pixels.
TEST_F(GeoJsonStylesTest, CircleMarkersDrawInTheirOwnColours) {
  // Weight and opacities are JSON numbers here, where the line test passes strings; both forms
  // must be accepted.
  Run(Point(R"({"_markerType":"CircleMarker","_radius":10,"_color":"#FF0000","_weight":3,"_opacity":1,)"
            R"("_fillColor":"#00FF00","_fillOpacity":0.5})"));
  OrvDb* db = layer->GetKindDb(kOrvKindPoint);
  const int circle = db->FindField(u"@Circle");
  ASSERT_GE(circle, 0);
  // The table's text: pen style, pattern, colour, width, brush colour,
  // pattern, key colour, alpha, radius, marker kind, ..., pen alpha.
  const std::u16string text = db->CellText(circle, 1);
  // The nested finds locate the fourth comma, so the first four values are compared: 65536 is
  // 0x10000, and 0.794 is 3 pixels in millimetres, rounded.
  EXPECT_EQ(text.substr(0, text.find(u",", text.find(u",", text.find(u",", text.find(u",") + 1) + 1) + 1)),
            u"65536,0,255,0.794");
  EXPECT_NE(text.find(u",65280,0,0,0,10.00,1, 127,"), std::u16string::npos) << plat::ToUtf8(text);
  EXPECT_EQ(text.substr(text.rfind(u',')), u",255");

  HDC dc = PlatCreateSurfaceDC(60, 60, 96);
  ASSERT_NE(dc, nullptr);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(NULL_PEN));
  // GDI leaves out the right and bottom edges, more so with a null pen, so the rectangle
  // overshoots the 60 by 60 surface to whiten every pixel. The blend check below depends on that
  // ground.
  Rectangle(dc, -1, -1, 62, 62);
  OrvPaint paint;
  paint.dc = dc;
  paint.dpi = 96;
  // Sixty map units across 60 pixels makes one unit a pixel, and the marker's point (1, 2) lands
  // at pixel (30, 30).
  paint.viewArea = QyRotRect{1, 2, 60, 60, 0};
  paint.clientRect = QyDRect(0, 0, 60, 60);
  paint.drawRect = paint.clientRect;
  paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
  paint.BindViewWindow();
  EXPECT_EQ(paint.DrawCircleAttribute(1, _FPOINT(1, 2), db, circle, nullptr), 1);
  // The fill at its alpha, 127 of 255 (fill opacity 0.5), over the white ground.
  EXPECT_EQ(test_support::PixelAt(dc, 30, 30), 0x80FF80u) << "the fill";
  // PixelAt gives red in the high byte, unlike the pen colours. Ten pixels above the centre lies
  // mid-stroke; the 3 pixel outline ends about 11.5 out, so the next probe, at 14, must be white.
  EXPECT_EQ(test_support::PixelAt(dc, 30, 20), 0xFF0000u) << "the outline";
  EXPECT_EQ(test_support::PixelAt(dc, 30, 16), 0xFFFFFFu) << "outside the circle";
  DeleteDC(dc);
}

TEST_F(GeoJsonStylesTest, NamesGetAnAlignmentField) {
  Run(Point(R"({"name":"a"})") + "," + Point(R"({"name":"b"})"));
  OrvDb* db = layer->GetKindDb(kOrvKindPoint);
  const int align = db->FindField(u"@Align");
  ASSERT_GE(align, 0);
  EXPECT_EQ(db->GetCellInt(align, 2, 0), 4);
  EXPECT_EQ(db->GetField(db->FindField(u"name"))->DispKeyF, 1);
  EXPECT_EQ(db->GetField(db->FindField(u"@Render"))->Hide[0], 1);
}

TEST_F(GeoJsonStylesTest, IconPatternFromALocalImage) {
  const std::string png = scratch.Path("icon.png");
  if (std::system(("convert -size 64x64 xc:red '" + png + "' > /dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "ImageMagick is not installed";
  Run(Point(R"({"_markerType":"Icon","_iconUrl":")" + png + R"(","_iconSize":"[32,32]","_iconAnchor":"[16,32]"})"));
  ASSERT_TRUE(set);
  const int code = RenderOf(kOrvKindPoint, 1);
  ASSERT_GT(code, 0);
  PntPat* pat = set->FindPntPat(code, 1, nullptr);
  ASSERT_NE(pat, nullptr);
  // The anchor is scaled from the displayed size to image pixels: a 64 pixel image shown at 32
  // doubles (16, 32) to (32, 64).
  EXPECT_DOUBLE_EQ(pat->Spot.x, 32);
  EXPECT_DOUBLE_EQ(pat->Spot.y, 64);
  EXPECT_EQ(pat->Factor, 0.0f);
  OrvDb* db = layer->GetKindDb(kOrvKindPoint);
  EXPECT_DOUBLE_EQ(db->GetCellDouble(db->FindField(u"@アイコンファクター"), 1, 0), 1.6);
}

// An icon named by path loads only from inside the document's folder: a
// parent folder, an absolute path or a "file:" URL outside, a link planted
// inside and another scheme give no pattern (code 0), whatever the current
// folder holds.
TEST_F(GeoJsonStylesTest, IconPathsOutsideTheDocumentsFolderAreNotRead) {
  const std::string outside = scratch.Path("outside");
  const std::string inside = scratch.Path("doc/icons");
  std::filesystem::create_directories(outside);
  std::filesystem::create_directories(inside);
  if (std::system(("convert -size 8x8 xc:red '" + outside + "/secret.png' > /dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "ImageMagick is not installed";
  // The same image lies in both folders, so only its location can decide whether a case loads.
  std::filesystem::copy_file(outside + "/secret.png", inside + "/fine.png");
  // "link/secret.png" has no parent step and looks local by its text; it leaves the folder only
  // once the link is resolved.
  std::filesystem::create_directory_symlink(outside, scratch.Path("doc/link"));
  struct Case {
    std::string url;
    bool loads;
  };
  // Order matters: case i becomes point record i + 1, which the final loop relies on.
  const Case cases[] = {
      {"../outside/secret.png", false},
      {outside + "/secret.png", false},
      {"file://" + outside + "/secret.png", false},
      {"link/secret.png", false},
      {"..\\\\outside\\\\secret.png", false},  // backslashes, escaped for JSON
      {"secret.png", false},  // beside the current folder only
      {"smb://server/share/secret.png", false},
      {"icons/fine.png", true},
      {inside + "/fine.png", true},
      {"file://" + inside + "/fine.png", true},
  };
  const std::filesystem::path before = std::filesystem::current_path();
  // With the current folder moved here, a bare "secret.png" would be found if names were resolved
  // against it instead of the document's folder.
  std::filesystem::current_path(outside);
  std::string features;
  for (const Case& c : cases) {
    if (!features.empty()) features += ",";
    features += Point(R"({"_markerType":"Icon","_iconUrl":")" + c.url + R"("})");
  }
  // Run is not used because it writes to the scratch root, which would put "outside" within the
  // document's folder.
  const std::string path = scratch.Path("doc/styled.geojson");
  std::ofstream(path, std::ios::binary) << R"({"type":"FeatureCollection","features":[)" << features << "]}";
  ASSERT_EQ(importer.ImportFile(plat::FromUtf8(path), nullptr), 1);
  layer.reset(importer.DetachLayer());
  set.reset(importer.ApplyStyles(layer.get(), nullptr, 0));
  std::filesystem::current_path(before);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const int code = RenderOf(kOrvKindPoint, static_cast<int>(i) + 1);
    if (cases[i].loads) EXPECT_GT(code, 0) << cases[i].url;
    else EXPECT_EQ(code, 0) << cases[i].url;
  }
}

}  // namespace
