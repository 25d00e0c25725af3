// The snapshot print and save dialog: its arithmetic, its stored inputs, and
// the PNG, TIFF and PDF it writes, each read back by tools of their own
// (Qt's readers, tiffinfo, pdfinfo).
#include "print/gui/snapshot_print_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLineEdit>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "graphics/qy_gdi_lib.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_clipboard.h"
#include "platform/plat_desktop_clipboard.h"
#include "platform/plat_utf8.h"
#include "raster/gui/orv_image_qt.h"
#include "raster/orv_image.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "print_setup_driver.h"
#include "ui/gui/qy_buttons.h"
#include "ui/gui/qy_calc_edit.h"
#include "ui/gui/qy_file_dialogs.h"

namespace {

using namespace snapshot_print;

// Renderers may shift a colour by a step or two.
bool Near(const QColor& a, const QColor& b) {
  // The limit holds for each channel on its own, and alpha is not compared.
  return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
}

TEST(SnapshotPrint, MillimetresAndPrinterPixels) {
  // 180 / 25.4 * 600 is 4251.97, which rounds up to the nearest pixel.
  EXPECT_EQ(PixelsFromMm(180, 600), 4252);
  EXPECT_NEAR(MmFromPixels(4252, 600), 180.0, 0.05);
  // The area is cut to a tenth, not rounded: 6800 dots at 600 dpi are 287.87 mm and show as 287.8,
  // so the text does not promise more than the page has.
  EXPECT_EQ(PrintableAreaText(4800, 6800, 600), u"横 203.2  縦 287.8   mm");
  EXPECT_EQ(PrinterText(u"PDF", u"/tmp/a.pdf", 300), u"PDF (/tmp/a.pdf)  300 DPI");
  // A whole number loses its decimal. 50.04 rounds to 50.0 and so shows as 50, while 203.25 goes
  // up to 203.3.
  EXPECT_EQ(FormatOneDecimal(180.0), u"180");
  EXPECT_EQ(FormatOneDecimal(50.04), u"50");
  EXPECT_EQ(FormatOneDecimal(203.25), u"203.3");
  // Halves round away from zero on both sides.
  EXPECT_DOUBLE_EQ(RoundToTenth(0.25), 0.3);
  EXPECT_DOUBLE_EQ(RoundToTenth(-0.25), -0.3);
}

TEST(SnapshotPrint, FitsTheImageToThePageByItsLimitingSide) {
  // The smaller of the two scales wins: 4800 / 1000 is 4.8 and 6800 / 500 is 13.6, so the width
  // limits and the height becomes 500 * 4.8 = 2400.
  EXPECT_EQ(FitToPage(1000, 500, 4800, 6800), (PixelSize{4800, 2400}));
  // Half of the space left over goes before the image: (6800 - 2400) / 2 = 2200.
  EXPECT_EQ(PagePlacement(4800, 6800, 4800, 2400), (PixelSize{0, 2200}));
  // Here the height limits: 6800 / 1000 is 6.8, less than 4800 / 500 = 9.6.
  EXPECT_EQ(FitToPage(500, 1000, 4800, 6800), (PixelSize{3400, 6800}));
  // Larger than the page: runs over all edges.
  EXPECT_EQ(PagePlacement(100, 100, 120, 130), (PixelSize{-10, -15}));
  // An image without width gives an empty size instead of a division by zero.
  EXPECT_EQ(FitToPage(0, 10, 100, 100), (PixelSize{0, 0}));
}

TEST(SnapshotPrint, DocumentNameIsCutTo31Characters) {
  // The suffix is added before the cut, so a long title loses part or all of it, as the next case
  // shows.
  EXPECT_EQ(DocumentName(u"map"), u"map(Velunor)");
  const std::u16string name = DocumentName(u"a very long title of the snapshot image");
  EXPECT_EQ(name.size(), 31u);
  EXPECT_EQ(name, u"a very long title of the snapsh");
}

// Gives each test a fresh profile in a scratch folder, a two-coloured picture and a picker that
// answers by itself. The dialog gets a bare pointer to the image, so the image is declared before
// the dialog and is destroyed after it.
class SnapshotDialog : public ::testing::Test {
 protected:
  SnapshotDialog() {
    // Dropping the old store first keeps values of an earlier test from showing up under the new
    // file.
    QyResetProfileStore();
    QySetProfileFile(scratch.Wide("velunor.ini").c_str());
    // A map-like picture: left half red, right half blue, 1000 x 500.
    QImage picture(1000, 500, QImage::Format_RGB32);
    // The two halves tell left from right in printed and copied pages, and the 2:1 shape makes the
    // expected sizes easy to work out.
    picture.fill(Qt::blue);
    for (int y = 0; y < 500; ++y)
      for (int x = 0; x < 500; ++x) picture.setPixel(x, y, qRgb(255, 0, 0));
    image.reset(OrvImageFromQImage(picture, 96));
    image->SetTitle(u"map view");
    // No file dialog opens: the hook records what was asked and answers with the current value of
    // pick.
    previousPicker = QySetPickerHook([this](QWidget*, const QyPickRequest& request) {
      requests.push_back(request);
      return pick;
    });
  }
  ~SnapshotDialog() override {
    // The window goes first, while the hook and the profile store that it may use are still in
    // place.
    if (dialog) dialog->DestroyWindow();
    // The hook captures this, so it must not outlive the fixture.
    QySetPickerHook(previousPicker);
    QyResetProfileStore();
  }
  // A low resolution keeps the page pictures small.
  void Open(int dpi = 100) {
    // The printer, image and services are handed over before Create, so the controls start out
    // filled for them. A test that changes services must do so before it calls Open.
    dialog = std::make_unique<CImPrintDlg>();
    PlatPrinterPage page;
    page.dpi = dpi;
    page.outputPath = scratch.Path("out.pdf");
    dialog->SetPrinter(page);
    dialog->SetImage(image.get());
    dialog->SetServices(services);
    // A failed assertion here leaves only this helper, not the test that called it.
    ASSERT_TRUE(dialog->Create(CImPrintDlg::kTemplateId));
  }
  // Gives null when the control is missing or of another class. The tests use the result
  // unchecked.
  QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(dialog->GetDlgItem(id)); }
  QAbstractButton* Button(int id) { return qobject_cast<QAbstractButton*>(dialog->GetDlgItem(id)); }

