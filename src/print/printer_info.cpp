// PrinterInfo: XML element and block form, the conversions of narrow
// printer blocks of older files.
#include "print/printer_info.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/orv_le.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_number_format.h"
#include "net/qy_xml_parser.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "net/xml_node.h"
#include "net/xml_text_compare.h"
#include "platform/plat_file.h"
#include "platform/plat_gdi_print.h"
#include "print/print_xml_read.h"

namespace {

constexpr int kBlobLineWidth = 40;

// Puts at most units UTF-16 units of the text at the offset.
void PutUnits(uint8_t* at, const std::u16string& text, size_t units) {
  orv_le::PutUtf16(at, text.data(), std::min(text.size(), units));
}

std::vector<uint8_t> WideFromNarrowDevMode(const uint8_t* narrow, size_t length) {
  using namespace devmode;
  const size_t extra = orv_le::GetU16(narrow + kNarrowExtraAt);
  if (length < static_cast<size_t>(kNarrowSize) + extra) return {};
  std::vector<uint8_t> wide(kWideSize + extra, 0);
  uint8_t* w = wide.data();
  PutUnits(w, PrintNarrowText(narrow, 32), 32);
  std::memcpy(w + 64, narrow + 32, 4);  // dmSpecVersion, dmDriverVersion
  orv_le::PutU16(w + kWideSizeAt, kWideSize);
  std::memcpy(w + kWideExtraAt, narrow + kNarrowExtraAt, 2 + 4);  // dmDriverExtra, dmFields
  std::memcpy(w + 76, narrow + 44, 13 * 2);                       // dmOrientation .. dmCollate
  PutUnits(w + kWideFormNameAt, PrintNarrowText(narrow + 70, 32), 32);
  std::memcpy(w + 166, narrow + 102, 2 + 4 + 4 + 4);  // dmLogPixels, dmBitsPerPel, dmPelsWidth, dmPelsHeight
  std::memcpy(w + 180, narrow + 116, 10 * 4);          // dmDisplayFlags .. dmPanningHeight
  if (extra > 0) std::memcpy(w + kWideSize, narrow + kNarrowSize, extra);
  return wide;
}

}  // namespace

std::vector<uint8_t> PrinterWideDevMode(const uint8_t* bytes, size_t length) {
  using namespace devmode;
  if (bytes == nullptr) return {};
  if (length >= static_cast<size_t>(kWideSizeAt + 4) && orv_le::GetU16(bytes + kWideSizeAt) == kWideSize) {
    const size_t whole = kWideSize + static_cast<size_t>(orv_le::GetU16(bytes + kWideExtraAt));
    if (length < whole) return {};
    return std::vector<uint8_t>(bytes, bytes + whole);
  }
  if (length >= static_cast<size_t>(kNarrowSizeAt + 4) && orv_le::GetU16(bytes + kNarrowSizeAt) == kNarrowSize)
    return WideFromNarrowDevMode(bytes, length);
  return {};
}

std::vector<uint8_t> PrinterWideDevNamesFromNarrow(const uint8_t* bytes, size_t length) {
  if (bytes == nullptr || length < 8) return {};
  std::u16string names[3];
  size_t lastEnd = 8;
  for (int i = 0; i < 3; ++i) {
    const size_t offset = orv_le::GetU16(bytes + 2 * i);
    if (offset >= length) continue;
    const size_t room = std::min<size_t>(length - offset, 1024);
    size_t n = 0;
    while (n < room && bytes[offset + n] != 0) ++n;
    lastEnd = std::max(lastEnd, offset + n + (offset + n < length ? 1 : 0));
    names[i] = PrintNarrowText(bytes + offset, n);
  }
  std::vector<uint8_t> wide = PlatMakeDevNames(names[0], names[1], names[2]);
  orv_le::PutU16(wide.data() + 6, 0);
  // The bytes that followed the names in the narrow block, twice, zero.
  if (length > lastEnd) wide.resize(wide.size() + 2 * (length - lastEnd), 0);
  return wide;
}

void PrinterInfo::SetNarrowDevMode(const uint8_t* bytes, size_t length) {
  DevMode.clear();
  if (bytes == nullptr || length == 0) return;
  if (length >= static_cast<size_t>(devmode::kNarrowSizeAt + 4) &&
      orv_le::GetU16(bytes + devmode::kNarrowSizeAt) == devmode::kNarrowSize)
    DevMode = WideFromNarrowDevMode(bytes, length);
}

void PrinterInfo::SetNarrowDevNames(const uint8_t* bytes, size_t length) {
  DevNames.clear();
  if (bytes == nullptr || length == 0) return;
  DevNames = PrinterWideDevNamesFromNarrow(bytes, length);
}

