// Printer contexts: device capabilities of the paper, and pages printed into
// PDF files checked with poppler's pdfinfo and pdftoppm.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/plat_gdi.h"
#include "platform/plat_gdi_print.h"
#include "../support/test_scratch.h"

namespace {

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  return out;
}

// The value after "Name:" in pdfinfo's report.
std::string InfoField(const std::string& info, const std::string& name) {
  const std::size_t at = info.find(name + ":");
  if (at == std::string::npos) return {};
  const std::size_t start = info.find_first_not_of(' ', at + name.size() + 1);
  return info.substr(start, info.find('\n', start) - start);
}

// A binary PPM (P6, 8 bits) read back.
struct Raster {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  bool Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> w >> h >> maxval;
    in.get();
    if (magic != "P6" || maxval != 255 || w <= 0 || h <= 0) return false;
    rgb.resize(std::size_t(w) * h * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    return bool(in);
  }
  // True when the pixel is within `tolerance` of the colour in every channel.
  bool Near(int x, int y, COLORREF c, int tolerance) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const unsigned char* p = &rgb[(std::size_t(y) * w + x) * 3];
    return std::abs(p[0] - GetRValue(c)) <= tolerance && std::abs(p[1] - GetGValue(c)) <= tolerance &&
           std::abs(p[2] - GetBValue(c)) <= tolerance;
  }
};

PlatPrinterPage SmallPaper(const std::string& file) {
  PlatPrinterPage page;
  page.paperWidthMm = 100;
  page.paperHeightMm = 80;
  page.dpi = 100;
  page.marginLeftMm = 5;
  page.marginTopMm = 8;
  page.marginRightMm = 4;
  page.marginBottomMm = 6;
  page.outputPath = file;
  return page;
}

int Dots(double mm, int dpi) { return static_cast<int>(std::lround(mm * dpi / 25.4)); }

TEST(PrinterDc, AnswersThePaperInDotsAndMillimetres) {
  TestScratch scratch;
  HDC dc = PlatCreatePrinterDC(SmallPaper(scratch.Path("caps.pdf")));
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 100);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 100);
  EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALWIDTH), Dots(100, 100), 1);
  EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALHEIGHT), Dots(80, 100), 1);
  EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALOFFSETX), Dots(5, 100), 1);
  EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALOFFSETY), Dots(8, 100), 1);
  EXPECT_NEAR(GetDeviceCaps(dc, HORZRES), Dots(91, 100), 1);
  EXPECT_NEAR(GetDeviceCaps(dc, VERTRES), Dots(66, 100), 1);
  EXPECT_NEAR(GetDeviceCaps(dc, HORZSIZE), 91, 1);
  EXPECT_NEAR(GetDeviceCaps(dc, VERTSIZE), 66, 1);
  DeleteDC(dc);
  // A surface context is no printer.
  HDC surface = PlatCreateSurfaceDC(10, 10, 96);
  EXPECT_EQ(GetDeviceCaps(surface, PHYSICALWIDTH), 0);
  EXPECT_EQ(StartPage(surface), SP_ERROR);
  DeleteDC(surface);
  // Unusable paper.
  PlatPrinterPage bad = SmallPaper(scratch.Path("bad.pdf"));
  bad.marginLeftMm = 60;
  bad.marginRightMm = 50;
  EXPECT_EQ(PlatCreatePrinterDC(bad), nullptr);
  bad = SmallPaper(scratch.Path("bad.pdf"));
  bad.dpi = 0;
  EXPECT_EQ(PlatCreatePrinterDC(bad), nullptr);
}

// A page with a filled rectangle and a thick line, rasterised by pdftoppm at
// the printer's resolution: both appear where they were drawn, shifted by the
// physical offsets of the printable area.
TEST(PrinterDc, PrintsAPageIntoAPdfFile) {
  TestScratch scratch;
  const std::string file = scratch.Path("page.pdf");
  HDC dc = PlatCreatePrinterDC(SmallPaper(file));
  ASSERT_NE(dc, nullptr);
  const int ox = GetDeviceCaps(dc, PHYSICALOFFSETX), oy = GetDeviceCaps(dc, PHYSICALOFFSETY);
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document yet
  const std::u16string title = u"地図 page";
  DOCINFOW info{sizeof(DOCINFOW), title.c_str(), nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  const RECT box{40, 30, 140, 90};
  FillRect(dc, &box, blue);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, 20, 150, nullptr);
  LineTo(dc, 300, 150);
  SelectObject(dc, old);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  DeleteDC(dc);
  DeleteObject(pen);
  DeleteObject(blue);

  const std::string pdfInfo = Shell("pdfinfo '" + file + "' 2>&1");
  EXPECT_EQ(InfoField(pdfInfo, "Pages"), "1") << pdfInfo;
  double wPt = 0, hPt = 0;
  const std::string size = InfoField(pdfInfo, "Page size");
  std::sscanf(size.c_str(), "%lf x %lf", &wPt, &hPt);
  EXPECT_NEAR(wPt, 100 / 25.4 * 72, 0.5) << size;
  EXPECT_NEAR(hPt, 80 / 25.4 * 72, 0.5) << size;

  Shell("pdftoppm -r 100 -singlefile '" + file + "' '" + scratch.Path("page") + "' 2>&1");
  Raster page;
  ASSERT_TRUE(page.Load(scratch.Path("page.ppm")));
  EXPECT_NEAR(page.w, Dots(100, 100), 1);
  EXPECT_NEAR(page.h, Dots(80, 100), 1);
  const COLORREF white = RGB(255, 255, 255), b = RGB(0, 0, 255), black = 0;
  struct Probe {
    int x, y;
    COLORREF colour;
  };
  const Probe probes[] = {
      {90, 60, b},      {42, 32, b},      {137, 87, b},     // inside the rectangle
      {37, 60, white},  {143, 60, white}, {90, 27, white}, {90, 93, white},  // beside it
      {160, 150, black}, {25, 150, black}, {295, 150, black},  // the line
      {160, 146, white}, {160, 154, white}, {15, 150, white}, {305, 150, white},
      {-ox + 2, -oy + 2, white},  // the unprintable margin
  };
  for (const Probe& p : probes)
    EXPECT_TRUE(page.Near(p.x + ox, p.y + oy, p.colour, 8)) << p.x << "," << p.y;
}

