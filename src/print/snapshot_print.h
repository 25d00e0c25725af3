// The arithmetic of the snapshot print and save dialog: millimetres and
// printer pixels, the printer and printable-area texts, fitting the image to
// the page, the linked sizes, the image's place on the page, the document
// name, and the dialog's stored inputs (section "ImPrint").
#pragma once
#include <string>

namespace snapshot_print {

// (int)(mm x dpi / 25.4 + 0.5) and pixels / dpi x 25.4.
int PixelsFromMm(double mm, double dpi);
double MmFromPixels(int pixels, double dpi);
// A size rounded to 0.1 mm, half away from zero.
double RoundToTenth(double mm);
// A number with at most one decimal ("180", "203.2").
std::u16string FormatOneDecimal(double value);

// "%s (%s)  %d DPI" of device, driver and resolution.
std::u16string PrinterText(const std::u16string& device, const std::u16string& driver, int dpi);
// "横 %s  縦 %s   mm" of the printable area, each side rounded down to 0.1 mm.
std::u16string PrintableAreaText(int horzRes, int vertRes, double dpi);

struct PixelSize {
  int width = 0, height = 0;
  bool operator==(const PixelSize&) const = default;
};
// The image of w x h scaled to fill the printable area by its limiting side.
PixelSize FitToPage(int imageWidth, int imageHeight, int horzRes, int vertRes);
// The top-left corner of a print of that size centred on the printable area
// (negative when it runs over the edges).
PixelSize PagePlacement(int horzRes, int vertRes, int printWidth, int printHeight);

// "%s(Velunor)" of the image's title, cut to its first 31 characters.
std::u16string DocumentName(const std::u16string& title);

// The stored inputs of the dialog.
struct ImPrintSettings {
  double sizeXMm = 180.0;  // "fSizeX"
  double sizeYMm = 180.0;  // "fSizeY"
  int link = 1;            // "XY": keep the aspect ratio while typing
  int mode = 1;            // "iMode": 0 the typed size, 1 fit to the page
  std::u16string path;     // "Path": the last file saved to
  static ImPrintSettings Load();
  // Writes the sizes, the link flag and the mode (not the path).
  void StoreInputs() const;
  void StorePath() const;
};

}  // namespace snapshot_print