void PrinterInfo::WriteXml(QyXmlWrite* writer, int level) const {
  writer->WriteLine(level, u"<OrvPrinterInfo>");
  const int inner = level + 1;
  if (Type == kTypeBitmap)
    writer->WriteLine(inner,
                      u"<OrvPrinter Type=\"%d\" BitmapPrinterDPI=\"%d\" BitmapPrinterSizeX=\"%d\" "
                      u"BitmapPrinterSizeY=\"%d\" BitmapPrinter32=\"%d\"/>",
                      Type, BitmapPrinterDPI, BitmapPrinterSizeX, BitmapPrinterSizeY, BitmapPrinter32);
  else
    writer->WriteLine(inner, u"<OrvPrinter Type=\"%d\"/>", Type);
  writer->WriteLine(inner, u"<Prop dx=\"%s\" dy=\"%s\" Default=\"%d\"/>", QyFormatDouble(dx, 3).c_str(),
                    QyFormatDouble(dy, 3).c_str(), Default);
  writer->WriteLine(inner, u"<Form Name=\"%s\" />", QyXmlEscape(FormName, 1).c_str());
  auto blob = [&](const char16_t* name, const std::vector<uint8_t>& bytes) {
    writer->WriteLine(inner, u"<%s Wide=\"%d\">", name, 1);
    writer->WriteBlob(bytes.data(), static_cast<int>(bytes.size()), 1, nullptr, kBlobLineWidth);
    writer->WriteLine(inner, u"</%s>", name);
  };
  if (HasValidDevNames()) blob(u"DevNames", DevNames);
  if (HasValidDevMode()) blob(u"DevMode", DevMode);
  writer->WriteLine(level, u"</OrvPrinterInfo>");
}

int PrinterInfo::ReadXml(const COXParserObject* node) {
  if (node == nullptr || node->GetType() != QyXmlNodeElement) return 0;
  const auto* element = static_cast<const COXParserElement*>(node);
  const char16_t* name = element->GetName();
  if (name == nullptr || *name == 0) return 0;
  if (PrintNameIs(name, u"[Root]") || PrintNameIs(name, u"OrvPrinterInfo")) {
    PrintForEachChildElement(element, [&](const COXParserElement* child) { ReadXml(child); });
    return 1;
  }
  if (PrintNameIs(name, u"OrvPrinter")) {
    PrintReadIntAttr(element, u"Type", &Type);
    PrintReadIntAttr(element, u"BitmapPrinterDPI", &BitmapPrinterDPI);
    PrintReadIntAttr(element, u"BitmapPrinterSizeX", &BitmapPrinterSizeX);
    PrintReadIntAttr(element, u"BitmapPrinterSizeY", &BitmapPrinterSizeY);
    PrintReadIntAttr(element, u"BitmapPrinter32", &BitmapPrinter32);
    return 1;
  }
  if (PrintNameIs(name, u"Prop")) {
    PrintReadDoubleAttr(element, u"dx", &dx);
    PrintReadDoubleAttr(element, u"dy", &dy);
    PrintReadIntAttr(element, u"Default", &Default);
    return 1;
  }
  const bool names = PrintNameIs(name, u"DevNames");
  if (names || PrintNameIs(name, u"DevMode")) {
    int wide = 1;
    PrintReadIntAttr(element, u"Wide", &wide);
    int count = 0;
    uint8_t* bytes = QyXmlReadBlob(element->GetObject(0), 1, nullptr, &count);
    if (bytes != nullptr && count > 0) {
      const size_t length = static_cast<size_t>(count);
      if (names)
        DevNames = wide != 0 ? std::vector<uint8_t>(bytes, bytes + length) : PrinterWideDevNamesFromNarrow(bytes, length);
      else
        DevMode = PrinterWideDevMode(bytes, length);
    }
    std::free(bytes);
    return 1;
  }
  return 1;
}

void PrinterInfo::Copy(const PrinterInfo& other) {
  if (&other == this) return;
  Default = other.Default;
  Type = other.Type;
  BitmapPrinterDPI = other.BitmapPrinterDPI;
  BitmapPrinterSizeX = other.BitmapPrinterSizeX;
  BitmapPrinterSizeY = other.BitmapPrinterSizeY;
  BitmapPrinter32 = other.BitmapPrinter32;
  dx = other.dx;
  dy = other.dy;
  DevMode = other.DevMode;
  DevNames = other.DevNames;
}

void PrinterInfo::Write(CFile* file) const {
  if (file == nullptr) return;
  QyXmlWrite writer;
  writer.SetFile(file);
  writer.SetEncoding(2);
  writer.WriteDeclaration();
  WriteXml(&writer, 0);
  writer.WriteGeneratedComment();
}

int PrinterInfo::Read(CFile* file, uint64_t length) {
  if (file == nullptr) return 0;
  const uint64_t position = file->GetPosition();
  const uint64_t size = file->GetLength();
  if (position > size || length > size - position || length >= 0x7fffffffu) return 0;
  std::vector<unsigned char> bytes(static_cast<size_t>(length) + 1, 0);
  if (length > 0 && file->Read(bytes.data(), static_cast<unsigned>(length)) != length) return 0;
  QyXmlParser parser;
  if (parser.ParseBuffer(bytes.data(), static_cast<uint32_t>(length)) && parser.GetRoot())
    ReadXml(parser.GetRoot());
  return 1;
}
