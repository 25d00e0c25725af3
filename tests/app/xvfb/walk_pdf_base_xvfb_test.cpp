// The walk: a new project on a georeferenced PDF map sheet. With Ghostscript
// on the machine the base field's chooser of the new-project dialog offers
// 画像ファイル(TIFF/JPEG/PNG/PDF); a GeoPDF written by GDAL, dropped on the
// field, becomes the project's paper base: its page rasterised at 300 dpi,
// 254 x 169.333 mm at 1:1000, in a layer titled after the file with the
// picture kept in the project; the user is told that the georeferenced page
// lies on paper and why (it is placed in longitude and latitude). The project opens at the next start with the
// PDF gone and Ghostscript switched off, and its chooser then offers no PDF.
#include "walk_cad_base.h"

#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/pdf_rasterise.h"
#include "raster/pdf_registration.h"

namespace acceptance_walk {
namespace {

// The "Image" switch of a kind-flag set of a display mode.
constexpr int kKindFlagImage = 17;

TEST_F(WalkCadBase, AGeoPdfMapSheetBecomesThePaperBaseAndOpensWithoutIt) {
  // A 720 x 480 point page (3000 x 2000 pixels at 300 dpi) on plane zone IX.
  const std::string pdf = scratch.Path("地図 sheet.pdf");
  ASSERT_EQ(std::system(("/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/raster/pdf_peers.py' make '" + pdf +
                         "' EPSG:6677 -12000 22000 -11280 21520 720 480 GEO_ENCODING=ISO32000 >/dev/null 2>&1")
                            .c_str()),
            0);
  RunProgram([&](CVelunorDlg& window) {
    // A Lambert sheet opens rectified onto degrees, in whole tiles, through
    // the corner fit the program installs at start-up (without one it would
    // keep its 421 x 338 pixels).
    {
      const std::string lambert = scratch.Path("lambert.pdf");
      ASSERT_EQ(std::system(("/usr/bin/python3 '" VELUNOR_SOURCE_DIR "/tests/raster/pdf_peers.py' make '" + lambert +
                             "' '+proj=lcc +lat_1=33 +lat_2=45 +lat_0=30 +lon_0=135 +x_0=0 +y_0=0 +ellps=GRS80 "
                             "+units=m +no_defs' 0 800000 202000 638000 101 81 GEO_ENCODING=ISO32000 >/dev/null 2>&1")
                                .c_str()),
                0);
      OrvImage sheet;
      ASSERT_EQ(sheet.OpenFile(plat::FromUtf8(lambert), nullptr, nullptr), 1);
      EXPECT_EQ(sheet.GetBlock().Type, kCoordDegrees);
      EXPECT_EQ(sheet.GetWidth() % 8, 0) << sheet.GetWidth();
      EXPECT_EQ(sheet.GetHeight() % 8, 0) << sheet.GetHeight();
      fs::remove(lambert);
    }
    OnNewProjectDialog(window, [&](QDialog& dialog) {
      // The chooser, its file type set to the images: the PDF lies in the
      // folder it opens on.
      const QString images = QStringLiteral("画像ファイル(TIFF/JPEG/PNG/PDF)(*.tif *.jpg *.pdf *.png)");
      QStringList filters;
      QWidget* row = RowField(dialog, QStringLiteral("CAD・画像"));
      ASSERT_NE(row, nullptr);
      WhenModalShows<QFileDialog>([&](QFileDialog& chooser) {
        filters = chooser.nameFilters();
        chooser.setDirectory(QString::fromStdString(scratch.Path()));
        chooser.selectNameFilter(images);
        WaitFor([] { return false; }, 300);
        ShotOfDialog(chooser, "pdf-base-1-chooser-with-pdf");
        chooser.reject();
      });
      Click(row->findChild<QPushButton*>());
      EXPECT_TRUE(filters.contains(images)) << filters.join(QStringLiteral(" | ")).toStdString();
      RunWithBase(dialog, QString::fromStdString(pdf), "pdf-base-2-pdf-dropped");
      EXPECT_TRUE(WaitFor([&] { return fs::exists(scratch.Path("made.orv")); }, 60000));
      EXPECT_NE(LastPopupNoticeText().find(u"用紙（1/1000）として配置しました"), std::u16string::npos)
          << plat::ToUtf8(LastPopupNoticeText());
    });
  });
  ASSERT_TRUE(fs::exists(scratch.Path("made.orv")));
  {
    OrvMgr made(1);
    int code = 0;
    ASSERT_TRUE(made.OpenFile(scratch.Wide("made.orv"), &code, nullptr)) << code;
    OrvLayer* sheet = made.FindLayerInFolders(u"地図 sheet");
    ASSERT_NE(sheet, nullptr) << "the layer titled after the file";
    const CoordBlock& block = sheet->GetBlock();
    EXPECT_EQ(block.Type, kCoordPaper);
    EXPECT_NEAR(block.PaperWidth, 254.0, 1e-9);
    EXPECT_NEAR(block.PaperHeight, 169.333333333, 1e-6);
    EXPECT_NEAR(block.PaperResolution, 11.811023622, 1e-6);
    EXPECT_EQ(double(block.PaperScaleDenomi), 1000);
    const LayerBkImage& background = sheet->GetLayerBkImage();
    EXPECT_EQ(background.Disp, 1);
    EXPECT_EQ(background.ImageInLayer, 1);
    EXPECT_TRUE(background.ImagePath.empty()) << "the picture lives in the project, not in the PDF";
    OrvImage* image = sheet->GetImage(0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 3000);
    EXPECT_EQ(image->GetHeight(), 2000);
    ASSERT_NE(made.GetDispMode(), nullptr);
    EXPECT_EQ(made.GetDispMode()->GetSwitches().Get(kDmForeground + kKindFlagImage), 1);
    EXPECT_EQ(made.GetDispMode()->GetSwitches().Get(kDmBackground + kKindFlagImage), 1);
  }
  // Without the PDF and without Ghostscript the project opens with its sheet.
  fs::remove(pdf);
  OpenMadeAtStart();
  QySetProfileFile(scratch.Wide("settings/velunor.ini").c_str());
  QyWriteProfileString(kPdfImportSection, kPdfConvKey, scratch.Wide("no-ghostscript").c_str());
  QyResetProfileStore();
  RunProgram([&](CVelunorDlg& window) {
    EXPECT_FALSE(PdfIsGhostscriptAvailable());
    MapCtrlViewWidget* map = MainViewWidget(window);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(WaitFor([&] { return map->isVisible() && map->View()->viewSet; }));
    OrvLayer* sheet = window.GetProject()->FindLayerInFolders(u"地図 sheet");
    ASSERT_NE(sheet, nullptr);
    OrvImage* image = sheet->GetImage(0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 3000);
    WaitFor([] { return false; }, 800);
    Shot("pdf-base-3-project-opened-without-the-pdf");
    // The sheet's gradient on the screen: red grows to the right.
    const QImage drawn = map->grab().toImage();
    QyDRect box;
    sheet->GetBoundingRect(&box);
    POINT left{}, right{};
    map->View()->DataToClient(_FPOINT(box.x1 + (box.x2 - box.x1) * 0.2, (box.y1 + box.y2) / 2), &left);
    map->View()->DataToClient(_FPOINT(box.x1 + (box.x2 - box.x1) * 0.8, (box.y1 + box.y2) / 2), &right);
    if (drawn.rect().contains(QPoint(left.x, left.y)) && drawn.rect().contains(QPoint(right.x, right.y)))
      EXPECT_LT(qRed(drawn.pixel(left.x, left.y)) + 40, qRed(drawn.pixel(right.x, right.y)));
    // Without Ghostscript the base field's chooser offers no PDF.
    OnNewProjectDialog(window, [&](QDialog& dialog) {
      const QStringList filters = ChooserFilters(dialog, "pdf-base-4-chooser-without-ghostscript");
      EXPECT_TRUE(filters.contains(QStringLiteral("画像ファイル(TIFF/JPEG/PNG)(*.tif *.jpg *.png)")))
          << filters.join(QStringLiteral(" | ")).toStdString();
      EXPECT_FALSE(filters.join(QString()).contains(QStringLiteral("pdf")));
      dialog.reject();
    });
  });
}

}  // namespace
}  // namespace acceptance_walk
