// The value text of every field type (the plain text form that files, the
// expression evaluator and the setters use), the parsers of the structured
// texts and the RGB/CMYK colour conversions.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "attrdb/day_serial.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_decimal_cell.h"
#include "attrdb/orv_value_bytes.h"
#include "attrdb/orv_value_text.h"
#include "foundation/qy_angle_format.h"
#include "foundation/qy_char16.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_number_parse.h"
#include "foundation/qy_tidy_round.h"
#include "platform/plat_wformat.h"

using namespace orv_value;

namespace {

bool g_displayPrecision = false;

// An integer in decimal, as "%d" writes it (asked for every integer cell
// shown, exported or copied as text).
std::u16string DecimalText(int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::u16string(digits, end);
}

std::u16string FaceName(const uint8_t* font) {
  char16_t face[33] = {};
  std::memcpy(face, font + kFaceOffset, 64);
  face[32] = 0;
  return face;
}

std::u16string FontTextOf(const uint8_t* f) {
  if (I32(f, 0) != kFontSize) return u"";
  std::u16string face = FaceName(f);
  return plat::Format(u"%d:%d:%d:%d:%d:%d:%d:%d:%d:%d:%d:%d:%d:%s:%08x:%d:%d:%d", I32(f, 16),
                      I32(f, 20), I32(f, 24), I32(f, 28), I32(f, 32), f[36], f[37], f[38], f[39],
                      f[40], f[41], f[42], f[43], face.c_str(), U32(f, 4), f[8], f[9], f[10]);
}

std::u16string TextBoxText(const uint8_t* b) {
  if (I32(b, 0) != kTextBoxSize) return u"";
  uint32_t flags = U32(b, 20);
  return plat::Format(
      u"%d,%u,%u,%.2f,%u,%u,%.2f,%.2f,%.2f,%u,%u,%.2f,%u,%d,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%u,%u,%u,%.2f,%u",
      I32(b, 4), U32(b, 8), U32(b, 12), F32(b, 16), (flags & 0x80000000u) ? 0u : 1u, flags,
      F32(b, 24), F32(b, 32), F32(b, 48), U32(b, 64), U32(b, 68), F32(b, 72), unsigned(b[76]),
      I32(b, 28), F32(b, 36), F32(b, 52), F32(b, 40), F32(b, 56), F32(b, 44), F32(b, 60),
      F32(b, 80), unsigned(b[84]), unsigned(b[85]), unsigned(b[86]), F32(b, 88), unsigned(b[87]));
}

std::u16string ScaleCtrlText(const uint8_t* s) {
  return plat::Format(u"%d,%.2f,%.2f", I32(s, 0), F32(s, 4), F32(s, 8));
}

std::u16string ArcArrowText(const uint8_t* a) {
  if (I32(a, 0) != kArcArrowSize) return u"";
  std::u16string out;
  for (int part = 0; part < 3; ++part) {
    const uint8_t* p = a + 4 + 40 * part;
    out += plat::Format(u"%d,%u,%.2f,%d,%.2f,%.3f,", I32(p, 0), U32(p, 4), F32(p, 8), p[16],
                        F32(p, 12), F32(p, 20));
  }
  out += plat::Format(u"%d,%d,%d", a[4 + 17], a[44 + 17], a[84 + 17]);
  return out;
}

std::u16string CircleText(const uint8_t* c) {
  if (I32(c, 0) != kCircleSize) return u"";
  return plat::Format(u"%u,%u,%u,%.3f,%u,%u,%u,%u,%.2f,%d, %d,%d,%d,%d,%d,%d,%.2f,%d",
                      U32(c, 536), U32(c, 540), U32(c, 544), F32(c, 548), U32(c, 1320),
                      unsigned(c[1332]), U32(c, 1324), unsigned(c[1328]), F64(c, 1500),
                      I32(c, 1508), c[1349], c[1333], c[1334], c[1335], c[1348], c[1350],
                      F32(c, 1352), c[555]);
}

std::u16string NoteAttribText(const uint8_t* n) {
  if (I32(n, 0) != kNoteAttribSize) return u"";
  std::u16string font = I32(n, 16) == kFontSize ? FontTextOf(n + 16) : u"FontFace()";
  const uint8_t* size = n + 128;
  std::u16string sizeText =
      I32(size, 0) == kTextSizeSize
          ? plat::Format(u"%5.3f:%5.3f:%5.3f:%d", F64(size, 16), F64(size, 24), F64(size, 32), I32(size, 4))
          : u"FontSize()";
  std::u16string box = I32(n, 168) == kTextBoxSize ? TextBoxText(n + 168) : u"TextBox()";
  return plat::Format(u"%d;%s;%u;%s;%s;%s;%.2f;%d;%d", I32(n, 8), font.c_str(), U32(n, 124),
                      sizeText.c_str(), box.c_str(), ScaleCtrlText(n + 272).c_str(), F64(n, 284),
                      n[296], I32(n, 292));
}

std::u16string RealText(const OrvDbField& f, double v) {
  if (!std::isfinite(v)) return u"";
  if (g_displayPrecision) {
    v = QyTidyDouble(v);
    if (f.ZeroNul == 1 && v == 0) return u"";
    if (f.DispFlags & kOrvDispCurrency) return QyFormatNumberGroupedStr(v, f.Disp2);
    if (f.DispFlags & kOrvDispExponent) return OrvFormatExponent(v, f.Disp1, f.Disp2);
    if (f.DispFlags & kOrvDispHex) {
      std::u16string dms = QyFormatDmsStr(v, f.Disp2);
      while (static_cast<int>(dms.size()) < f.Disp1) dms.insert(dms.begin(), u' ');
      return dms;
    }
    return plat::Format(u"%*.*f", f.Disp1, f.Disp2, v);
  }
  if (f.DispFlags & kOrvDispCurrency) return QyFormatNumberGroupedStr(v, f.Disp2);
  if (f.DispFlags & kOrvDispExponent) {
    int d = f.Disp2 > 15 ? f.Disp2 : 15;
    int w = f.Disp1 > d + 4 ? f.Disp1 : d + 4;
    return OrvFormatExponent(v, w, d);
  }
  if (f.DispFlags & kOrvDispHex) return QyFormatDmsStr(v, f.Disp2);
  int n = f.Disp2 + 4 > 15 ? f.Disp2 + 4 : 15;
  return QyFormatDouble(v, n);
}

}  // namespace