  TestScratch scratch;
  std::unique_ptr<OrvImage> image;
  std::unique_ptr<CImPrintDlg> dialog;
  QyPickerHook previousPicker;
  // The path the picker answers with. Empty means the user cancelled.
  std::u16string pick;
  std::vector<QyPickRequest> requests;
  // The status texts the dialog showed.
  std::vector<std::u16string> statuses;
  // Only the status callback is set here. The banner test adds a font and an image finder of its
  // own.
  ImPrintServices services{[this](const std::u16string& text) { statuses.push_back(text); }, nullptr, nullptr};
};

TEST_F(SnapshotDialog, StartsFittedToTheA4PageOfThePrinter) {
  Open(300);
  // A4 at 300 dpi: about 2480 x 3508 dots (the page's rounding may take one).
  const int horz = dialog->HorzRes(), vert = dialog->VertRes();
  EXPECT_NEAR(horz, 2480, 1);
  EXPECT_NEAR(vert, 3508, 1);
  EXPECT_EQ(dialog->GetDlgItemText(CImPrintDlg::kPrinterText),
            std::u16string(kQyPdfPrinterName) + u" (" + scratch.Wide("out.pdf") + u")  300 DPI");
  char area[64];
  // Works out the text apart from PrintableAreaText, with the same cut to a tenth: 2480 dots are
  // 209.97 mm and give 209.9. The %g drops a trailing zero, so 3508 dots show as 297.
  std::snprintf(area, sizeof area, "横 %g  縦 %g   mm", std::floor(horz * 254.0 / 300) / 10,
                std::floor(vert * 254.0 / 300) / 10);
  EXPECT_EQ(dialog->GetDlgItemText(CImPrintDlg::kAreaText), plat::FromUtf8(area));
  EXPECT_TRUE(Button(CImPrintDlg::kFitMode)->isChecked());
  // While the image is fitted the size follows from the page, so it cannot be typed.
  EXPECT_FALSE(Edit(CImPrintDlg::kWidthEdit)->isEnabled());
  // The 2:1 image is wider than the page: it takes the page's width.
  EXPECT_EQ(dialog->PrintWidth(), horz);
  // The height is cut, not rounded: with 2479 dots across, 1239.5 becomes 1239.
  EXPECT_EQ(dialog->PrintHeight(), static_cast<int>(500 * (horz / 1000.0)));
  // The edit rounds where the area text cuts, so the same 2480 dots read 210 here and 209.9 there.
  EXPECT_EQ(dialog->GetDlgItemText(CImPrintDlg::kWidthEdit), FormatOneDecimal(horz / 300.0 * 25.4));
  // Pictures are kept only when the environment names a folder. The checks do not depend on it.
  if (const char* dir = std::getenv("VELUNOR_SCREENSHOT_DIR")) {
    QDir().mkpath(dir);
    dialog->grab().save(QString(dir) + "/snapshot-dialog.png");
  }
}

