// Printer records chosen among the print system's printers and written back.
#include "print/gui/printer_record_choice.h"

#include <cmath>

#include "core/orv_le.h"
#include "platform/plat_utf8.h"
#include "print/printer_info.h"
#include "ui/gui/qy_print_dialog.h"

namespace {

struct PaperCode {
  int code;
  double width, height;
};
constexpr PaperCode kPapers[] = {{1, 215.9, 279.4}, {5, 215.9, 355.6}, {8, 297, 420}, {9, 210, 297},
                                 {11, 148, 210},    {12, 257, 364},    {13, 182, 257}};

std::u16string WideText(const uint8_t* at, size_t units) {
  std::u16string text;
  for (size_t i = 0; i < units; ++i) {
    const char16_t c = orv_le::GetU16(at + 2 * i);
    if (c == 0) break;
    text += c;
  }
  return text;
}

// The page the record's mode asks for, over the printer's own.
void ApplyModeToPage(const std::vector<uint8_t>& mode, PlatPrinterPage* page) {
  using namespace devmode;
  if (mode.size() < static_cast<size_t>(kWideSize)) return;
  const uint32_t fields = orv_le::GetU32(mode.data() + kWideFieldsAt);
  const int paper = orv_le::GetU16(mode.data() + kWidePaperSizeAt);
  if ((fields & kFieldPaperSize) != 0)
    for (const PaperCode& known : kPapers)
      if (known.code == paper) page->paperWidthMm = known.width, page->paperHeightMm = known.height;
  const int length = static_cast<int16_t>(orv_le::GetU16(mode.data() + kWidePaperLengthAt));
  const int width = static_cast<int16_t>(orv_le::GetU16(mode.data() + kWidePaperWidthAt));
  if ((fields & kFieldPaperLength) != 0 && (fields & kFieldPaperWidth) != 0 && length > 0 && width > 0)
    page->paperWidthMm = width / 10.0, page->paperHeightMm = length / 10.0;
  if ((fields & kFieldOrientation) != 0)
    page->landscape = orv_le::GetU16(mode.data() + kWideOrientationAt) == kLandscape;
}

}  // namespace

int PaperCodeOfSize(double widthMm, double heightMm) {
  for (const PaperCode& known : kPapers)
    if (std::fabs(known.width - widthMm) < 1 && std::fabs(known.height - heightMm) < 1) return known.code;
  return 0;
}

bool ChoosePrinterOfRecord(const PrinterInfo& printer, PrinterRecordChoice* choice) {
  std::u16string device;
  if (!PlatReadDevNames(printer.DevNames, nullptr, &device, nullptr) || device.empty())
    if (printer.DevMode.size() >= static_cast<size_t>(devmode::kWideSize)) device = WideText(printer.DevMode.data(), 32);
  choice->wanted = device;
  choice->fellBack = false;
  if (!device.empty() && QyMakePrinterBlocks(device, &choice->devNames, &choice->page)) {
    // The PDF file keeps the file the record names.
    std::u16string port;
    if (device == kQyPdfPrinterName && PlatReadDevNames(printer.DevNames, nullptr, nullptr, &port) && !port.empty()) {
      choice->devNames = printer.DevNames;
      choice->page.outputPath = plat::ToUtf8(port);
    }
    ApplyModeToPage(printer.DevMode, &choice->page);
    return true;
  }
  choice->fellBack = !device.empty();
  return QyGetDefaultPrinter(&choice->devNames, &choice->page);
}

void StorePrinterInRecord(PrinterInfo* printer, const std::vector<uint8_t>& devNames, const PlatPrinterPage& page) {
  using namespace devmode;
  std::u16string device;
  PlatReadDevNames(devNames, nullptr, &device, nullptr);
  std::vector<uint8_t> mode(kWideSize, 0);
  orv_le::PutUtf16(mode.data(), device.data(), std::min<size_t>(device.size(), 31));
  orv_le::PutU16(mode.data() + 64, 0x401);
  orv_le::PutU16(mode.data() + kWideSizeAt, kWideSize);
  const int code = PaperCodeOfSize(page.paperWidthMm, page.paperHeightMm);
  uint32_t fields = kFieldOrientation | kFieldPaperLength | kFieldPaperWidth | kFieldCopies;
  if (code != 0) fields |= kFieldPaperSize;
  orv_le::PutU32(mode.data() + kWideFieldsAt, fields);
  orv_le::PutU16(mode.data() + kWideOrientationAt, page.landscape ? kLandscape : kPortrait);
  orv_le::PutU16(mode.data() + kWidePaperSizeAt, static_cast<uint16_t>(code));
  orv_le::PutU16(mode.data() + kWidePaperLengthAt, static_cast<uint16_t>(std::lround(page.paperHeightMm * 10)));
  orv_le::PutU16(mode.data() + kWidePaperWidthAt, static_cast<uint16_t>(std::lround(page.paperWidthMm * 10)));
  orv_le::PutU16(mode.data() + kWideCopiesAt, 1);
  printer->DevMode = std::move(mode);
  printer->DevNames = devNames;
  printer->dx = page.landscape ? page.paperHeightMm : page.paperWidthMm;
  printer->dy = page.landscape ? page.paperWidthMm : page.paperHeightMm;
  printer->Type = PrinterInfo::kTypeDevice;
}
