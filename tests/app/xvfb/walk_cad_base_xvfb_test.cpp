// The walk: a new project on a CAD drawing. From the window's system menu
// (Alt+Space) the user opens 新規プロジェクト生成...; without a DWG converter
// the CAD field's file chooser offers no DWG files, and a ".dwg" dropped on
// the field is refused with the notice naming the missing converter, seen
// over the main window. With a converter program set, the chooser offers
// DWG and the drawing converted by it (a DXF made by ogr2ogr) becomes the
// new project's base; with a converter that fails, writes nothing or hangs
// the project is made without the drawing and the notice says why.
#include "walk_cad_base.h"

namespace acceptance_walk {
namespace {

TEST_F(WalkCadBase, WithoutAConverterNoDwgIsOfferedAndADroppedOneIsRefused) {
  const QString dwg = QString::fromStdString(scratch.Write("現場 図面.dwg", "DWG bytes"));
  RunProgram([&](CVelunorDlg& window) {
    OnNewProjectDialog(window, [&](QDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Velunor2  新規プロジェクト生成ツール"));
      const QStringList filters = ChooserFilters(dialog, "cad-base-1-chooser-without-dwg");
      ASSERT_FALSE(filters.isEmpty());
      EXPECT_EQ(filters.first(), QStringLiteral("CADファイル(DXF/SXF)(*.dxf *.sfc *.p21)"));
      EXPECT_FALSE(filters.join(QString()).contains(QStringLiteral("dwg")));
      RunWithBase(dialog, dwg, "cad-base-2-dwg-dropped");
      EXPECT_TRUE(WaitFor([] { return LastPopupNoticeText().find(u"変換するプログラムが設定されていません") != std::u16string::npos; }))
          << plat::ToUtf8(LastPopupNoticeText());
      EXPECT_NE(LastPopupNoticeText().find(dwg.toStdU16String()), std::u16string::npos) << "the file is named";
    });
    // The notice stays on the main window after the dialog was closed.
    QLabel* notice = ShownNotice();
    ASSERT_NE(notice, nullptr) << "no notice on the screen";
    EXPECT_TRUE(notice->text().contains(QString::fromUtf16(u"変換するプログラムが設定されていません")));
    EXPECT_TRUE(notice->text().contains(dwg));
    // It slides up into its place over the main window.
    EXPECT_TRUE(WaitFor([&] { return window.frameGeometry().contains(notice->geometry()); }))
        << "the notice lies over the main window";
    ASSERT_TRUE(WaitFor([&] { return notice->windowHandle() && notice->windowHandle()->isExposed(); }));
    Shot("cad-base-3-no-converter-message");
  });
}

TEST_F(WalkCadBase, WithAConverterTheDwgIsOfferedAndBecomesTheBase) {
  const std::string geojson = scratch.Write(
      "lines.geojson", R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"Layer":"道路"},)"
                       R"("geometry":{"type":"LineString","coordinates":[[0,0],[100,50],[200,0]]}}]})");
  const std::string converter =
      scratch.Write("dwg2dxf", "#!/bin/sh\nexec ogr2ogr -f DXF \"$2\" '" + geojson + "'\n");
  ::chmod(converter.c_str(), 0755);
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileString(kCadConverterSection, kCadConverterProgramKey, plat::FromUtf8(converter).c_str());
  QyResetProfileStore();
  const QString dwg = QString::fromStdString(scratch.Write("plan.dwg", "DWG bytes"));
  RunProgram([&](CVelunorDlg& window) {
    OnNewProjectDialog(window, [&](QDialog& dialog) {
      const QStringList filters = ChooserFilters(dialog, "cad-base-4-chooser-with-dwg");
      ASSERT_FALSE(filters.isEmpty());
      EXPECT_EQ(filters.first(), QStringLiteral("CADファイル(DXF/DWG/SXF)(*.dxf *.dwg *.sfc *.p21)"));
      RunWithBase(dialog, dwg, "cad-base-5-dwg-with-converter");
      EXPECT_TRUE(WaitFor([&] { return fs::exists(scratch.Path("made.orv")); }));
      Shot("cad-base-6-made");
    });
  });
  auto made = std::make_unique<OrvMgr>(1);
  int code = 0;
  ASSERT_TRUE(made->OpenFile(scratch.Wide("made.orv"), &code, nullptr)) << code;
  int arcs = 0;
  for (int i = 0; i < made->GetLayerCount(); ++i) arcs += made->GetLayerAt(i)->GetCount(kOrvKindArc, 0);
  EXPECT_EQ(arcs, 1) << "the converted drawing's line";
}