TEST_F(SnapshotDialog, LinkedSizesFollowTheImageAndAreStoredOnClose) {
  Open(300);
  Button(CImPrintDlg::kSizeMode)->click();
  EXPECT_TRUE(Edit(CImPrintDlg::kWidthEdit)->isEnabled());
  // With an empty profile the link starts switched on.
  ASSERT_TRUE(Button(CImPrintDlg::kLink)->isChecked());
  // setText sends the same change signal as typing does, so the dialog works out the other side at
  // once: 100 mm at 2:1 gives 50.
  Edit(CImPrintDlg::kWidthEdit)->setText("100");
  EXPECT_EQ(dialog->GetDlgItemText(CImPrintDlg::kHeightEdit), u"50");
  EXPECT_EQ(dialog->PrintWidth(), PixelsFromMm(100, 300));
  EXPECT_EQ(dialog->PrintHeight(), PixelsFromMm(50, 300));
  // Below 1 mm nothing changes.
  Edit(CImPrintDlg::kWidthEdit)->setText("0.5");
  EXPECT_EQ(dialog->GetDlgItemText(CImPrintDlg::kHeightEdit), u"50");
  Edit(CImPrintDlg::kWidthEdit)->setText("180");
  // 180 / 25.4 * 300 is 2125.98. The size below 1 mm did not block the next valid one.
  EXPECT_EQ(dialog->PrintWidth(), 2126);
  // Unlinked, the height stays.
  Button(CImPrintDlg::kLink)->click();
  Edit(CImPrintDlg::kHeightEdit)->setText("20");
  EXPECT_EQ(dialog->GetDlgItemText(CImPrintDlg::kWidthEdit), u"180");
  // Closing by the cancel button still stores the settings.
  qobject_cast<QAbstractButton*>(dialog->GetDlgItem(plat::IDCANCEL))->click();
  // The fallback of -1 differs from the expected 0, so a value that was never written fails the
  // check.
  EXPECT_EQ(QyGetProfileInt(u"ImPrint", u"iMode", -1), 0);
  EXPECT_EQ(QyGetProfileInt(u"ImPrint", u"XY", -1), 0);
  // Sizes are stored in millimetres, not in pixels, so they do not depend on the printer's
  // resolution.
  EXPECT_DOUBLE_EQ(QyGetProfileDouble(u"ImPrint", u"fSizeX", 0), 180.0);
  EXPECT_DOUBLE_EQ(QyGetProfileDouble(u"ImPrint", u"fSizeY", 0), 20.0);
}

