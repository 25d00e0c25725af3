// A print setting's printer record and the printers of this system: the
// device name of the record's names block (or its mode's dmDeviceName)
// chooses the print-system queue of that name, or the program's PDF file;
// the mode's paper size code, paper width and length and orientation choose
// the page. Without such a printer the default printer is used and the
// choice says so. Choosing a printer writes these fields back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/plat_gdi_print.h"

class PrinterInfo;

struct PrinterRecordChoice {
  std::vector<uint8_t> devNames;
  PlatPrinterPage page;
  std::u16string wanted;  // the device the record names ("" for none)
  bool fellBack = false;  // the record's printer is missing: the default printer
};

// False when the record names no printer and there is no default one either.
bool ChoosePrinterOfRecord(const PrinterInfo& printer, PrinterRecordChoice* choice);
// Writes the chosen printer into the record: its names block, a wide mode
// with the device and form names, orientation, paper code and size, its
// paper size in millimetres and the device type.
void StorePrinterInRecord(PrinterInfo* printer, const std::vector<uint8_t>& devNames, const PlatPrinterPage& page);
// The DEVMODE paper code of a paper in millimetres (upright), 0 for none.
int PaperCodeOfSize(double widthMm, double heightMm);
