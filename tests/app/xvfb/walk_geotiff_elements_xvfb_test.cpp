// A turned GeoTIFF in the wide-area image set and drawing elements of every
// painted kind over the map: the sample project, saved with a GeoTIFF turned
// 30 degrees in its first image layer and a drawing object holding lines with
// each end kind, an area with a label, an ellipse, a text and a symbol point,
// opens in the program; the map the window shows has the image where gdalwarp
// puts it for the same extent and size, and every element in its colour.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "acceptance_walk.h"
#include "app/app_services.h"
#include "../eshape_test_drawing.h"
#include "../turned_geotiff.h"
#include "../../support/test_dib.h"
#include "crs/epsg_crs_info.h"
#include "layers/orv_disp_mode.h"
#include "project/project_file_layout.h"
#include "raster/orv_wai.h"
#include "render/symbology/render_params.h"
#include "shapes/eshape_elements.h"
#include "shapes/orv_eshape.h"

namespace acceptance_walk {
namespace {

// 0xRRGGBB as a drawing element's opaque colour word (0xAABBGGRR).
uint32_t Opaque(uint32_t rgb) {
  return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Each element's colour: none is the sample's nor the image's (whose blue
// is 100 throughout).
constexpr uint32_t kEndColours[4] = {0xFF8000, 0xE00060, 0x8000E0, 0x00A040};  // arrow, square, circle, diamond
constexpr uint32_t kAreaFill = 0x00A0A0, kEllipseFill = 0xF0C000, kTextColour = 0xC00000, kLabelColour = 0x0000C0,
                   kSymbolColour = 0x804000;
constexpr int kSymbolCode = 7;

// Pixels of the colour within r pixels of the point.
int ColourNear(const QImage& image, QPoint at, int r, uint32_t rgb) {
  int n = 0;
  for (int y = std::max(0, at.y() - r); y <= std::min(image.height() - 1, at.y() + r); ++y)
    for (int x = std::max(0, at.x() - r); x <= std::min(image.width() - 1, at.x() + r); ++x)
      n += (image.pixel(x, y) & 0xFFFFFF) == rgb;
  return n;
}

// Rows of the box within r pixels of the point that hold the colour.
int RowsNear(const QImage& image, QPoint at, int r, uint32_t rgb) {
  int rows = 0;
  for (int y = std::max(0, at.y() - r); y <= std::min(image.height() - 1, at.y() + r); ++y) {
    bool held = false;
    for (int x = std::max(0, at.x() - r); x <= std::min(image.width() - 1, at.x() + r); ++x)
      held = held || (image.pixel(x, y) & 0xFFFFFF) == rgb;
    rows += held;
  }
  return rows;
}

// An element of drawing layer 1 with a fill, in the "EShape" styles.
template <class Element>
std::unique_ptr<Element> Filled(std::vector<_FPOINT> points, uint32_t fill) {
  auto element = std::make_unique<Element>();
  element->Layer = 1;
  element->Points = std::move(points);
  element->LinePack.type = kTestEShapeStyle;
  element->FillPack.type = kTestEShapeStyle;
  element->FillPack.col = Opaque(fill);
  return element;
}

// The drawing object: four lines across the upper right of the area, each
// with its end kind and colour, an area with a label, an ellipse, a text
// and a symbol point below them.
void AddDrawingElements(OrvMgr& sample, const QyDRect& area) {
  OrvEShape* drawing = NewTestDrawing(sample);
  for (int i = 0; i < drawing->GetLayerCount(); ++i) {
    EShapeLayer* layer = drawing->GetLayer(i);
    if (layer->id != 1) continue;
    // Labels stand at their reference scale: four times the map's 1/1,000.
    layer->refscale = 4000;
    layer->text.size[0] = 4.0f, layer->text.col = Opaque(kLabelColour);
  }
  const PackedDib* symbol = test_support::MakeDib24(16, 16, [](int, int) { return kSymbolColour; });
  PntPat pattern{};
  pattern.Range0 = pattern.Range1 = kSymbolCode;
  pattern.Spot = {8, 8};
  pattern.Factor = 1;
  pattern.PatternData = const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(symbol));
  pattern.PatternSize = static_cast<uint32_t>(test_support::DibBytes(symbol));
  sample.FindRenderParams(u"EShape")->AppendPntPats(&pattern, 1, 0);
  QyDibFree(const_cast<PackedDib*>(symbol));

  auto at = [&](double fx, double fy) { return _FPOINT(area.x1 + area.Width() * fx, area.y1 + area.Height() * fy, 0); };
  for (int kind = 1; kind <= 4; ++kind) {
    auto line = std::make_unique<OrvEShapeElmLine>();
    line->Type = OrvEShapeElm::kArrowLine;
    line->Layer = 1;
    const double fy = 0.8 - 0.07 * kind;
    line->Points = {at(0.6, fy), at(0.85, fy)};
    line->LinePack = {kTestEShapeStyle, 0, static_cast<int16_t>(kind), 1.0f, 5.0f, 5.0f, Opaque(kEndColours[kind - 1]), 1};
    drawing->AddElement(std::move(line));
  }
  auto region = Filled<OrvEShapeElmArea>({at(0.6, 0.2), at(0.6, 0.45), at(0.75, 0.45), at(0.75, 0.2)}, kAreaFill);
  region->SetKey(u"名称", u"作業範囲", 2);
  drawing->AddElement(std::move(region));
  // The centre and the ends of its two axes, then the fourth corner point.
  drawing->AddElement(
      Filled<OrvEShapeEllipse>({at(0.87, 0.3), at(0.95, 0.3), at(0.87, 0.38), at(0.95, 0.38)}, kEllipseFill));
  auto text = std::make_unique<OrvEShapeText>();
  text->Layer = 1;
  text->Position = at(0.6, 0.1);
  text->String = u"測量基準点";
  text->TextPack.bylayer = 0, text->TextPack.fix = 1, text->TextPack.size[0] = 5.0f;
  text->TextPack.col = Opaque(kTextColour);
  drawing->AddElement(std::move(text));
  auto point = std::make_unique<OrvEShapePoint>();
  point->Layer = 1;
  point->Position = at(0.9, 0.1);
  point->PointPack.bylayer = 0, point->PointPack.fix = 1, point->PointPack.size = 5.0f;
  point->PointPack.symbol = kSymbolCode;
  drawing->AddElement(std::move(point));
  sample.SetDrawingMember(kOrvSectionEShape, drawing, {});
}

TEST_F(AcceptanceWalk, ATurnedGeoTiffAndDrawingElementsOfEveryKindAreDrawnOverTheMap) {
  if (std::system("command -v gdal_translate >/dev/null 2>&1 && command -v gdalwarp >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "GDAL's tools are not installed";
  std::string tif;
  QyDRect area;
  {
    // The drawing object is saved by the services the program installs.
    VelunorInstallServices();
    OrvMgr sample(1);
    int code = 0;
    ASSERT_EQ(sample.OpenFile(plat::FromUtf8(project.string()), &code, nullptr), 1) << code;
    OrvLayer* current = sample.GetCurrentLayer();
    ASSERT_NE(current, nullptr);
    ASSERT_NE(current->GetExtentRect(&area), 0);
    const int epsg = CoordBlockToEpsg(current->GetBlock());
    ASSERT_GT(epsg, 0) << "the sample's system has no EPSG code";
    // In the left half of the sample's extent, its width a third of the
    // extent's, turned 30 degrees counter-clockwise.
    const double metres = area.Width() / 3 / turned_geotiff::kWidth;
    tif = turned_geotiff::WriteTurnedGeoTiff(scratch, area.x1 + area.Width() * 0.1, area.y1 + area.Height() * 0.45, 30, metres, epsg);
    ASSERT_FALSE(tif.empty());
    // The sample's first image layer, drawn opaque.
    OrvWaiLayer* images = sample.GetWai()->GetLayer(0);
    ASSERT_NE(images, nullptr);
    images->Blend = 0;
    ASSERT_GE(images->AddImageFile(plat::FromUtf8(tif).c_str(), nullptr, 0, 0), 1);
    sample.GetDispMode()->GetSwitches().Set(kDmWai, 1);
    AddDrawingElements(sample, area);
    ASSERT_EQ(sample.SaveFile(plat::FromUtf8(project.string()), &code, nullptr), 1) << code;
  }
  RunProgram([&](CVelunorDlg& dialog) {
    MapCtrlViewWidget* map = MainViewWidget(dialog);
    ASSERT_NE(map, nullptr);
    MapCtrlView* view = map->View();
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && view->viewSet; }));
    // The whole project in the map.
    QAbstractButton* whole = ButtonNamed(&dialog, QString::fromUtf16(u"全体表示"));
    ASSERT_NE(whole, nullptr);
    Click(whole);
    QImage image;
    const bool drawn = WaitFor([&] {
      image = map->grab().toImage();
      return ColourNear(image, image.rect().center(), 4000, kAreaFill) > 200;
    });
    Shot("geotiff-elements-1-map");
    const int w = image.width(), h = image.height();
    QyRotRect shown{};
    ASSERT_TRUE(view->GetViewRect(&shown));
    ASSERT_EQ(shown.angle, 0) << "the view stands upright";
    _FPOINT corner0, corner1;
    ASSERT_TRUE(view->ClientToData(0, h, &corner0));
    ASSERT_TRUE(view->ClientToData(w, 0, &corner1));

    // The image beside gdalwarp's of it, over the map's extent at its size.
    const turned_geotiff::Comparison c = turned_geotiff::CompareWithGdalwarp(
        scratch, tif, corner0.x, corner0.y, corner1.x, corner1.y, w, h,
        [&](int x, int y) { return static_cast<uint32_t>(image.pixel(x, y)); });
    ASSERT_TRUE(c.warped);
    RecordProperty("mean", std::to_string(c.mean));
    RecordProperty("worstRow", std::to_string(c.worstRow));
    ASSERT_GT(c.theirs, 2000) << "gdalwarp's image lies in the map";
    EXPECT_GT(c.compared, c.theirs * 9 / 10) << "our image lies where gdalwarp's does";
    EXPECT_LT(c.mean, 1.0);
    // The sample's roads, points and their numbers lie over parts of it.
    EXPECT_LE(c.ours, c.theirs * 103 / 100);
    EXPECT_GT(c.ours, c.theirs * 85 / 100);

    // Every element in its colour where it lies.
    auto client = [&](double fx, double fy) {
      POINT p{};
      view->DataToClient(_FPOINT(area.x1 + area.Width() * fx, area.y1 + area.Height() * fy, 0), &p);
      return QPoint(p.x, p.y);
    };
    for (int kind = 1; kind <= 4; ++kind) {
      SCOPED_TRACE(kind);
      const double fy = 0.8 - 0.07 * kind;
      EXPECT_GT(ColourNear(image, client(0.7, fy), 3, kEndColours[kind - 1]), 8) << "the line";
      // The start has no mark: the 4-pixel line alone stands in 4 or 5 rows
      // about it; the end mark of 5 mm (about 19 pixels) in more.
      EXPECT_LE(RowsNear(image, client(0.6, fy), 12, kEndColours[kind - 1]), 5) << "its bare start";
      EXPECT_GT(RowsNear(image, client(0.85, fy), 12, kEndColours[kind - 1]), 10) << "its end mark";
    }
    EXPECT_GT(ColourNear(image, client(0.675, 0.325), 10, kAreaFill), 150) << "the area";
    EXPECT_GT(ColourNear(image, client(0.675, 0.325), 40, kLabelColour), 15) << "the area's label";
    EXPECT_GT(ColourNear(image, client(0.87, 0.3), 8, kEllipseFill), 100) << "the ellipse";
    EXPECT_GT(ColourNear(image, client(0.6, 0.1) + QPoint(40, 10), 40, kTextColour), 20) << "the text";
    EXPECT_GT(ColourNear(image, client(0.9, 0.1), 12, kSymbolColour), 100) << "the symbol point";
  });
}

}  // namespace
}  // namespace acceptance_walk