TEST_F(SnapshotDialog, SavesPngAndTiffThatTheirReadersRead) {
  Open();
  // Only the extension of the picked name differs between the two rounds, and it decides the
  // format written.
  for (const char* name : {"snap.png", "snap.tif"}) {
    pick = scratch.Wide(name);
    Button(CImPrintDlg::kSave)->click();
    ASSERT_TRUE(std::filesystem::exists(scratch.Path(name))) << name;
    // The path is stored after every save, which is what the second request starts from.
    EXPECT_EQ(QyGetProfileString(u"ImPrint", u"Path", u""), pick);
  }
  ASSERT_EQ(requests.size(), 2u);
  // The filter is pairs of label and pattern split by bars, closed by a double bar.
  EXPECT_EQ(requests[0].filter, u"PNGファイル(*.png)|*.png|TIFFファイル|*.tif||");
  EXPECT_EQ(requests[0].defaultExtension, u"png");
  // The last saved path: the dialog starts in its folder with its name.
  EXPECT_EQ(requests[1].proposedName, u"snap.png");
  // Folder and name join without a separator, so the start folder has to end with one.
  EXPECT_EQ(requests[1].startFolder + requests[1].proposedName, scratch.Wide("snap.png"));

  const QImage png(QString::fromStdString(scratch.Path("snap.png")));
  ASSERT_EQ(png.size(), QSize(1000, 500));
  // The samples lie near opposite corners, far from the colour change at x = 500.
  EXPECT_EQ(png.pixelColor(10, 10), QColor(255, 0, 0));
  EXPECT_EQ(png.pixelColor(990, 490), QColor(0, 0, 255));
  // Error output is joined in, so a missing tool or a broken file shows up in the failure text.
  const std::string tiff = RunCommand("tiffinfo '" + scratch.Path("snap.tif") + "' 2>&1");
  EXPECT_NE(tiff.find("Image Width: 1000 Image Length: 500"), std::string::npos) << tiff;
  // Cancelling the picker saves nothing.
  pick.clear();
  Button(CImPrintDlg::kSave)->click();
  // The path of the TIFF is still stored, so a cancelled picker leaves the setting alone too.
  EXPECT_EQ(QyGetProfileString(u"ImPrint", u"Path", u""), scratch.Wide("snap.tif"));
}

TEST_F(SnapshotDialog, PrintsOnePageThatPdfinfoReads) {
  Open();
  Button(CImPrintDlg::kPrint)->click();
  const std::string info = RunCommand("pdfinfo '" + scratch.Path("out.pdf") + "' 2>&1");
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;
  // The title is the image's own title with the suffix that DocumentName adds.
  EXPECT_NE(info.find("Title:           map view(Velunor)"), std::string::npos) << info;
  // The order counts: the first text appears before the work and the second after it succeeds.
  EXPECT_EQ(statuses, (std::vector<std::u16string>{u"印刷中...", u"印刷完了"}));
  // The page shows the image centred: red left of the middle, blue right,
  // white above and below (pdftoppm renders it).
  const std::string png = scratch.Path("page");
  // With -singlefile the tool adds only .png to the given name, without a page number.
  RunCommand("pdftoppm -r 30 -png -singlefile '" + scratch.Path("out.pdf") + "' '" + png + "'");
  const QImage page(QString::fromStdString(png + ".png"));
  ASSERT_FALSE(page.isNull());
  const int w = page.width(), h = page.height();
  // At 30 dpi the page is about 248 x 351 pixels and the image about 124 high, so it covers rows
  // 113 to 237. Half the height falls inside it, while an eighth (43) and seven eighths (307) fall
  // outside.
  EXPECT_TRUE(Near(page.pixelColor(w / 4, h / 2), QColor(255, 0, 0)));
  EXPECT_TRUE(Near(page.pixelColor(3 * w / 4, h / 2), QColor(0, 0, 255)));
  EXPECT_TRUE(Near(page.pixelColor(w / 2, h / 8), QColor(255, 255, 255)));
  EXPECT_TRUE(Near(page.pixelColor(w / 2, 7 * h / 8), QColor(255, 255, 255)));
}