TEST_F(WalkCadBase, AFailingConverterLeavesTheDrawingOutAndTheNoticeSaysWhy) {
  struct Case {
    const char* name;
    std::string body;
    const char16_t* told;
  };
  const Case cases[] = {
      {"exits-1", "echo 0 > \"$2\"; exit 1", u"変換プログラムがエラーで終了しました"},
      {"writes-nothing", "exit 0", u"変換プログラムがDXFを出力しませんでした"},
      {"hangs", "exec sleep 30", u"変換プログラムが時間内に終わりませんでした"},
  };
  const QString dwg = QString::fromStdString(scratch.Write("plan.dwg", "DWG bytes"));
  RunProgram([&](CVelunorDlg& window) {
    for (const Case& c : cases) {
      const std::string converter = scratch.Write(std::string("dwg2dxf-") + c.name, "#!/bin/sh\n" + c.body + "\n");
      ::chmod(converter.c_str(), 0755);
      QyWriteProfileString(kCadConverterSection, kCadConverterProgramKey, plat::FromUtf8(converter).c_str());
      QyWriteProfileInt(kCadConverterSection, kCadConverterTimeLimitKey, 1);
      OnNewProjectDialog(window, [&](QDialog& dialog) {
        RunWithBase(dialog, dwg, std::string("cad-base-9-converter-") + c.name);
        EXPECT_TRUE(WaitFor([&] { return LastPopupNoticeText().find(c.told) != std::u16string::npos; }, 10000))
            << c.name << ": " << plat::ToUtf8(LastPopupNoticeText());
      });
      QLabel* notice = ShownNotice();
      ASSERT_NE(notice, nullptr) << c.name;
      EXPECT_TRUE(notice->text().contains(QString::fromUtf16(c.told))) << c.name;
      Shot(std::string("cad-base-9-converter-") + c.name + "-notice");
      notice->close();
      // The project is still made from its definition, without the drawing.
      ASSERT_TRUE(WaitFor([&] { return fs::exists(scratch.Path("made.orv")); })) << c.name;
      auto made = std::make_unique<OrvMgr>(1);
      int code = 0;
      ASSERT_TRUE(made->OpenFile(scratch.Wide("made.orv"), &code, nullptr)) << c.name << " " << code;
      int arcs = 0;
      for (int i = 0; i < made->GetLayerCount(); ++i) arcs += made->GetLayerAt(i)->GetCount(kOrvKindArc, 0);
      EXPECT_EQ(arcs, 0) << c.name << ": nothing of the drawing";
      made.reset();
      fs::remove(scratch.Path("made.orv"));
    }
  });
}

