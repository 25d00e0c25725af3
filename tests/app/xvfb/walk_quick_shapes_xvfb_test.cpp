// The walk: the office's quick shapes and a web-map drawing over the sample.
// A hatched red rectangle, an arrow, a square symbol and a haloed text of
// the quick shape, and of the web-map drawing (kept in degrees, placed by
// cs2cs) a green polygon, an orange line, a cyan circle, a purple text and
// a yellow icon from the project's folder, stand on the map where their
// coordinates put them; the display mode's QuickShape switch takes them
// off.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "acceptance_walk.h"
#include "layers/orv_disp_mode.h"
#include "project/orv_mgr.h"
#include "shapes/cj_shape.h"
#include "shapes/orv_qshape.h"
#include "walk_survey_map.h"

namespace acceptance_walk {
namespace {

// Longitude and latitude (JGD2011) of a map point of plane zone IX (x
// easting, y northing), by cs2cs (EPSG:6677 takes northing first).
_FPOINT Degrees(const _FPOINT& map) {
  std::ostringstream in;
  in.precision(12);
  in << map.y << " " << map.x;
  const std::string out =
      Output("echo '" + in.str() + "' | cs2cs -f %.10f EPSG:6677 +to +proj=longlat +ellps=GRS80 +no_defs");
  double lon = 0, lat = 0;
  std::sscanf(out.c_str(), "%lf %lf", &lon, &lat);
  return _FPOINT(lon, lat);
}

// Pixels of a clear green (the web map's fill, dithered over transparency).
int Greens(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      n += qGreen(c) > 150 && qRed(c) < 80 && qBlue(c) < 80;
    }
  return n;
}

int Count(const QImage& image, QRgb colour, int tolerance) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      n += std::abs(qRed(c) - qRed(colour)) <= tolerance && std::abs(qGreen(c) - qGreen(colour)) <= tolerance &&
           std::abs(qBlue(c) - qBlue(colour)) <= tolerance;
    }
  return n;
}

}  // namespace