// A4 and A3, upright and turned: one page each of the paper's size in
// points, the fitted image on it (pdftoppm renders the pages, which are
// kept with the screenshots when a folder is given).
TEST_F(SnapshotDialog, PrintsOnA4AndA3UprightAndTurned) {
  // Paper sizes are given upright even for turned pages. Only the expected points are swapped: 297
  // mm / 25.4 * 72 is 842, the height of an upright A4 and the width of a turned one.
  const struct {
    const char* name;
    double widthMm, heightMm;
    bool landscape;
    int widthPt, heightPt;
  } papers[] = {{"a4-portrait", 210, 297, false, 595, 842},
                {"a4-landscape", 210, 297, true, 842, 595},
                {"a3-portrait", 297, 420, false, 842, 1191},
                {"a3-landscape", 297, 420, true, 1191, 842}};
  for (const auto& paper : papers) {
    SCOPED_TRACE(paper.name);
    const std::string pdf = scratch.Path(std::string(paper.name) + ".pdf");
    // A dialog of its own for each paper, without services, so printing also has to work when
    // nobody listens for the status.
    CImPrintDlg printing;
    PlatPrinterPage page;
    // At 72 dpi one printer dot is one point, which keeps the pages small.
    page.dpi = 72;
    page.paperWidthMm = paper.widthMm;
    page.paperHeightMm = paper.heightMm;
    page.landscape = paper.landscape;
    page.outputPath = pdf;
    printing.SetPrinter(page);
    printing.SetImage(image.get());
    ASSERT_TRUE(printing.Create(CImPrintDlg::kTemplateId));
    // The handler is called directly because its result is wanted, which a click would not give.
    ASSERT_TRUE(printing.OnPrint());
    printing.DestroyWindow();
    const std::string info = RunCommand("pdfinfo '" + pdf + "' 2>&1");
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    double width = 0, height = 0;
    const size_t at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos) << info;
    // The size is read as numbers, since the text may carry fractions or a paper name after it.
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height), 2) << info;
    EXPECT_NEAR(width, paper.widthPt, 1.0);
    EXPECT_NEAR(height, paper.heightPt, 1.0);
    const char* shots = std::getenv("VELUNOR_SCREENSHOT_DIR");
    const std::string png = shots ? std::string(shots) + "/snapshot-" + paper.name : scratch.Path(paper.name);
    if (shots) QDir().mkpath(shots);
    RunCommand("pdftoppm -r 20 -png -singlefile '" + pdf + "' '" + png + "'");
    const QImage picture(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(picture.isNull());
    // Shows that the page is really turned and not just labelled with swapped sizes.
    EXPECT_EQ(picture.width() > picture.height(), paper.landscape);
    // The 2:1 picture fitted: red left of the middle, blue right of it.
    EXPECT_TRUE(Near(picture.pixelColor(picture.width() / 2 - 5, picture.height() / 2), QColor(255, 0, 0)));
    EXPECT_TRUE(Near(picture.pixelColor(picture.width() / 2 + 5, picture.height() / 2), QColor(0, 0, 255)));
  }
}

// The page comes out alike through the GDI+ layer and, when it may not
// print (or draws no images), as a stretched bitmap.
TEST_F(SnapshotDialog, PrintsTheSamePageThroughEitherDrawingPath) {
  QyGdiLib* gdi = QyGdiLib::Instance();
  ASSERT_NE(gdi->Startup(), 0);
  // The library object is shared by the whole process, so its switches are saved here and put back
  // at the end.
  const int noPrint = gdi->NoPrint, imageDraw = gdi->ImageDraw;
  // The first pair lets GDI+ draw the page. The second forbids printing through it and the third
  // forbids images, and either one alone must lead to the bitmap path.
  for (const auto& [no, draw] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{0, 0}}) {
    gdi->NoPrint = no;
    gdi->ImageDraw = draw;
    Open();
    Button(CImPrintDlg::kPrint)->click();
    dialog->DestroyWindow();
    dialog.reset();
    const std::string png = scratch.Path("page");
    RunCommand("pdftoppm -r 30 -png -singlefile '" + scratch.Path("out.pdf") + "' '" + png + "'");
    const QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull()) << no << draw;
    const int w = page.width(), h = page.height();
    EXPECT_TRUE(Near(page.pixelColor(w / 4, h / 2), QColor(255, 0, 0))) << no << draw;
    EXPECT_TRUE(Near(page.pixelColor(3 * w / 4, h / 2), QColor(0, 0, 255))) << no << draw;
    EXPECT_TRUE(Near(page.pixelColor(w / 2, h / 8), QColor(255, 255, 255))) << no << draw;
    // Without this a round that wrote nothing would pass on the document of the round before.
    std::filesystem::remove(scratch.Path("out.pdf"));
  }
  gdi->NoPrint = noPrint;
  gdi->ImageDraw = imageDraw;
  // Balances the Startup at the top of the test.
  gdi->Shutdown();
}

