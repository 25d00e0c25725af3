// One cell as the text of a DBF field, for the Shapefile writer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "attrdb/day_serial.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_dbf_value.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_tidy_round.h"
#include "foundation/qy_utf8.h"

namespace {

constexpr int kMostBytes = 8192;
constexpr int kExtraDegreeDecimals = 4;
constexpr int kTidyFromDecimals = 10;
constexpr int32_t kRoundingModeMask = 3;
constexpr int32_t kFloorMode = 1;
constexpr uint8_t kDateFormMask = 0x0F;

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::strlen(text)); }

std::u16string Fixed(double x, int width, int precision) {
  char text[512];
  std::snprintf(text, sizeof text, "%*.*f", std::clamp(width, 0, 255), std::clamp(precision, 1, 100), x);
  return Ascii(text);
}

double ReadDouble(const void* value) {
  double x;
  std::memcpy(&x, value, 8);
  return x;
}

// The bytes of the text in the chosen encoding.
std::string Encode(const std::u16string& text, int options) {
  if (options & kDbfValueUtf8Units) {
    std::string out(text.size() * 3 + 1, '\0');
    out.resize(static_cast<size_t>(QyWideToUtf8Units(text.c_str(), static_cast<int>(text.size()), out.data())));
    return out;
  }
  if (options & kDbfValueUtf8) return QyWideToMultiByteStr(std::u16string_view(text), 65001);
  std::string out(text.size() * 2 + 2, '\0');
  const int n = QyWideToAnsi(text.c_str(), static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

}  // namespace

void OrvDb::FormatDbfValue(int field, int32_t record, char* buffer, int size, int options) {
  if (!buffer || size <= 0) return;
  size = std::min(size, kMostBytes);
  buffer[0] = '\0';
  OrvDbField* exported = GetField(field);
  if (!exported) return;
  const void* value = nullptr;
  OrvDbField* holder = nullptr;
  bool isNull = false;
  if (options & kDbfValueFollowLinks) {
    OrvDbCellRef ref;
    if (!LocateCell(field, record, &ref, 10)) return;
    value = ref.value, holder = ref.field, isNull = ref.isNull != 0;
  } else {
    value = GetCellString(field, record, 0, &holder);
    if (value && holder) isNull = holder->IsNull(record) != 0;
  }
  if (!value || !holder) return;
  const bool zeroEmpty = (options & kDbfValueZeroEmpty) && holder->ZeroNul;

  std::u16string text;
  switch (holder->Type) {
    case kOrvFieldString: {
      text = static_cast<const char16_t*>(value);
      if (text.size() > static_cast<size_t>(size - 1)) text.resize(static_cast<size_t>(size - 1));
      break;
    }
    case kOrvFieldInteger:
    case kOrvFieldIntegerZeroForward: {
      int32_t v;
      std::memcpy(&v, value, 4);
      if (!(zeroEmpty && v == 0) && !isNull) text = Ascii(std::to_string(v).c_str());
      break;
    }
    case kOrvFieldInteger64: {
      int64_t v;
      std::memcpy(&v, value, 8);
      text = Ascii(std::to_string(v).c_str());
      break;
    }
    case kOrvFieldReal:
    case kOrvFieldAlpha:
    case kOrvFieldRotation: {
      OrvDbCellRef ref;
      ref.field = holder, ref.value = value;
      double x = OrvCellRefDouble(ref);
      if (std::isnan(x) || (zeroEmpty && x == 0) || isNull) break;
      const int decimals = holder->Disp2;
      const int precision = (holder->DispFlags & kOrvDispHex) ? decimals + kExtraDegreeDecimals : decimals;
      const int32_t mode = holder->ModeEx & kRoundingModeMask;
      if ((options & kDbfValueRound) && mode != kFloorMode) {
        x = QyRoundDecimals(x, decimals, mode);
      } else if (decimals >= kTidyFromDecimals) {
        x = QyTidyDouble(x);
      } else {
        const double p = std::floor(std::pow(10.0, std::max(decimals, 0)) + 0.1);
        x = std::round(x * p) / p;
      }
      text = Fixed(x, exported->Disp1, precision);
      break;
    }
    case kOrvFieldDegree: {
      const double x = ReadDouble(value);
      if (std::isnan(x) || (zeroEmpty && x == 0)) break;
      text = Fixed(QyTidyDouble(x), exported->Disp1, holder->Disp2 + kExtraDegreeDecimals);
      break;
    }
    case kOrvFieldDateTime:
      if ((holder->DateTimeType & kDateFormMask) == 0) {
        OrvDateParts parts;
        if (OrvDateToParts(ReadDouble(value), parts)) {
          char digits[32];
          std::snprintf(digits, sizeof digits, "%04d%02d%02d", parts.year, parts.month, parts.day);
          text = Ascii(digits);
        }
        break;
      }
      text = exported->ValueTextStr(value);
      break;
    case kOrvFieldEnum:
      if ((options & kDbfValueFollowLinks) && exported->enumList) {
        int32_t v;
        std::memcpy(&v, value, 4);
        for (const OrvEnumEntry& entry : exported->enumList->entries)
          if (entry.value == v) {
            text = entry.text;
            break;
          }
        break;
      }
      text = exported->ValueTextStr(value);
      break;
    default:
      text = exported->ValueTextStr(value);
  }

  // The bytes, cut at a character boundary so that they fit with the zero.
  std::string bytes = Encode(text, options);
  while (bytes.size() > static_cast<size_t>(size - 1) && !text.empty()) {
    // At most three bytes a unit: cut at least a third of the excess.
    const size_t excess = bytes.size() - static_cast<size_t>(size - 1);
    const size_t keep = text.size() - std::min(text.size(), std::max<size_t>(1, excess / 3));
    const bool pair = keep > 0 && text[keep] >= 0xDC00 && text[keep] <= 0xDFFF && text[keep - 1] >= 0xD800 &&
                      text[keep - 1] <= 0xDBFF && !(options & kDbfValueUtf8Units);
    text.resize(pair ? keep - 1 : keep);
    bytes = Encode(text, options);
  }
  if (bytes.size() > static_cast<size_t>(size - 1)) bytes.clear();
  std::memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = '\0';
}
