// Printer device contexts of the drawing stand-in: a printer page of a given
// paper size, resolution and unprintable margins, printed into a PDF file or
// sent to a printer of the print system (CUPS).
//
// The context draws like any surface context into a page bitmap that covers
// the printable area (HORZRES x VERTRES dots at LOGPIXELSX dots per inch, its
// origin at the printable corner, PHYSICALOFFSETX/Y dots from the paper's
// corner); EndPage puts the page on the paper of the document, EndDoc
// finishes the file. Every raster operation of the surface context therefore
// behaves on paper as on screen.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/plat_gdi.h"

// Device capabilities a printer context answers beyond those of plat_gdi.h.
inline constexpr int TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, PHYSICALWIDTH = 110,
                     PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113;
inline constexpr int DT_RASDISPLAY = 1, DT_RASPRINTER = 2;
inline constexpr int SP_ERROR = -1;

struct DOCINFOW {
  int cbSize;
  const char16_t* lpszDocName;
  const char16_t* lpszOutput;  // the file printed into; null: the page setup's file
  const char16_t* lpszDatatype;
  DWORD fwType;
};

// The paper of a printer context, in millimetres, the paper's size given
// upright; landscape turns it, the margins are those of the turned page.
struct PlatPrinterPage {
  double paperWidthMm = 210;
  double paperHeightMm = 297;
  bool landscape = false;
  int dpi = 300;
  double marginLeftMm = 0, marginTopMm = 0, marginRightMm = 0, marginBottomMm = 0;
  std::string outputPath;  // the PDF file (UTF-8)
  std::string printerName;  // a print-system printer (its queue name); empty: the PDF file
  std::string driverName;   // the print-system printer's make and model
};

// The print system's printers by queue name, and its default printer ("" when
// there is none).
std::vector<std::string> PlatPrinterNames();
std::string PlatDefaultPrinterName();
// The page of a print-system printer: its default paper, printable margins
// and resolution; false when there is no such printer.
bool PlatPrinterPageOf(const std::string& printerName, PlatPrinterPage& page);

// A paper a printer takes, upright, in millimetres.
struct PlatPaperSize {
  std::string name;
  double widthMm = 0, heightMm = 0;
};
// The papers of a print-system printer as it reports them; for "" (the PDF
// file) or a printer that reports none, the usual ISO, JIS and US sizes.
std::vector<PlatPaperSize> PlatPrinterPapers(const std::string& printerName);

// The names block of a printer (the DEVNAMES layout): four 16-bit words (the
// character offsets of the driver, device and port names, and a default word
// of 0) followed by the three names, each ending in a NUL, in UTF-16.
std::vector<uint8_t> PlatMakeDevNames(const std::u16string& driver, const std::u16string& device,
                                      const std::u16string& port);
// The names of such a block; false when an offset lies outside it or a name
// has no end within it.
bool PlatReadDevNames(const std::vector<uint8_t>& block, std::u16string* driver, std::u16string* device,
                      std::u16string* port);

// A printer context for that paper; null when the paper, margins or
// resolution are unusable. Deleted with DeleteDC (an unfinished document is
// abandoned and its file removed).
HDC PlatCreatePrinterDC(const PlatPrinterPage& page);

// The document and its pages. StartDocW answers a job number above 0, or
// SP_ERROR; the others answer above 0, or SP_ERROR when called out of turn
// (a page outside a document, a document ended twice) or on a context that is
// no printer.
int StartDocW(HDC dc, const DOCINFOW* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