void OrvSetDisplayPrecisionMode(bool on) { g_displayPrecision = on; }
bool OrvGetDisplayPrecisionMode() { return g_displayPrecision; }

std::u16string OrvFormatExponent(double value, int width, int decimals) {
  char buffer[512];
  if (decimals > 100) decimals = 100;
  std::snprintf(buffer, sizeof buffer, "%.*E", decimals, value);
  std::string text = buffer;
  size_t e = text.find('E');
  if (e != std::string::npos && e + 2 < text.size()) {
    std::string digits = text.substr(e + 2);
    while (digits.size() < 3) digits.insert(digits.begin(), '0');
    text = text.substr(0, e + 2) + digits;
  }
  while (static_cast<int>(text.size()) < width) text.insert(text.begin(), ' ');
  return qy_text::FromAscii(text);
}

std::u16string OrvDbField::ValueTextStr(const void* value) const {
  if (!value) return u"";
  const uint8_t* v = static_cast<const uint8_t*>(value);
  switch (Type) {
    case 0:
    case 9:
      return static_cast<const char16_t*>(value);
    case 1:
    case 32:
      return DecimalText(I32(v, 0));
    case 2:
      return plat::Format(u"%0*d", Disp1, I32(v, 0));
    case 3: {
      int64_t x;
      std::memcpy(&x, v, 8);
      return DecimalText(x);
    }
    case 4:
    case 10:
    case 16:
      return RealText(*this, F64(v, 0));
    case 5:
      return plat::Format(u"%d", v[0]);
    case 6: {
      double x = F64(v, 0);
      if (!std::isfinite(x)) return u"";
      return QyFormatDmsStr(x, 3);
    }
    case 7:
      return plat::Format(u"%d/%d", I32(v, 0), I32(v, 4));
    case 8: {
      OrvDecimal d;
      std::memcpy(&d, v, 16);
      std::u16string text;
      return OrvDecimalToText(d, &text) ? text : u"";
    }
    case 11:
      return FontTextOf(v);
    case 12: {
      uint32_t c = U32(v, 0);
      if (CmykColor)
        return plat::Format(u"%3d: %3d: %3d: %3d", (c >> 24) & 0xFF, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
      return plat::Format(u"%3d: %3d: %3d", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
    case 13:
      if (I32(v, 0) != kTextSizeSize) return u"";
      return plat::Format(u"%5.5f:%5.5f:%5.5f:%d", F64(v, 16), F64(v, 24), F64(v, 32), I32(v, 4));
    case 14:
    case 15:
      return plat::Format(u"%d", v[0]);
    case 17:
      return CircleText(v);
    case 18:
      return ArcArrowText(v);
    case 22:
    case 26:
      return TextBoxText(v);
    case 23: {
      double serial = F64(v, 0);
      if (!std::isfinite(serial)) return u"";
      return OrvFormatSerialText(DateTimeType, DateTimeTypeEx, serial);
    }
    case 24:
      return ScaleCtrlText(v);
    case 25:
      return NoteAttribText(v);
    default:
      return u"";
  }
}

void OrvDbField::ValueText(const void* value, char16_t* out, int outSize) const {
  if (!out || outSize <= 0) return;
  std::u16string text = ValueTextStr(value);
  size_t n = text.size() < static_cast<size_t>(outSize - 1) ? text.size() : outSize - 1;
  std::memcpy(out, text.data(), n * 2);
  out[n] = 0;
}

// ---- parsers ----

namespace {

// Tokens of a copy of the text (at most `bufferUnits` - 1 units), split at any
// run of the separators; at most `maxTokens`.
std::vector<std::u16string> Tokens(const char16_t* text, int bufferUnits, const char16_t* separators,
                                   int maxTokens) {
  std::vector<std::u16string> tokens;
  if (!text) return tokens;
  std::u16string copy(text, qy_text::Length(text));
  if (static_cast<int>(copy.size()) > bufferUnits - 1) copy.resize(bufferUnits - 1);
  std::u16string current;
  bool in = false;
  for (char16_t c : copy) {
    if (qy_text::Contains(separators, c)) {
      if (in) {
        tokens.push_back(current);
        current.clear();
        in = false;
        if (static_cast<int>(tokens.size()) >= maxTokens) return tokens;
      }
    } else {
      current += c;
      in = true;
    }
  }
  if (in && static_cast<int>(tokens.size()) < maxTokens) tokens.push_back(current);
  return tokens;
}

// Font tokens keep empty fields between colons (the face name may be empty
// only when absent altogether).
std::vector<std::u16string> ColonFields(const char16_t* text, int bufferUnits, int maxTokens) {
  return Tokens(text, bufferUnits, u":", maxTokens);
}

int IntOf(const std::u16string& t) { return qy_text::ToInt(t.c_str()); }
double NumOf(const std::u16string& t) { return qy_text::ToDouble(t.c_str()); }

}  // namespace

int OrvParseFontText(const char16_t* text, uint8_t* f) {
  std::memset(f, 0, kFontSize);
  std::vector<std::u16string> t = ColonFields(text, 2048, 18);
  if (t.size() < 14) return 0;
  SetI32(f, 0, kFontSize);
  for (int i = 0; i < 5; ++i) SetI32(f, 16 + 4 * i, IntOf(t[i]));
  for (int i = 0; i < 8; ++i) f[36 + i] = static_cast<uint8_t>(IntOf(t[5 + i]));
  std::u16string face = t[13].substr(0, 31);
  std::memcpy(f + kFaceOffset, face.data(), face.size() * 2);
  SetU32(f, 4, t.size() > 14 ? static_cast<uint32_t>(QyParseHexInt(t[14].c_str())) : 0);
  for (int i = 0; i < 3; ++i)
    if (t.size() > static_cast<size_t>(15 + i)) f[8 + i] = static_cast<uint8_t>(IntOf(t[15 + i]));
  return 1;
}

int OrvParseTextSizeText(const char16_t* text, uint8_t* s) {
  std::memset(s, 0, kTextSizeSize);
  std::vector<std::u16string> t = Tokens(text, 256, u" HWPF(,)[];:hwpf", 64);
  if (t.size() < 3) return 0;
  SetI32(s, 0, kTextSizeSize);
  SetF64(s, 16, NumOf(t[0]));
  SetF64(s, 24, NumOf(t[1]));
  SetF64(s, 32, NumOf(t[2]));
  SetI32(s, 4, t.size() > 3 ? IntOf(t[3]) : 0);
  return 1;
}

int OrvParseScaleCtrlText(const char16_t* text, uint8_t* s) {
  std::memset(s, 0, kScaleCtrlSize);
  std::vector<std::u16string> t = Tokens(text, 256, u" HWP(,)[];:hwp", 64);
  if (t.size() < 3) return 0;
  SetI32(s, 0, IntOf(t[0]));
  SetF32(s, 4, static_cast<float>(NumOf(t[1])));
  SetF32(s, 8, static_cast<float>(NumOf(t[2])));
  return 1;
}

int OrvParseTextBoxText(const char16_t* text, uint8_t* b) {
  std::memset(b, 0, kTextBoxSize);
  std::vector<std::u16string> t = Tokens(text, 1024, u" (,)[];:hwp", 30);
  if (t.size() < 13) return 0;
  SetI32(b, 0, kTextBoxSize);
  SetI32(b, 4, IntOf(t[0]));
  SetU32(b, 8, static_cast<uint32_t>(IntOf(t[1])));
  SetU32(b, 12, static_cast<uint32_t>(IntOf(t[2])));
  SetF32(b, 16, static_cast<float>(NumOf(t[3])));
  uint32_t flags = static_cast<uint32_t>(static_cast<int64_t>(qy_text::ToDouble(t[5].c_str())));
  if (IntOf(t[4]) == 0) flags |= 0x80000000u;
  SetU32(b, 20, flags);
  SetF32(b, 24, static_cast<float>(NumOf(t[6])));
  SetF32(b, 32, static_cast<float>(NumOf(t[7])));
  SetF32(b, 48, static_cast<float>(NumOf(t[8])));
  SetU32(b, 64, static_cast<uint32_t>(IntOf(t[9])));
  SetU32(b, 68, static_cast<uint32_t>(IntOf(t[10])));
  SetF32(b, 72, static_cast<float>(NumOf(t[11])));
  b[76] = static_cast<uint8_t>(IntOf(t[12]));
  SetI32(b, 28, 1);
  if (t.size() >= 20) {
    SetI32(b, 28, IntOf(t[13]));
    const int pairs[3][2] = {{36, 52}, {40, 56}, {44, 60}};
    for (int i = 0; i < 3; ++i) {
      SetF32(b, pairs[i][0], static_cast<float>(NumOf(t[14 + 2 * i])));
      SetF32(b, pairs[i][1], static_cast<float>(NumOf(t[15 + 2 * i])));
    }
  }
  if (t.size() > 25) {
    SetF32(b, 80, static_cast<float>(NumOf(t[20])));
    b[84] = static_cast<uint8_t>(IntOf(t[21]));
    b[85] = static_cast<uint8_t>(IntOf(t[22]));
    b[86] = static_cast<uint8_t>(IntOf(t[23]));
    SetF32(b, 88, static_cast<float>(NumOf(t[24])));
    b[87] = static_cast<uint8_t>(IntOf(t[25]));
  }
  return 1;
}

int OrvParseNoteAttribText(const char16_t* text, uint8_t* n) {
  std::memset(n, 0, kNoteAttribSize);
  std::vector<std::u16string> t = Tokens(text, 2048, u";", 64);
  if (t.size() < 9) return 0;
  SetI32(n, 0, kNoteAttribSize);
  SetI32(n, 8, IntOf(t[0]));
  OrvParseFontText(t[1].c_str(), n + 16);
  SetU32(n, 124, static_cast<uint32_t>(static_cast<int64_t>(qy_text::ToDouble(t[2].c_str()))));
  OrvParseTextSizeText(t[3].c_str(), n + 128);
  OrvParseTextBoxText(t[4].c_str(), n + 168);
  OrvParseScaleCtrlText(t[5].c_str(), n + 272);
  SetI32(n, 16, kFontSize);
  SetI32(n, 128, kTextSizeSize);
  SetI32(n, 168, kTextBoxSize);
  SetF64(n, 284, NumOf(t[6]));
  n[296] = static_cast<uint8_t>(IntOf(t[7]));
  SetI32(n, 292, IntOf(t[8]));
  return 1;
}

int OrvParseColorText(const char16_t* text, uint32_t* colour, int cmyk) {
  std::vector<std::u16string> t = Tokens(text, 256, u" RGBCMYK(,)[];:rgbcmyk", 64);
  if (cmyk) {
    if (t.size() < 4) return 0;
    *colour = ((IntOf(t[0]) & 0xFFu) << 24) | ((IntOf(t[1]) & 0xFFu) << 16) |
              ((IntOf(t[2]) & 0xFFu) << 8) | (IntOf(t[3]) & 0xFFu);
    return 1;
  }
  if (t.size() < 3) return 0;
  *colour = (IntOf(t[0]) & 0xFFu) | ((IntOf(t[1]) & 0xFFu) << 8) | ((IntOf(t[2]) & 0xFFu) << 16);
  return 1;
}

uint32_t OrvCmykToRgb(uint32_t cmyk) {
  int c = (cmyk >> 24) & 0xFF, m = (cmyk >> 16) & 0xFF, y = (cmyk >> 8) & 0xFF, k = cmyk & 0xFF;
  int c2 = k + c * (100 - k) / 100;
  int m2 = k + m * (100 - k) / 100;
  int y2 = k + y * (100 - k) / 100;
  if (c2 > 100) c2 = 100;
  if (m2 > 100) m2 = 100;
  int red = (100 - c2) * 255 / 100;
  int green = (100 - m2) * 255 / 100;
  int blue = y2 > 100 ? 0 : (100 - y2) * 255 / 100;
  return static_cast<uint32_t>(red & 0xFF) | (static_cast<uint32_t>(green & 0xFF) << 8) |
         (static_cast<uint32_t>(blue & 0xFF) << 16);
}

uint32_t OrvRgbToCmyk(uint32_t rgb) {
  int64_t r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  int64_t d = 255 - r;
  if (255 - g < d) d = 255 - g;
  if (255 - b < d) d = 255 - b;
  if (d == 255) return 100;
  int64_t c = (25500 - 100 * d - 100 * r) / (255 - d);
  int64_t m = (25500 - 100 * d - 100 * g) / (255 - d);
  int64_t y = (25500 - 100 * d - 100 * b) / (255 - d);
  int64_t k = 100 * d / 255;
  return (static_cast<uint32_t>(c & 0xFF) << 24) | (static_cast<uint32_t>(m & 0xFF) << 16) |
         (static_cast<uint32_t>(y & 0xFF) << 8) | static_cast<uint32_t>(k & 0xFF);
}
