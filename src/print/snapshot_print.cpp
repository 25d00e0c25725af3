#include "print/snapshot_print.h"

#include <cmath>
#include <cstdio>

#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"

namespace snapshot_print {

namespace {
constexpr char16_t kSection[] = u"ImPrint";
constexpr size_t kMaxDocNameChars = 31;
}  // namespace

int PixelsFromMm(double mm, double dpi) { return static_cast<int>(mm * dpi / 25.4 + 0.5); }

double MmFromPixels(int pixels, double dpi) { return dpi > 0 ? pixels / dpi * 25.4 : 0.0; }

double RoundToTenth(double mm) { return std::round(mm * 10.0) / 10.0; }

std::u16string FormatOneDecimal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", RoundToTenth(value));
  std::string s = text;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  if (s == "-0") s = "0";
  return plat::FromUtf8(s);
}

std::u16string PrinterText(const std::u16string& device, const std::u16string& driver, int dpi) {
  return device + u" (" + driver + u")  " + plat::FromUtf8(std::to_string(dpi)) + u" DPI";
}

std::u16string PrintableAreaText(int horzRes, int vertRes, double dpi) {
  auto side = [dpi](int pixels) { return std::floor(pixels * 25.4 / dpi * 10.0) / 10.0; };
  return u"横 " + FormatOneDecimal(side(horzRes)) + u"  縦 " + FormatOneDecimal(side(vertRes)) + u"   mm";
}

PixelSize FitToPage(int w, int h, int horzRes, int vertRes) {
  if (w <= 0 || h <= 0 || horzRes <= 0 || vertRes <= 0) return {};
  const double scale = static_cast<double>(w) / h > static_cast<double>(horzRes) / vertRes
                           ? static_cast<double>(horzRes) / w
                           : static_cast<double>(vertRes) / h;
  return {static_cast<int>(w * scale), static_cast<int>(h * scale)};
}

PixelSize PagePlacement(int horzRes, int vertRes, int printWidth, int printHeight) {
  return {(horzRes - printWidth) / 2, (vertRes - printHeight) / 2};
}

std::u16string DocumentName(const std::u16string& title) {
  std::u16string name = title + u"(Velunor)";
  if (name.size() > kMaxDocNameChars) name.resize(kMaxDocNameChars);
  return name;
}

ImPrintSettings ImPrintSettings::Load() {
  ImPrintSettings s;
  s.sizeXMm = QyGetProfileDouble(kSection, u"fSizeX", 180.0);
  s.sizeYMm = QyGetProfileDouble(kSection, u"fSizeY", 180.0);
  s.link = QyGetProfileInt(kSection, u"XY", 1);
  s.mode = QyGetProfileInt(kSection, u"iMode", 1);
  s.path = QyGetProfileString(kSection, u"Path", u"");
  return s;
}

void ImPrintSettings::StoreInputs() const {
  QyWriteProfileInt(kSection, u"XY", link);
  QyWriteProfileDouble(kSection, u"fSizeX", sizeXMm);
  QyWriteProfileDouble(kSection, u"fSizeY", sizeYMm);
  QyWriteProfileInt(kSection, u"iMode", mode);
}

void ImPrintSettings::StorePath() const { QyWriteProfileString(kSection, u"Path", path.c_str()); }

}  // namespace snapshot_print