TEST_F(AcceptanceWalk, QuickShapesAndAWebMapDrawingStandOnTheMap) {
  RunProgramOnMap([&](CVelunorDlg& dialog, MapCtrlViewWidget* map, OrvMgr* opened) {
    auto* quick = dynamic_cast<OrvQShape*>(opened->GetQShape());
    ASSERT_NE(quick, nullptr);
    // The map's middle and a quarter of its size, in the layer's units.
    const QRect area = map->rect();
    _FPOINT centre, corner;
    ASSERT_TRUE(map->View()->ClientToData(area.width() / 2, area.height() / 2, &centre));
    ASSERT_TRUE(map->View()->ClientToData(area.width() / 2 + area.width() / 8, area.height() / 2, &corner));
    const double step = corner.x - centre.x != 0 ? std::fabs(corner.x - centre.x) : std::fabs(corner.y - centre.y);
    ASSERT_GT(step, 0);

    const QImage before = map->grab().toImage();
    const int redBefore = Count(before, qRgb(255, 0, 0), 30);

    auto rectangle = std::make_unique<QShapeV>();
    rectangle->Type = QShapeElm::kRectangle;
    rectangle->Points = {{centre.x - step, centre.y - step}, {centre.x, centre.y}};
    rectangle->Width = 0.8f;
    rectangle->Color = 0x0000FF;      // red
    rectangle->FillType = 0;          // solid
    rectangle->FillColor = 0x0000FF;  // red
    quick->InsertElement(1, std::move(rectangle));
    auto arrow = std::make_unique<QShapeV>();
    arrow->Type = QShapeElm::kArrow;
    arrow->Points = {{centre.x + step * 0.2, centre.y - step}, {centre.x + step, centre.y - step * 0.2}};
    arrow->Width = 0.7f;
    arrow->Arrow = 4;
    arrow->Color = 0xFF0000;  // blue
    quick->InsertElement(2, std::move(arrow));
    auto symbol = std::make_unique<QShapeS>();
    symbol->Type = QShapeElm::kSquare;
    symbol->Position = {centre.x + step * 0.5, centre.y + step * 0.5};
    symbol->Size = 6;
    symbol->Color = 0xFF00FF;  // magenta
    quick->InsertElement(3, std::move(symbol));
    auto text = std::make_unique<QShapeT>();
    text->Type = QShapeElm::kTextDefault;
    text->Position = {centre.x - step, centre.y + step * 0.6};
    text->Height = 6;
    text->Color = 0x000000;
    text->BkMode = 1;
    text->Text = u"立入注意";
    quick->InsertElement(4, std::move(text));

    // The web-map drawing: a translucent green square a step west of the
    // rectangle, in degrees.
    auto* drawing = new CJShape();
    drawing->SetTitle(u"ウェブ作図");
    auto polygon = std::make_unique<CJShape::CJPolygon>();
    const double x0 = centre.x - 2.2 * step, x1 = centre.x - 1.2 * step;
    for (const _FPOINT& p : {_FPOINT(x0, centre.y - step), _FPOINT(x1, centre.y - step), _FPOINT(x1, centre.y),
                             _FPOINT(x0, centre.y), _FPOINT(x0, centre.y - step)})
      polygon->Points.push_back(Degrees(p));
    polygon->Width = 2;
    polygon->Color = 0xFF006400u;
    polygon->FillColor = 0xFF00C000u;  // opaque green
    drawing->AddElement(std::move(polygon));
    // The drawing's other kinds, right of the middle and above it: an
    // orange line, a cyan circle of 0.4 steps' radius (metres: the layer's
    // unit), a purple text and a yellow icon read from the project's folder.
    auto line = std::make_unique<CJShape::CJLine>();
    line->Points = {Degrees(_FPOINT(centre.x + 1.3 * step, centre.y + 1.5 * step)),
                    Degrees(_FPOINT(centre.x + 2.5 * step, centre.y + 1.5 * step))};
    line->Width = 5;
    line->Color = 0xFF008CFFu;  // orange
    drawing->AddElement(std::move(line));
    auto circle = std::make_unique<CJShape::CJCircle>();
    const _FPOINT circleAt(centre.x + 1.8 * step, centre.y - 1.8 * step);
    circle->SetCentreRadius(Degrees(circleAt), 0.4 * step);
    circle->Width = 1;
    circle->Color = 0xFF808000u;
    circle->FillColor = 0xFFFFFF00u;  // cyan
    drawing->AddElement(std::move(circle));
    auto note = std::make_unique<CJShape::CJText>();
    note->Name = u"ウェブ注記";
    note->Position = Degrees(_FPOINT(centre.x + 1.3 * step, centre.y + 2.4 * step));
    note->Color = 0xFF800080u;  // purple
    note->Scale = 2;
    drawing->AddElement(std::move(note));
    {
      QImage icon(32, 32, QImage::Format_RGB32);
      icon.fill(QColor(255, 200, 0));
      const std::u16string projectPath = opened->GetPathName();
      const std::string folder = plat::ToUtf8(projectPath.substr(0, projectPath.rfind(u'/') + 1));
      ASSERT_TRUE(icon.save(QString::fromStdString(folder + "walk-icon.png"), "PNG"));
    }
    auto point = std::make_unique<CJShape::CJPoint>();
    const _FPOINT iconAt(centre.x - 2.5 * step, centre.y + 1.8 * step);
    point->Position = Degrees(iconAt);
    point->Href = u"walk-icon.png";
    drawing->AddElement(std::move(point));
    opened->AddCJShape(drawing);

    map->View()->Redraw(kRedrawNow);
    QCoreApplication::processEvents();
    const QImage drawn = map->grab().toImage();
    const int red = Count(drawn, qRgb(255, 0, 0), 30), green = Greens(drawn),
              magenta = Count(drawn, qRgb(255, 0, 255), 30), blue = Count(drawn, qRgb(0, 0, 255), 40);
    std::printf("quick shapes: red %d, green %d, magenta %d, blue %d\n", red, green, magenta, blue);
    Shot("quick-shapes-1-drawn");
    // The rectangle covers a step square: (width / 8) squared pixels.
    const int side = area.width() / 8;
    EXPECT_GT(red - redBefore, side * side * 8 / 10) << "the rectangle";
    EXPECT_GT(green, side * side * 3 / 10) << "the web-map polygon";
    EXPECT_GT(magenta, 200) << "the square symbol";
    EXPECT_GT(blue, 100) << "the arrow";
    const int orange = Count(drawn, qRgb(255, 140, 0), 30), cyan = Count(drawn, qRgb(0, 255, 255), 30),
              purple = Count(drawn, qRgb(128, 0, 128), 40), yellow = Count(drawn, qRgb(255, 200, 0), 20);
    std::printf("web-map kinds: orange line %d, cyan circle %d, purple text %d, yellow icon %d pixels\n", orange, cyan,
                purple, yellow);
    EXPECT_GT(orange, side * 6 / 5 * 3) << "the line";
    EXPECT_GT(cyan, static_cast<int>(3.14 * 0.16 * side * side * 0.8)) << "the circle";
    EXPECT_GT(purple, 40) << "the text";
    EXPECT_GT(yellow, 32 * 32 * 8 / 10) << "the icon";
    const QRgb circleMiddle = drawn.pixel(ClientPixel(map->View(), circleAt));
    EXPECT_TRUE(qRed(circleMiddle) < 40 && qGreen(circleMiddle) > 215 && qBlue(circleMiddle) > 215)
        << std::hex << circleMiddle;
    const QRgb iconMiddle = drawn.pixel(ClientPixel(map->View(), iconAt));
    EXPECT_TRUE(qRed(iconMiddle) > 235 && std::abs(qGreen(iconMiddle) - 200) < 20 && qBlue(iconMiddle) < 30)
        << std::hex << iconMiddle;
    // The rectangle lies left of and below the middle.
    const QPoint inside = ClientPixel(map->View(), _FPOINT(centre.x - step / 2, centre.y - step / 2));
    const QRgb at = drawn.pixel(inside);
    EXPECT_TRUE(qRed(at) > 200 && qGreen(at) < 60 && qBlue(at) < 60) << std::hex << at;

    OrvDispMode* mode = opened->GetDispMode();
    ASSERT_NE(mode, nullptr);
    mode->GetSwitches().Set(kDmQuickShape, 0);
    map->View()->Redraw(kRedrawNow);
    QCoreApplication::processEvents();
    const QImage hidden = map->grab().toImage();
    EXPECT_LT(Count(hidden, qRgb(255, 0, 0), 30), redBefore + side * side / 10);
    EXPECT_LT(Greens(hidden), green / 10);
    EXPECT_LT(Count(hidden, qRgb(0, 255, 255), 30), cyan / 10);
    EXPECT_LT(Count(hidden, qRgb(255, 200, 0), 20), yellow / 10);
    Shot("quick-shapes-2-hidden");
    mode->GetSwitches().Set(kDmQuickShape, 1);
    opened->SetModified(0);
  });
}

}  // namespace acceptance_walk
