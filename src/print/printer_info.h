// PrinterInfo: the printer of a map print record. Either the program's own
// bitmap printer (type 2, with its resolution and page) or a printer chosen
// by its printer mode (a wide Windows DEVMODE with the driver's private
// bytes) and its printer names (a wide DEVNAMES), both kept byte for byte so
// that settings made on Windows survive a round trip; besides a paper size,
// a default flag and a form name. Its block form is its XML element as a
// small UTF-8 document.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/orv_block_data.h"

class COXParserObject;
class QyXmlWrite;

// The wide and narrow DEVMODE layouts: sizes and the fields read here.
namespace devmode {
inline constexpr int kWideSize = 220;
inline constexpr int kNarrowSize = 156;
inline constexpr int kWideSizeAt = 68, kWideExtraAt = 70, kWideFieldsAt = 72;
inline constexpr int kWideOrientationAt = 76, kWidePaperSizeAt = 78, kWidePaperLengthAt = 80,
                     kWidePaperWidthAt = 82, kWideCopiesAt = 86, kWideFormNameAt = 102;
inline constexpr int kNarrowSizeAt = 36, kNarrowExtraAt = 38;
// dmFields bits and dmOrientation values.
inline constexpr uint32_t kFieldOrientation = 0x1, kFieldPaperSize = 0x2, kFieldPaperLength = 0x4,
                          kFieldPaperWidth = 0x8, kFieldCopies = 0x100;
inline constexpr int kPortrait = 1, kLandscape = 2;
}  // namespace devmode

class PrinterInfo : public OrvBlockData {
 public:
  static constexpr int kTypeNone = 0, kTypeDevice = 1, kTypeBitmap = 2;

  int32_t Type = kTypeNone;
  // The printer mode and names blocks; empty stands for no block.
  std::vector<uint8_t> DevMode;
  std::vector<uint8_t> DevNames;
  int32_t BitmapPrinterDPI = 0;
  int32_t BitmapPrinterSizeX = 0;
  int32_t BitmapPrinterSizeY = 0;
  int32_t BitmapPrinter32 = 0;
  std::u16string FormName;
  double dx = 0;
  double dy = 0;
  int32_t Default = 0;

  PrinterInfo() = default;

  // The block form: the element as a UTF-8 document. Read answers 1
  // whenever the bytes could be read, whether or not they parsed.
  int Read(CFile* file, uint64_t length) override;
  void Write(CFile* file) const override;

  void WriteXml(QyXmlWrite* writer, int level) const;
  // Reads "[Root]", "OrvPrinterInfo" and their children; 0 for a node that
  // is no element.
  int ReadXml(const COXParserObject* node);
  // Everything but the form name.
  void Copy(const PrinterInfo& other);

  bool HasValidDevMode() const { return !DevMode.empty(); }
  bool HasValidDevNames() const { return !DevNames.empty(); }

  // The blocks of an older file, converted to their wide forms; nothing or
  // an unusable block leaves the handle empty.
  void SetNarrowDevMode(const uint8_t* bytes, size_t length);
  void SetNarrowDevNames(const uint8_t* bytes, size_t length);
};

// A wide DEVMODE copied from the bytes as its own size fields say (220 plus
// dmDriverExtra), or converted from a narrow one (156); empty for anything
// else, and for bytes shorter than their size fields announce.
std::vector<uint8_t> PrinterWideDevMode(const uint8_t* bytes, size_t length);
// A wide DEVNAMES from a narrow one; names at offsets outside the block are
// empty, and each name ends at the block's end at the latest.
std::vector<uint8_t> PrinterWideDevNamesFromNarrow(const uint8_t* bytes, size_t length);