TEST_F(SnapshotDialog, PrinterSetupChoosesTheFileThePaperAndTheOrientation) {
  Open();
  const std::u16string startText = dialog->GetDlgItemText(CImPrintDlg::kPrinterText);
  EXPECT_EQ(startText, std::u16string(kQyPdfPrinterName) + u" (" + scratch.Wide("out.pdf") + u")  100 DPI");
  EXPECT_LT(dialog->HorzRes(), dialog->VertRes());
  bool seen = false;
  QString shownPrinter, shownFile;
  // The script is armed before the click, because the form opens, is filled in and closes again
  // while click() runs.
  print_test::OnNextSetupForm(
      [&](plat::PrintSetupForm& form) {
        // The form's first state is copied out to be compared later, as the form may be gone by
        // then.
        shownPrinter = print_test::Combo(&form, plat::PrintSetupForm::kPrinterCombo)->currentText();
        shownFile = plat::GetWindowText(print_test::Item(&form, plat::PrintSetupForm::kOutputEdit));
        // The browse button asks through the same picker hook, so pick has to be set before it is
        // clicked.
        pick = scratch.Wide("chosen.pdf");
        print_test::FormButton(&form, plat::PrintSetupForm::kBrowse)->click();
        EXPECT_TRUE(print_test::ChooseEntry(&form, plat::PrintSetupForm::kPaperCombo, "A5"));
        print_test::FormButton(&form, plat::PrintSetupForm::kLandscape)->click();
      },
      plat::IDOK, &seen);
  Button(CImPrintDlg::kPrinterSetup)->click();
  // If the form never opened, the checks below would only compare the old page, so the test stops
  // here.
  ASSERT_TRUE(seen);
  EXPECT_EQ(shownPrinter, QString::fromStdU16String(kQyPdfPrinterName));
  EXPECT_EQ(shownFile, QString::fromStdString(scratch.Path("out.pdf")));

  // The printer and area fields show the new page: A5 turned, 210 x 148 mm.
  EXPECT_EQ(dialog->Printer().outputPath, scratch.Path("chosen.pdf"));
  EXPECT_TRUE(dialog->Printer().landscape);
  EXPECT_EQ(dialog->GetDlgItemText(CImPrintDlg::kPrinterText),
            std::u16string(kQyPdfPrinterName) + u" (" + scratch.Wide("chosen.pdf") + u")  100 DPI");
  // A5 is 148 x 210 mm upright. Turned, it is 210 / 25.4 * 100 = 827 dots across and 583 down.
  EXPECT_NEAR(dialog->HorzRes(), 210 / 25.4 * 100, 1);
  EXPECT_NEAR(dialog->VertRes(), 148 / 25.4 * 100, 1);
  EXPECT_EQ(dialog->GetDlgItemText(CImPrintDlg::kAreaText),
            PrintableAreaText(dialog->HorzRes(), dialog->VertRes(), 100));
  // The fitted size follows the new page: the 2:1 image takes its width.
  EXPECT_EQ(dialog->PrintWidth(), dialog->HorzRes());

  Button(CImPrintDlg::kPrint)->click();
  const std::string info = RunCommand("pdfinfo '" + scratch.Path("chosen.pdf") + "' 2>&1");
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  double width = 0, height = 0;
  const size_t at = info.find("Page size:");
  ASSERT_NE(at, std::string::npos) << info;
  ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height), 2) << info;
  // One dot at 100 dpi is 0.72 points, so the limit of 1.5 allows for about two dots of rounding.
  EXPECT_NEAR(width, 210 / 25.4 * 72, 1.5);
  EXPECT_NEAR(height, 148 / 25.4 * 72, 1.5);
  // Printing goes to the newly chosen file alone. Nothing may be written to the first one.
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("out.pdf")));
}

