// Display texts of field values: the value with the field's head and tail,
// right-aligned in its display width, with its decimals, rounding, exponent,
// degree and grouping options, its empty-value rules and short summaries of
// structured values.
#include <cmath>
#include <cstring>
#include <vector>

#include "attrdb/day_serial.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_decimal_cell.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_value_bytes.h"
#include "attrdb/orv_value_text.h"
#include "foundation/qy_angle_format.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_string_copy.h"
#include "foundation/qy_tidy_round.h"
#include "platform/plat_mem_file.h"
#include "platform/plat_wformat.h"

using namespace orv_value;

namespace {

constexpr uint32_t kBlobMark = 0x017E2FA7;
constexpr int kWorkUnits = 16384;

struct Decor {
  std::u16string head, tail;
  int width;
  std::u16string Wide(const std::u16string& text) const {
    return plat::Format(u"%s%*s%s", head.c_str(), width, text.c_str(), tail.c_str());
  }
  std::u16string Framed(const std::u16string& text) const { return head + text + tail; }
};

std::u16string TextOfSlot(const char16_t* slot, int units) {
  int n = 0;
  while (n < units && slot[n]) ++n;
  return std::u16string(slot, n);
}

// Exponent form with a three-digit exponent's leading zero removed.
std::u16string ExponentText(double v, int width, int decimals) {
  std::u16string text = OrvFormatExponent(v, width, decimals);
  if (text.size() >= 3 && text[text.size() - 3] == u'0') text.erase(text.size() - 3, 1);
  return text;
}

std::u16string RealDisplay(const OrvDbField& s, const Decor& d, double stored, bool rotation) {
  int mode = s.ModeEx & 3;
  double v = stored;
  if (rotation) v = QyTidyDouble(v);
  if (mode != 0) v = QyRoundDecimals(v, s.Disp2, mode);
  if (s.ZeroNul == 1 && stored == 0) return u"";
  if (!std::isfinite(v)) return u"";
  if (!rotation && (s.DispFlags & kOrvDispCurrency)) return d.Wide(QyFormatNumberGroupedStr(v, s.Disp2));
  if ((s.DispFlags & kOrvDispExponent) || (!rotation && (v > 1e20 || v < -1e20)))
    return d.Wide(ExponentText(v, s.Disp1, s.Disp2));
  if (s.DispFlags & kOrvDispHex) return d.Wide(QyFormatDmsStr(v, s.Disp2));
  if (!rotation && mode == 0) v = s.Disp2 < 10 ? QyRoundHalfAway(v, s.Disp2) : QyTidyDouble(v);
  return plat::Format(u"%s%*.*f%s", d.head.c_str(), s.Disp1, s.Disp2, v, d.tail.c_str());
}

// The 16-bit fields of a SYSTEMTIME: year, month, day of week, day, hour,
// minute, second, milliseconds.
int16_t SysTimeField(const uint8_t* time, int index) {
  return static_cast<int16_t>(time[2 * index] | (time[2 * index + 1] << 8));
}

// A file package (kind 1): the names (after the last separator) of the files
// it holds, at most ten, with the count.
std::u16string FileListDisplay(const uint8_t* block, uint32_t total) {
  const int32_t n = I32(block, 12);
  if (n <= 0 || static_cast<uint64_t>(n) * 32 + 32 > total) return u"blob-file?";
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* entry = block + 32 + 32 * static_cast<size_t>(i);
    int64_t at;
    std::memcpy(&at, entry + 8, 8);
    if (U32(entry, 16 + 4) == 0) continue;  // a file that could not be read
    if (at < 0 || static_cast<uint64_t>(at) + 4 > total) continue;
    const int32_t units = I32(block, static_cast<int>(at));
    if (units <= 0 || static_cast<uint64_t>(at) + 4 + 2 * static_cast<uint64_t>(units) > total) continue;
    std::u16string name(static_cast<size_t>(units), u'\0');
    std::memcpy(name.data(), block + at + 4, 2 * static_cast<size_t>(units));
    const size_t slash = name.find_last_of(u"\\/");
    names.push_back(slash == std::u16string::npos ? name : name.substr(slash + 1));
  }
  if (names.empty()) return u"blob-file?";
  std::u16string list;
  for (size_t i = 0; i < names.size() && i < 10; ++i) list += u" " + names[i];
  if (names.size() > 10) list += u" ...";
  if (names.size() == 1) return plat::Format(u"FILE:%s", list.c_str());
  return plat::Format(u"FILE(%d):%s", static_cast<int>(names.size()), list.c_str());
}

