// The Ghostscript run of the PDF import: which program runs, page 1 of a
// longer PDF, a program that does not end in time (ended, collected, the
// import failed), the size limit of the registration read, and a page
// without a registration.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <memory>

#include "foundation/qy_profile_values.h"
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

}  // namespace