// An SXF drawing (fed by the stand-in SXF library) as the base: the new
// project, opened at the next start, shows the drawing's hatched area with
// its hole and its coloured strip.
TEST_F(WalkCadBase, AnSxfBaseShowsItsHatchedAreas) {
  using namespace sxf_make;
  SxfFake fake;
  UseFakeSxfLibrary();
  fake.Table(kSxfTableLayers, 1, Layer("AREA", 1));
  fake.Assembly(kSxfAssemblyCurve, 5, CurveHead(1, 1, 1, 1));
  fake.Feature("POLYLINE", 51, Polyline(1, 5, {20, 120, 120, 20, 20}, {20, 20, 120, 120, 20}));
  fake.Assembly(kSxfAssemblyCurve, 6, CurveHead(1, 1, 1, 0));
  fake.Feature("POLYLINE", 61, Polyline(1, 5, {50, 50, 90, 90, 50}, {50, 90, 90, 50, 50}));
  fake.Assembly(kSxfAssemblyCurve, 7, CurveHead(1, 1, 1, 0));
  fake.Feature("POLYLINE", 71, Polyline(1, 5, {140, 200, 200, 140, 140}, {20, 20, 60, 60, 20}));
  fake.Assembly(kSxfAssemblySheet, 1, Sheet("S", 3, 1, 0, 0));
  fake.Feature("FILL_AREA_STYLE_HATCHING", 11, Hatching(1, 2, 2, 45, 5, {6}));
  fake.Feature("FILL_AREA_STYLE_COLOUR", 12, ColourFill(1, 4, 7, {}));
  MakeOnSxfBase("cad-base-7-sxf-base");
  ASSERT_TRUE(fs::exists(scratch.Path("made.orv")));
  OpenMadeAtStart();
  RunProgram([&](CVelunorDlg& window) {
    MapCtrlViewWidget* map = MainViewWidget(window);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    OrvLayer* areas = window.GetProject()->FindLayerInFolders(u"AREA-POL");
    ASSERT_NE(areas, nullptr) << "the drawing's area layer";
    // The area's outer ring and its hole on the screen.
    const OrvArcRecord* outer = areas->GetArc(1, 0);
    ASSERT_NE(outer, nullptr);
    const _FPOINT origin(outer->AP[0] - 20, outer->AP[1] - 20);
    auto client = [&](double x, double y) {
      POINT at;
      map->View()->DataToClient(_FPOINT(origin.x + x, origin.y + y), &at);
      return QPoint(at.x, at.y);
    };
    WaitFor([] { return false; }, 500);
    const QImage drawn = map->grab().toImage();
    Shot("cad-base-8-sxf-hatches");
    auto count = [&](QPoint a, QPoint b, auto test) {
      int n = 0;
      for (int y = std::min(a.y(), b.y()); y <= std::max(a.y(), b.y()); ++y)
        for (int x = std::min(a.x(), b.x()); x <= std::max(a.x(), b.x()); ++x)
          if (drawn.rect().contains(x, y) && test(drawn.pixel(x, y))) ++n;
      return n;
    };
    auto red = [](QRgb c) { return qRed(c) > 180 && qGreen(c) < 100 && qBlue(c) < 100; };
    auto blue = [](QRgb c) { return qBlue(c) > 180 && qRed(c) < 80 && qGreen(c) < 80; };
    EXPECT_GT(count(client(25, 25), client(45, 115), red), 20) << "the hatch lines";
    EXPECT_EQ(count(client(55, 55), client(85, 85), red), 0) << "the hole has no hatch";
    EXPECT_GT(count(client(145, 25), client(195, 55), blue), 100) << "the coloured strip";
  });
}

// An SXF drawing with a raster figure (a GeoTIFF made by gdal_translate
// beside the drawing) as the base: the new project carries the raster as a
// picture over the drawing, and the program shows it at the next start.
TEST_F(WalkCadBase, AnSxfBaseBringsItsRasterPicture) {
  using namespace sxf_make;
  SxfFake fake;
  UseFakeSxfLibrary();
  // A 20 x 10 striped grey picture.
  std::string pgm = "P5\n20 10\n255\n";
  for (int i = 0; i < 200; ++i) pgm += static_cast<char>(i % 2 ? 40 : 200);
  const std::string source = scratch.Write("source.pgm", pgm);
  ASSERT_EQ(std::system(("gdal_translate -q -of GTiff -a_ullr 0 10 20 0 '" + source + "' '" +
                         scratch.Path("raster.tif") + "' >/dev/null 2>&1").c_str()),
            0);
  fake.Table(kSxfTableLayers, 1, Layer("PLAN", 1));
  fake.Assembly(kSxfAssemblyFigure, 2, Figure("$$RASTER$$raster.tif", 3));
  fake.Feature("POLYLINE", 21, Polyline(1, 5, {20, 20, 120, 120, 20}, {20, 70, 70, 20, 20}));
  fake.Assembly(kSxfAssemblySheet, 3, Sheet("S", 3, 1, 0, 0));
  fake.Feature("SFIG_LOCATE", 31, Locate(0, "$$RASTER$$raster.tif", 0, 0, 0, 1, 1));
  MakeOnSxfBase("cad-base-9-sxf-raster-base");
  ASSERT_TRUE(fs::exists(scratch.Path("made.orv")));
  {
    OrvMgr made(1);
    int code = 0;
    ASSERT_TRUE(made.OpenFile(scratch.Wide("made.orv"), &code, nullptr)) << code;
    ASSERT_EQ(made.GetPictureCount(), 1) << "the raster frame as a picture";
    EXPECT_NE(made.FindLayerInFolders(u"調査"), nullptr) << "the definition's layer";
  }
  OpenMadeAtStart();
  RunProgram([&](CVelunorDlg& window) {
    MapCtrlViewWidget* map = MainViewWidget(window);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    EXPECT_EQ(window.GetProject()->GetPictureCount(), 1);
    WaitFor([] { return false; }, 500);
    Shot("cad-base-10-sxf-raster-shown");
  });
}