std::u16string BlobDisplay(const uint8_t* block, uint32_t length) {
  if (!block || length < 12) return u"blob--";
  if (U32(block, 0) != kBlobMark) return u"blob??";
  const int32_t kind = I32(block, 4);
  switch (kind) {
    case 1: return length >= 32 ? FileListDisplay(block, length) : u"blob-file?";
    case 6: {
      // A sound: its recording time and length in whole seconds.
      if (length < 32 + 88 || I32(block, 12) <= 0 || I32(block, 32) != 88) return u"";
      const uint8_t* time = block + 40;
      return plat::Format(u"%04d/%02d/%02d %02d:%02d (%d秒)", SysTimeField(time, 0), SysTimeField(time, 1),
                          SysTimeField(time, 3), SysTimeField(time, 4), SysTimeField(time, 5), I32(block, 36) / 1000);
    }
    case 7: {
      // A moving picture (photo): its capture time and the image's size.
      if (length < 32 + 128 || I32(block, 12) <= 0 || I32(block, 32) != 128) return u"";
      const uint8_t* time = block + 40;
      return plat::Format(u"%04d/%02d/%02d %02d:%02d (%d X %d ピクセル秒)", SysTimeField(time, 0),
                          SysTimeField(time, 1), SysTimeField(time, 3), SysTimeField(time, 4), SysTimeField(time, 5),
                          I32(block, 60), I32(block, 64));
    }
    case 3: return u"VPAT";
    default: return u"blob??";
  }
}

std::u16string DbInCellDisplay(const uint8_t* block, uint32_t length) {
  if (!block || length < 12) return u"db--";
  if (U32(block, 0) != kBlobMark || I32(block, 4) != 4) return u"db??";
  // The embedded table in its block form, loaded into a table of the moment.
  CMemFile file(const_cast<uint8_t*>(block) + 12, length - 12);
  OrvDb table;
  int code = 0;
  if (!table.LoadBinary(&file, &code, nullptr)) return u"db?";
  const std::u16string title = table.GetTitle().substr(0, 32);
  return plat::Format(u"%s %d X %d", title.c_str(), table.GetFieldCount(), table.GetCount(4));
}

}  // namespace

