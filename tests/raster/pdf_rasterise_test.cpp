// The Ghostscript run of the PDF import: which program runs, page 1 of a
// longer PDF, a program that does not end in time (ended, collected, the
// import failed), the size limit of the registration read, and a page
// without a registration.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/qy_trace.h"

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <memory>

#include "foundation/qy_profile_values.h"
#include "raster/orv_picture_limits.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/pdf_rasterise.h"
#include "raster/pdf_registration.h"
#include "../support/scoped_profile_file.h"
#include "pdf_test_files.h"

namespace {

constexpr int kRasteriseDpi = 72;

class PdfRasterise : public ::testing::Test {
 protected:
  void SetUp() override { QyWriteProfileInt(kPdfImportSection, kPdfConvDpiKey, kRasteriseDpi); }
  ScopedProfileFile profile;
  const TestScratch& scratch = profile.scratch;

  std::string GeoPdf(const std::string& name, int width, int height) {
    return pdf_test::MakeGeoPdf(scratch, name, "EPSG:6677", -10000, 20000, -10000 + width * 10.0, 20000 - height * 10.0,
                                width, height);
  }
  std::string PlainPdf(const std::string& name, int width, int height) {
    return pdf_test::MakeGeoPdf(scratch, name, "", 0, 0, 0, 0, width, height, "GEO_ENCODING=NONE");
  }
};

TEST_F(PdfRasterise, GhostscriptCases) {
  struct Case {
    const char* name;
    std::function<std::string()> prepare;  // the PDF, with its settings made
    bool loads, placed;
    int width, height;
  } cases[] = {
      {"PdfConv naming gs",
       [&] {
         QyWriteProfileString(kPdfImportSection, kPdfConvKey, u"/usr/bin/gs");
         return GeoPdf("named.pdf", 50, 40);
       },
       true, true, 50, 40},
      {"gs found on the search path",
       [&] { return GeoPdf("searched.pdf", 50, 40); }, true, true, 50, 40},
      {"PdfConv naming a missing file: no conversion",
       [&] {
         QyWriteProfileString(kPdfImportSection, kPdfConvKey, scratch.Wide("no-such-gs").c_str());
         return GeoPdf("missing.pdf", 50, 40);
       },
       false, false, 0, 0},
      {"a two-page PDF gives page 1",
       [&] {
         const std::string first = GeoPdf("first.pdf", 50, 40), second = PlainPdf("second.pdf", 30, 70);
         const std::string both = scratch.Path("two.pdf");
         RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -o " + pdf_test::Quoted(both) + " " +
                    pdf_test::Quoted(first) + " " + pdf_test::Quoted(second));
         return both;
       },
       true, false, 50, 40},
      {"a file above PdfConvMaxMB: no georeference",
       [&] {
         const std::string pdf = GeoPdf("large.pdf", 50, 40);
         std::string bytes = TestScratch::ReadFile(pdf);
         bytes += "%" + std::string(1100000, 'x') + "\n";
         TestScratch::WriteBytes(pdf, bytes);
         QyWriteProfileInt(kPdfImportSection, kPdfConvMaxMbKey, 1);
         return pdf;
       },
       true, false, 50, 40},
      {"no /GPTS: no georeference", [&] { return PlainPdf("plain.pdf", 60, 30); }, true, false, 60, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QyWriteProfileString(kPdfImportSection, kPdfConvKey, nullptr);
    QyWriteProfileInt(kPdfImportSection, kPdfConvMaxMbKey, kPdfConvMaxMbDefault);
    const std::string pdf = c.prepare();
    EXPECT_EQ(PdfIsGhostscriptAvailable(), c.loads);
    OrvImage image;
    int status = 0;
    ASSERT_EQ(image.OpenFile(plat::FromUtf8(pdf), &status, nullptr), c.loads ? 1 : 0);
    if (!c.loads) continue;
    EXPECT_EQ(image.GetWidth(), c.width);
    EXPECT_EQ(image.GetHeight(), c.height);
    EXPECT_EQ(image.GetBlock().Type, c.placed ? kCoordDegrees : kCoordPaper);
    EXPECT_EQ(status & 0x1000, c.placed ? 0x1000 : 0);
    EXPECT_TRUE(image.GetPathName().empty());
    if (!c.placed) {
      // The paper sheet of the picture at its resolution.
      EXPECT_NEAR(image.GetBlock().PaperWidth, c.width * 25.4 / kRasteriseDpi, 1e-9);
    }
  }
}

// A program that never ends is ended at PdfConvWait and collected: the
// import fails and no process is left.
TEST_F(PdfRasterise, AConverterThatNeverEndsIsEndedAndTheImportFails) {
  const std::string pidFile = scratch.Path("stand-in.pid");
  const std::string program =
      scratch.Write("stand-in-gs", "#!/bin/sh\necho $$ > " + pdf_test::Quoted(pidFile) + "\nexec sleep 600\n");
  chmod(program.c_str(), 0700);
  QyWriteProfileString(kPdfImportSection, kPdfConvKey, plat::FromUtf8(program).c_str());
  QyWriteProfileInt(kPdfImportSection, kPdfConvWaitKey, 1);
  const std::string pdf = GeoPdf("waits.pdf", 20, 20);
  EXPECT_TRUE(PdfIsGhostscriptAvailable());
  std::unique_ptr<OrvImage> page(PdfRasterisePage(plat::FromUtf8(pdf), 0, 0));
  EXPECT_EQ(page, nullptr);
  const int pid = std::atoi(TestScratch::ReadFile(pidFile).c_str());
  ASSERT_GT(pid, 0);
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

// A PDF of one empty page of that many points, with more page keys.
std::string PagePdf(const TestScratch& scratch, const std::string& name, int width, int height,
                    const std::string& keys = "") {
  const std::string objects[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                                     std::to_string(height) + "] " + keys + ">>"};
  std::string pdf = "%PDF-1.4\n", xref = "xref\n0 4\n0000000000 65535 f \n";
  for (int i = 0; i < 3; ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
    xref += entry;
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t at = pdf.size();
  pdf += xref + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  return scratch.Write(name, pdf);
}

// Ghostscript behind a script that notes each run: "asked" for the page
// size question, "drew <bytes of the picture> <arguments>" for the drawing.
std::string NotingGhostscript(const TestScratch& scratch, const std::string& log) {
  const std::string program = scratch.Write(
      "noting-gs", "#!/bin/sh\nout=\nfor a in \"$@\"; do case \"$a\" in -sOutputFile=*) out=${a#-sOutputFile=};; esac; done\n"
                   "/usr/bin/gs \"$@\"; rc=$?\n"
                   "if [ -n \"$out\" ]; then echo \"drew $(stat -c %s \"$out\" 2>/dev/null || echo 0) $*\" >> " +
                       pdf_test::Quoted(log) + "; else echo asked >> " + pdf_test::Quoted(log) + "; fi\nexit $rc\n");
  chmod(program.c_str(), 0700);
  return program;
}

// Pages of any size are drawn within the pixel cap or not at all: the
// crafted page of 100000 points (its file kept as a fixture) is refused
// after the size question alone, without a picture written; a 6000-point
// page and a 1500-point page are drawn at the highest resolution whose
// picture keeps within the cap, on a fixed device of the page's size; a
// page that would need less than 72 dots per inch is refused; a turned
// page is drawn turned.
TEST_F(PdfRasterise, PagesAreDrawnWithinThePixelCapOrNotAtAll) {
  const std::string log = scratch.Path("gs.log");
  QyWriteProfileString(kPdfImportSection, kPdfConvKey, plat::FromUtf8(NotingGhostscript(scratch, log)).c_str());
  struct Case {
    const char* name;
    std::string pdf;
    int dpi;              // the setting PdfConvDPI
    int64_t megaPixels;   // the setting PictureMaxMegaPixels (0: the default)
    int width, height;    // 0: refused
    int drawnDpi;
  } cases[] = {
      {"the crafted 100000-point page", std::string(VELUNOR_TEST_DATA_DIR) + "/pdf_pages/page-100000pt.pdf", 300, 0,
       0, 0, 0},
      {"a 6000-point page at 300 dpi under a 40 MP cap", std::string(VELUNOR_TEST_DATA_DIR) + "/pdf_pages/page-6000pt.pdf",
       300, 40, 6250, 6250, 75},
      {"a 1500-point page at 300 dpi under a 4 MP cap", PagePdf(scratch, "p1500.pdf", 1500, 1500), 300, 4, 2000, 2000,
       96},
      {"a page within the cap keeps its resolution", PagePdf(scratch, "a4.pdf", 595, 842), 72, 0, 595, 842, 72},
      {"a page that would need 60 dpi", PagePdf(scratch, "p1500b.pdf", 1500, 1500), 300, 1, 0, 0, 0},
      {"a turned page", PagePdf(scratch, "turned.pdf", 200, 100, "/Rotate 90 "), 72, 0, 100, 200, 72},
      {"a page with a user unit", PagePdf(scratch, "unit.pdf", 100, 50, "/UserUnit 3 "), 72, 0, 300, 150, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(log.c_str());
    QyWriteProfileInt(kPdfImportSection, kPdfConvDpiKey, c.dpi);
    if (c.megaPixels > 0) QyWriteProfileInt(u"SystemEnvMgr", u"PictureMaxMegaPixels", static_cast<int>(c.megaPixels));
    else QyWriteProfileString(u"SystemEnvMgr", u"PictureMaxMegaPixels", nullptr);
    OrvImage image;
    int status = 0;
    const int opened = image.OpenFile(plat::FromUtf8(c.pdf), &status, nullptr);
    const std::string runs = TestScratch::ReadFile(log);
    EXPECT_EQ(runs.rfind("asked\n", 0), 0u) << runs;
    if (c.width == 0) {
      EXPECT_EQ(opened, 0);
      EXPECT_EQ(runs, "asked\n") << "a picture was drawn";
      continue;
    }
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(image.GetWidth(), c.width);
    EXPECT_EQ(image.GetHeight(), c.height);
    EXPECT_LE(static_cast<uint64_t>(image.GetWidth()) * image.GetHeight(), OrvPictureMaxPixels());
    EXPECT_EQ(image.GetResolutionDpi(), c.drawnDpi);
    // Drawn once, on a fixed device of the page's own size, and what it
    // wrote is the picture and no more.
    const size_t drew = runs.find("drew ");
    ASSERT_NE(drew, std::string::npos) << runs;
    const uint64_t written = std::strtoull(runs.c_str() + drew + 5, nullptr, 10);
    EXPECT_LE(written, OrvDibBytesFor(c.width, c.height, 24, 0) + 64);
    EXPECT_NE(runs.find("-dFIXEDMEDIA"), std::string::npos);
    EXPECT_NE(runs.find("-dPDFFitPage"), std::string::npos);
    EXPECT_NE(runs.find("-r" + std::to_string(c.drawnDpi) + " "), std::string::npos) << runs;
  }
}

// A page whose forms draw one another sixteen times, twelve deep, keeps
// Ghostscript computing: it is ended at its processor limit (a quarter of
// the wait, so well before the wait), the caller is told, and the same
// file is not given to Ghostscript again in this run; a copy of it under
// another name is tried afresh.
TEST_F(PdfRasterise, APageThatKeepsGhostscriptComputingIsEndedAndNotTriedAgain) {
  const std::string log = scratch.Path("gs.log");
  QyWriteProfileString(kPdfImportSection, kPdfConvKey, plat::FromUtf8(NotingGhostscript(scratch, log)).c_str());
  QyWriteProfileInt(kPdfImportSection, kPdfConvWaitKey, 60);
  EXPECT_EQ(PdfGhostscriptCpuSeconds(60), 15);
  EXPECT_EQ(PdfGhostscriptCpuSeconds(120), 30);
  EXPECT_EQ(PdfGhostscriptCpuSeconds(1), 1);
  const std::string pdf = scratch.Write(
      "nested.pdf", TestScratch::ReadFile(std::string(VELUNOR_TEST_DATA_DIR) + "/pdf_pages/nested-forms.pdf"));
  // A wait of 16 s: its processor limit of 4 s ends the run, with room on
  // a loaded machine for the quick page-count call before it.
  PdfRasteriseOutcome outcome = PdfRasteriseOutcome::kDrawn;
  std::unique_ptr<OrvImage> page(PdfRasterisePage(plat::FromUtf8(pdf), 0, 16, &outcome));
  EXPECT_EQ(page, nullptr);
  EXPECT_EQ(outcome, PdfRasteriseOutcome::kTimedOut);
  const std::string first = TestScratch::ReadFile(log);
  EXPECT_EQ(first.rfind("asked\ndrew ", 0), 0u) << first;
  // Again, through the image loader: nothing runs.
  page.reset(PdfRasterisePage(plat::FromUtf8(pdf), 0, 16, &outcome));
  EXPECT_EQ(outcome, PdfRasteriseOutcome::kSkipped);
  OrvImage image;
  int status = 0;
  EXPECT_EQ(image.OpenFile(plat::FromUtf8(pdf), &status, nullptr), 0);
  EXPECT_EQ(TestScratch::ReadFile(log), first);
  // Another file draws as before.
  page.reset(PdfRasterisePage(plat::FromUtf8(PagePdf(scratch, "small.pdf", 40, 30)), 0, 8, &outcome));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(outcome, PdfRasteriseOutcome::kDrawn);
}

// Texts of the document's information that hold a page line of their own
// (a title or author with line breaks) leave the page its own size.
// The trace shows the conversion's command line in brackets once it has
// started.
TEST_F(PdfRasterise, TheTraceShowsTheConversionCommandLine) {
  const std::string log = scratch.Path("trace.log");
  ASSERT_EQ(QyTraceOpen(plat::FromUtf8(log).c_str(), 0), 1);
  std::unique_ptr<OrvImage> page(PdfRasterisePage(plat::FromUtf8(GeoPdf("traced.pdf", 50, 40)), 0, 0, nullptr));
  QyTraceClose();
  ASSERT_NE(page, nullptr);
  const std::string text = TestScratch::ReadFile(log);
  const size_t at = text.find("[/");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_NE(text.find(" -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bmp16m -r72 ", at), std::string::npos) << text;
  EXPECT_NE(text.find("orvpdf.pdf]", at), std::string::npos) << text;
}

TEST_F(PdfRasterise, APageLineInTheTitleDoesNotSizeThePage) {
  struct Case {
    const char* name;
    std::string info;
  } const cases[] = {
      {"a title on a line of its own", "/Title (x\nPage 1 MediaBox: [0 0 10 10]\n)"},
      {"a title that is only the line", "/Title (\nPage 1 MediaBox: [0 0 10 10] Rotate = 90\n)"},
      {"a carriage return", "/Title (x\rPage 1 MediaBox: [0 0 10 10]\r)"},
      {"the author", "/Author (\nPage 1 UserUnit: 0.1 MediaBox: [0 0 200 100]\n)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string objects[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>", "<< " + c.info + " >>"};
    std::string bytes = "%PDF-1.4\n", xref = "xref\n0 5\n0000000000 65535 f \n";
    for (int i = 0; i < 4; ++i) {
      char entry[32];
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", bytes.size());
      xref += entry;
      bytes += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t at = bytes.size();
    bytes += xref + "trailer\n<< /Size 5 /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
    OrvImage image;
    int status = 0;
    ASSERT_EQ(image.OpenFile(plat::FromUtf8(scratch.Write("titled.pdf", bytes)), &status, nullptr), 1);
    EXPECT_EQ(image.GetWidth(), 200);
    EXPECT_EQ(image.GetHeight(), 100);
  }
}

TEST(PdfFitResolution, TheHighestResolutionWithinTheCap) {
  struct Case {
    double width, height;
    uint64_t maxPixels;
    int dpi;
    bool fits;
    int fitted;
  } const cases[] = {
      {595, 842, 256000000, 300, true, 300},     // A4 keeps 300 dpi
      {2384, 3370, 256000000, 300, true, 300},   // A0 at 300 dpi: 139 MP
      {2384, 3370, 256000000, 400, true, 400},   // and at 400: 248 MP
      {6000, 6000, 256000000, 300, true, 192},   // 16000 x 16000
      {100000, 100000, 256000000, 300, false, 300},
      {1e300, 1e300, 256000000, 300, false, 300},
      {0, 842, 256000000, 300, false, 300},
      {595, 842, 256000000, 0, false, 0},
  };
  for (const Case& c : cases) {
    int dpi = c.dpi;
    EXPECT_EQ(PdfFitResolution(c.width, c.height, c.maxPixels, &dpi), c.fits) << c.width;
    EXPECT_EQ(dpi, c.fitted) << c.width;
    if (c.fits) {
      EXPECT_LE(PdfPagePixels(c.width, dpi) * PdfPagePixels(c.height, dpi), c.maxPixels);
      if (dpi != c.dpi) EXPECT_GT(PdfPagePixels(c.width, dpi + 1) * PdfPagePixels(c.height, dpi + 1), c.maxPixels);
    }
  }
}

}  // namespace