TEST_F(SnapshotDialog, CancellingThePrinterSetupChangesNothing) {
  Open();
  // The texts and the width are taken before the form opens, to compare with afterwards.
  const std::u16string printerText = dialog->GetDlgItemText(CImPrintDlg::kPrinterText);
  const std::u16string areaText = dialog->GetDlgItemText(CImPrintDlg::kAreaText);
  const int horz = dialog->HorzRes();
  bool seen = false;
  print_test::OnNextSetupForm(
      [&](plat::PrintSetupForm& form) {
        // Paper, orientation and file are all changed in the form before it is cancelled, so a
        // value applied too early would show.
        EXPECT_TRUE(print_test::ChooseEntry(&form, plat::PrintSetupForm::kPaperCombo, "A3"));
        print_test::FormButton(&form, plat::PrintSetupForm::kLandscape)->click();
        plat::SetWindowText(print_test::Item(&form, plat::PrintSetupForm::kOutputEdit),
                            QString::fromStdString(scratch.Path("other.pdf")));
      },
      plat::IDCANCEL, &seen);
  Button(CImPrintDlg::kPrinterSetup)->click();
  ASSERT_TRUE(seen);
  EXPECT_EQ(dialog->Printer().outputPath, scratch.Path("out.pdf"));
  EXPECT_FALSE(dialog->Printer().landscape);
  // 210 is the A4 width the page started with. An applied A3 would give 297.
  EXPECT_DOUBLE_EQ(dialog->Printer().paperWidthMm, 210);
  EXPECT_EQ(dialog->GetDlgItemText(CImPrintDlg::kPrinterText), printerText);
  EXPECT_EQ(dialog->GetDlgItemText(CImPrintDlg::kAreaText), areaText);
  EXPECT_EQ(dialog->HorzRes(), horz);
}

TEST_F(SnapshotDialog, WithoutAPrinterNothingPrints) {
  dialog = std::make_unique<CImPrintDlg>();
  PlatPrinterPage unusable;
  // A resolution of 0 marks the printer as unusable: its text stays empty, its width is 0 and
  // OnPrint refuses.
  unusable.dpi = 0;
  dialog->SetPrinter(unusable);
  dialog->SetImage(image.get());
  ASSERT_TRUE(dialog->Create(CImPrintDlg::kTemplateId));
  EXPECT_EQ(dialog->GetDlgItemText(CImPrintDlg::kPrinterText), u"");
  EXPECT_EQ(dialog->HorzRes(), 0);
  EXPECT_FALSE(dialog->OnPrint());
}

// A document that cannot be written is not reported as printed.
TEST_F(SnapshotDialog, APrintThatFailsDoesNotSayPrinted) {
  // Built by hand because Open always prints to a file that can be written.
  dialog = std::make_unique<CImPrintDlg>();
  PlatPrinterPage page;
  page.dpi = 100;
  page.outputPath = scratch.Path("no such folder/out.pdf");
  dialog->SetPrinter(page);
  dialog->SetImage(image.get());
  dialog->SetServices(services);
  ASSERT_TRUE(dialog->Create(CImPrintDlg::kTemplateId));
  EXPECT_FALSE(dialog->OnPrint());
  // The failed print ends with an empty text, which clears the message about printing in progress.
  EXPECT_EQ(statuses, (std::vector<std::u16string>{u"印刷中...", u""}));
}