TEST(PrinterDc, PagesAbortsAndUnfinishedDocuments) {
  TestScratch scratch;
  const std::string file = scratch.Path("two.pdf");
  HDC dc = PlatCreatePrinterDC(SmallPaper(file));
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartDocW(dc, nullptr), 0);
  for (int i = 0; i < 2; ++i) {
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(StartPage(dc), SP_ERROR);  // a page is open
    ASSERT_GT(EndPage(dc), 0);
  }
  EXPECT_EQ(EndPage(dc), SP_ERROR);  // no page open
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_EQ(InfoField(Shell("pdfinfo '" + file + "' 2>&1"), "Pages"), "2");

  // A second document on the same context goes to the file DOCINFOW names.
  const std::u16string other = scratch.Wide("other.pdf");
  DOCINFOW info{sizeof(DOCINFOW), nullptr, other.c_str(), nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  StartPage(dc);
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("other.pdf")));
  EXPECT_EQ(EndDoc(dc), SP_ERROR);

  // Deleting the context with a document open keeps nothing of it.
  const std::u16string third = scratch.Wide("third.pdf");
  info.lpszOutput = third.c_str();
  ASSERT_GT(StartDocW(dc, &info), 0);
  StartPage(dc);
  EndPage(dc);
  DeleteDC(dc);
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("third.pdf")));
  EXPECT_TRUE(std::filesystem::exists(file));
}

// A turned page: the paper's sides swap and the PDF's page is landscape.
TEST(PrinterDc, LandscapeTurnsThePaper) {
  TestScratch scratch;
  PlatPrinterPage page = SmallPaper(scratch.Path("turned.pdf"));
  page.landscape = true;
  HDC dc = PlatCreatePrinterDC(page);
  ASSERT_NE(dc, nullptr);
  EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALWIDTH), Dots(80, 100), 1);
  EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALHEIGHT), Dots(100, 100), 1);
  // Each margin is rounded to whole dots on its own.
  EXPECT_NEAR(GetDeviceCaps(dc, HORZRES), Dots(80 - 9, 100), 2);
  EXPECT_NEAR(GetDeviceCaps(dc, VERTRES), Dots(100 - 14, 100), 2);
  ASSERT_GT(StartDocW(dc, nullptr), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  double width = 0, height = 0;
  const std::string size = InfoField(Shell("pdfinfo '" + scratch.Path("turned.pdf") + "' 2>&1"), "Page size");
  ASSERT_EQ(std::sscanf(size.c_str(), "%lf x %lf", &width, &height), 2) << size;
  EXPECT_NEAR(width, 80 / 25.4 * 72, 1);
  EXPECT_NEAR(height, 100 / 25.4 * 72, 1);
}

// The names block: four words of offsets counted in characters (the driver
// at 4) and a default word of 0, then the three names with their NULs.
TEST(PrinterNames, TheNamesBlockLayout) {
  const std::vector<uint8_t> block = PlatMakeDevNames(u"drv", u"Office_Laser", u"lp");
  ASSERT_EQ(block.size(), 2u * (3 + 12 + 2 + 3) + 8);
  const auto word = [&](size_t i) { return block[2 * i] | block[2 * i + 1] << 8; };
  EXPECT_EQ(word(0), 4);
  EXPECT_EQ(word(1), 4 + 3 + 1);
  EXPECT_EQ(word(2), 4 + 3 + 1 + 12 + 1);
  EXPECT_EQ(word(3), 0);
  EXPECT_EQ(word(4), u'd');
  EXPECT_EQ(word(7), 0);
  EXPECT_EQ(word(8), u'O');
  std::u16string driver, device, port;
  ASSERT_TRUE(PlatReadDevNames(block, &driver, &device, &port));
  EXPECT_EQ(driver, u"drv");
  EXPECT_EQ(device, u"Office_Laser");
  EXPECT_EQ(port, u"lp");
  // Non-ASCII names keep their UTF-16 units.
  ASSERT_TRUE(PlatReadDevNames(PlatMakeDevNames(u"", u"事務所プリンター", u""), &driver, &device, &port));
  EXPECT_EQ(device, u"事務所プリンター");
  EXPECT_EQ(driver, u"");

  // Blocks that cannot be read: too short, an offset outside, a name
  // without its end.
  EXPECT_FALSE(PlatReadDevNames({}, &driver, &device, &port));
  std::vector<uint8_t> outside = block;
  outside[2] = 200;
  EXPECT_FALSE(PlatReadDevNames(outside, &driver, &device, &port));
  std::vector<uint8_t> unended = block;
  unended.resize(unended.size() - 2);
  EXPECT_FALSE(PlatReadDevNames(unended, &driver, &device, &port));
}

}  // namespace