std::u16string OrvDbField::FormatForDisplayStr(const void* value) const {
  std::u16string out(kWorkUnits, u'\0');
  FormatForDisplay(this, value, out.data(), kWorkUnits);
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

void OrvDbField::FormatForDisplay(const OrvDbField* typeField, const void* value, char16_t* out,
                                  int outSize) const {
  if (!out || outSize <= 0) return;
  out[0] = 0;
  if (!typeField) typeField = this;
  if (!value) {
    // Byte-block fields name their missing value; every other type shows nothing.
    const char16_t* none = typeField->Type == 30 ? u"blob--" : typeField->Type == 31 ? u"db--" : u"";
    QyStrCopyN(out, none, outSize);
    return;
  }
  const OrvDbField& s = *this;
  const uint8_t* v = static_cast<const uint8_t*>(value);
  Decor d{s.HeadHide ? u"" : TextOfSlot(s.Head, 32), s.TailHide ? u"" : TextOfSlot(s.Tail, 32), s.Disp1};
  std::u16string text;
  const int type = typeField->Type;
  switch (type) {
    case 0:
    case 9: {
      const char16_t* t = static_cast<const char16_t*>(value);
      int length = static_cast<int>(std::char_traits<char16_t>::length(t));
      std::u16string copy(t, length);
      if (s.SpaceReplace == 1)
        for (char16_t& c : copy)
          if (c == u' ' || c == u'\u3000') c = static_cast<char16_t>(s.SpaceChar);
      if (length >= outSize || length > 16283) {
        text = copy.substr(0, outSize - 1);
        break;
      }
      if (length == 0 && !s.DecorateEmpty) break;
      text = type == 9 ? d.Wide(copy) : d.Framed(copy);
      break;
    }
    case 1:
    case 2: {
      int32_t x = I32(v, 0);
      if ((s.ZeroNul == 1 && x == 0) || (s.ZeroNul == 2 && x == INT32_MIN)) break;
      if (type == 1 && (s.DispFlags & kOrvDispCurrency)) {
        text = d.Wide(QyFormatNumberGroupedStr(x, 0));
        break;
      }
      text = plat::Format(type == 1 ? u"%s%*d%s" : u"%s%0*d%s", d.head.c_str(), s.Disp1, x, d.tail.c_str());
      break;
    }
    case 3: {
      int64_t x;
      std::memcpy(&x, v, 8);
      if ((s.ZeroNul == 1 && x == 0) || (s.ZeroNul == 2 && x == INT64_MIN)) break;
      if (s.DispFlags & kOrvDispCurrency) {
        text = d.Wide(QyFormatNumberGroupedStr(static_cast<double>(x), 0));
        break;
      }
      text = plat::Format(u"%s%*I64d%s", d.head.c_str(), s.Disp1, static_cast<long long>(x), d.tail.c_str());
      break;
    }
    case 4:
    case 10:
      text = RealDisplay(s, d, F64(v, 0), false);
      break;
    case 16:
      text = RealDisplay(s, d, F64(v, 0), true);
      break;
    case 5:
      text = d.Framed(v[0] == 1 ? TextOfSlot(s.OnLabel, 32) : v[0] == 0 ? TextOfSlot(s.OffLabel, 32) : u"***");
      break;
    case 6: {
      double x = QyTidyDouble(F64(v, 0));
      if (!std::isfinite(x)) break;
      if (s.ModeEx & 3) x = QyRoundDecimals(x, s.Disp2, s.ModeEx & 3);
      text = d.Framed(QyFormatDmsStr(x, s.Disp2));
      break;
    }
    case 7:
      if (I32(v, 4) > 0)
        text = plat::Format(u"%s%d/%d%s", d.head.c_str(), I32(v, 0), I32(v, 4), d.tail.c_str());
      break;
    case 8: {
      OrvDecimal dec;
      std::memcpy(&dec, v, 16);
      if (OrvDecimalIsZero(dec) && s.ZeroNul != 0) break;
      std::u16string t;
      if (OrvDecimalToText(dec, &t)) text = d.Framed(t);
      break;
    }
    case 11: {
      if (I32(v, 0) != kFontSize) {
        text = plat::Format(u"%s:??", OrvFieldTypeName(type));
        break;
      }
      char16_t face[33] = {};
      std::memcpy(face, v + kFaceOffset, 64);
      int32_t height = I32(v, 16);
      double points = std::floor(std::fabs(static_cast<double>(height)) * 72 / 96 + 0.5);
      uint32_t colour = U32(v, 4);
      text = plat::Format(u"%s %.1f pt %s%s%s %d %d", face, points, (colour & 0x80000000u) ? u" F" : u"",
                          (colour & 0x07000000u) ? u" S" : u"", v[8] ? u" N" : u"", v[9], v[10]);
      break;
    }
    case 12:
    {
      uint32_t c = U32(v, 0);
      if (s.CmykColor)
        text = plat::Format(u"%3d: %3d: %3d: %3d", (c >> 24) & 0xFF, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
      else
        text = plat::Format(u"%3d: %3d: %3d", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
      break;
    case 13:
      if (I32(v, 0) == kTextSizeSize)
        text = plat::Format(u"H:%5.2f W:%5.2f P:%5.2f F:%d", F64(v, 16), F64(v, 24), F64(v, 32), I32(v, 4));
      else
        text = plat::Format(u"%s:??", OrvFieldTypeName(type));
      break;
    case 14:
      text = v[0] ? u"Mask On" : u"Mask Off";
      break;
    case 15:
      text = OrvTextAlignLabel(static_cast<int8_t>(v[0]));
      break;
    case 17:
      if (I32(v, 0) == kCircleSize)
        text = plat::Format(u"%s:%6.2f (%d)", OrvFieldTypeName(type), F64(v, 1500), I32(v, 1508));
      else
        text = plat::Format(u"%s:??", OrvFieldTypeName(type));
      break;
    case 18:
      text = OrvFieldTypeName(type);
      if (I32(v, 0) != kArcArrowSize) text += u"??";
      break;
    case 22:
    case 26:
      text = OrvFieldTypeName(type);
      if (I32(v, 0) != kTextBoxSize) text += u"??";
      break;
    case 23: {
      double serial = F64(v, 0);
      if (serial == 0 || !std::isfinite(serial) || std::trunc(serial) == 25569) break;
      std::u16string t = OrvFormatSerialText(s.DateTimeType, s.DateTimeTypeEx, serial);
      if (t.empty() && !s.DecorateEmpty) break;
      text = d.Framed(t);
      break;
    }
    case 24:
      if (I32(v, 0) != 0)
        text = plat::Format(u"%s:%5.1f %5.1f", OrvFieldTypeName(type), F32(v, 4), F32(v, 8));
      else
        text = plat::Format(u"%s:??", OrvFieldTypeName(type));
      break;
    case 25:
      if (I32(v, 0) == kNoteAttribSize) {
        char16_t face[33] = {};
        std::memcpy(face, v + 16 + kFaceOffset, 64);
        const uint8_t* size = v + 128;
        text = plat::Format(u"%s:%s H:%5.1f W:%5.1f P:%5.1f F:%d", OrvFieldTypeName(type), face,
                            F64(size, 16), F64(size, 24), F64(size, 32), I32(size, 4));
      } else {
        text = plat::Format(u"%s??", OrvFieldTypeName(type));
      }
      break;
    case 27:
      text = OrvFieldTypeName(type);
      if (!typeField->noteDef || !typeField->noteDef->HasField()) text += u"??";
      break;
    case 30:
      text = BlobDisplay(v, U32(v, 8) + 12);
      break;
    case 31:
      text = DbInCellDisplay(v, U32(v, 8) + 12);
      break;
    case 32:
      if (s.enumList)
        for (const OrvEnumEntry& e : s.enumList->entries)
          if (e.value == I32(v, 0)) {
            text = d.Framed(TextOfSlot(e.text, 256));
            break;
          }
      break;
    default:
      break;
  }
  size_t n = text.size() < static_cast<size_t>(outSize - 1) ? text.size() : outSize - 1;
  std::memcpy(out, text.data(), n * 2);
  out[n] = 0;
}