// The side banner, the kit buttons (the close button with its picture, the
// action buttons in the interface font at 1.5 times) and the calculator
// edits of the sizes.
TEST_F(SnapshotDialog, TheBannerKitButtonsAndCalculatorEdits) {
  // Magenta stands for the transparent colour, and the dark red diagonal is the part that must
  // remain visible.
  QImage cancel(16, 16, QImage::Format_RGB32);
  cancel.fill(QColor(255, 0, 255));
  for (int i = 0; i < 16; ++i) cancel.setPixel(i, i, qRgb(200, 0, 0));
  ASSERT_TRUE(cancel.save(QString::fromStdString(scratch.Path("cancel.png"))));
  QFont big("DejaVu Sans");
  big.setPointSizeF(15);
  // The base size is 10 points, so a font of 15 points proves that the dialog asked for a scale of
  // 1.5.
  services.uiFont = [&big](double scale) {
    QFont font = big;
    font.setPointSizeF(10 * scale);
    return font;
  };
  // The dialog asks for its pictures by name, and each name is looked for in the scratch folder,
  // where cancel.png was just saved.
  services.findImage = [this](const std::u16string& name) { return scratch.Wide(plat::ToUtf8(name)); };
  Open();
  // The banner has no control id and is found by its object name.
  auto* banner = dialog->findChild<QWidget*>("ImPrintBanner");
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->geometry().left(), 0);
  EXPECT_EQ(banner->height(), dialog->height());
  const QRect group = dialog->GetDlgItem(CImPrintDlg::kPrinterText)->geometry();
  // The controls have to start to the right of the banner, not underneath it.
  EXPECT_GE(group.left(), banner->geometry().right());
  for (int id : {int(plat::IDCANCEL), int(CImPrintDlg::kPrinterSetup), int(CImPrintDlg::kPrint),
                 int(CImPrintDlg::kSave), int(CImPrintDlg::kCopy)}) {
    auto* button = dynamic_cast<CBCGPButtonEx*>(dialog->GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    // The printer setup button is a kit button too but keeps the normal font, unlike the four
    // action buttons.
    if (id == CImPrintDlg::kPrinterSetup) EXPECT_NE(button->font().pointSizeF(), 15) << id;
    else EXPECT_EQ(button->font().pointSizeF(), 15) << id;
  }
  // The close button's picture: magenta is transparent, the diagonal shows.
  const QIcon icon = Button(plat::IDCANCEL)->icon();
  ASSERT_FALSE(icon.isNull());
  const QImage shown = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  // The pixel at (5, 0) lies off the diagonal and was magenta, while (5, 5) lies on it.
  EXPECT_EQ(qAlpha(shown.pixel(5, 0)), 0);
  EXPECT_EQ(shown.pixelColor(5, 5), QColor(200, 0, 0));
  for (int id : {CImPrintDlg::kWidthEdit, CImPrintDlg::kHeightEdit})
    EXPECT_NE(dynamic_cast<QyCalcEdit*>(dialog->GetDlgItem(id)), nullptr) << id;
  // The buttons still run their handlers.
  Button(CImPrintDlg::kPrint)->click();
  EXPECT_TRUE(std::filesystem::exists(scratch.Path("out.pdf")));
}

TEST_F(SnapshotDialog, CopyPutsThePictureOnTheClipboard) {
  // Copies reach the desktop clipboard, where Qt can read them, only while this backend is in
  // place. The previous one is kept to be put back.
  auto previous = plat::SetClipboardBackend(plat::MakeDesktopClipboard());
  Open();
  Button(CImPrintDlg::kCopy)->click();
  const QImage copied = QApplication::clipboard()->image();
  ASSERT_EQ(copied.size(), QSize(1000, 500));
  EXPECT_EQ(copied.pixelColor(10, 10), QColor(255, 0, 0));
  // The copy is also read back through the image class's own paste, so both directions are
  // covered.
  OrvImage pasted;
  EXPECT_EQ(pasted.PasteFromClipboard(), 3);
  EXPECT_EQ(pasted.GetWidth(), 1000);
  plat::SetClipboardBackend(std::move(previous));
}

}  // namespace