// A DXF drawing whose hatch is bounded by line edges, an outer square with
// a square hole, as the base: the new project's layer of the hatch has the
// outer area with the hole as its island, and the program shows the area
// at the next start.
TEST_F(WalkCadBase, ADxfHatchOfEdgesBecomesAnAreaWithItsIsland) {
  DxfText d;
  auto square = [&](double x0, double y0, double side) {
    const double xs[5] = {x0, x0 + side, x0 + side, x0, x0}, ys[5] = {y0, y0, y0 + side, y0 + side, y0};
    d.G(92, "1").G(93, "4");
    for (int i = 0; i < 4; ++i) d.G(72, "1").G(10, xs[i]).G(20, ys[i]).G(11, xs[i + 1]).G(21, ys[i + 1]);
    d.G(97, "0");
  };
  d.Section("ENTITIES");
  d.G(0, "HATCH").G(5, "2F").G(8, "AREA").G(62, "1").G(10, 0.0).G(20, 0.0).G(2, "SOLID").G(70, "1").G(71, "0");
  d.G(91, "2");
  square(20, 20, 100);
  square(50, 50, 40);
  d.G(75, "0").G(76, "1").G(98, "0");
  d.Line("FRAME", 0, 0, 160, 0).Line("FRAME", 160, 0, 160, 140);
  d.EndSection().Eof();
  const std::string drawing = scratch.Path("plan.dxf");
  d.Write(drawing);
  RunProgram([&](CVelunorDlg& window) {
    OnNewProjectDialog(window, [&](QDialog& dialog) {
      RunWithBase(dialog, QString::fromStdString(drawing), "cad-base-11-dxf-hatch-base");
      EXPECT_TRUE(WaitFor([&] { return fs::exists(scratch.Path("made.orv")); }));
    });
  });
  ASSERT_TRUE(fs::exists(scratch.Path("made.orv")));
  {
    OrvMgr made(1);
    int code = 0;
    ASSERT_TRUE(made.OpenFile(scratch.Wide("made.orv"), &code, nullptr)) << code;
    OrvLayer* area = made.FindLayerInFolders(u"AREAHT");
    ASSERT_NE(area, nullptr) << "the hatch's layer beside the drawing's layer";
    ASSERT_EQ(area->GetCount(kOrvKindPolygon, 0), 2);
    const OrvPolygonRecord* outer = area->GetPolygon(1, 0);
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->ChildCount, 1) << "the hole is the outer area's island";
    EXPECT_EQ(area->GetPolygon(outer->PCH[0], 0)->PAR, 1);
    // Whatever the base's units, the area left around the hole is 84 % of
    // the square.
    EXPECT_NEAR(area->GetPolygonArea(1, 1, 0) / area->GetPolygonArea(1, 0, 0), 0.84, 1e-9);
  }
  OpenMadeAtStart();
  RunProgram([&](CVelunorDlg& window) {
    MapCtrlViewWidget* map = MainViewWidget(window);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    OrvLayer* area = window.GetProject()->FindLayerInFolders(u"AREAHT");
    ASSERT_NE(area, nullptr);
    const OrvPolygonRecord* outer = area->GetPolygon(1, 0);
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->ChildCount, 1);
    const OrvPolygonRecord* hole = area->GetPolygon(outer->PCH[0], 0);
    WaitFor([] { return false; }, 500);
    const QImage drawn = map->grab().toImage();
    Shot("cad-base-12-dxf-hatch-shown");
    // The hatch's red boundaries on the screen: the outer square's left
    // edge and the hole's, at the middle of their height.
    auto redAt = [&](double x, double y) {
      POINT at{};
      map->View()->DataToClient(_FPOINT(x, y), &at);
      int red = 0;
      for (int dy = -10; dy <= 10; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const QPoint q(at.x + dx, at.y + dy);
          if (!drawn.rect().contains(q)) continue;
          const QRgb c = drawn.pixel(q);
          if (qRed(c) > 180 && qGreen(c) < 100 && qBlue(c) < 100) ++red;
        }
      return red;
    };
    const double middle = (outer->Bounds[1] + outer->Bounds[3]) / 2;
    EXPECT_GT(redAt(outer->Bounds[0], middle), 10) << "the outer boundary";
    EXPECT_GT(redAt(hole->Bounds[0], middle), 10) << "the hole's boundary";
    EXPECT_EQ(redAt((outer->Bounds[0] + hole->Bounds[0]) / 2, middle), 0) << "a line across the area";
  });
}

}  // namespace
}  // namespace acceptance_walk
