/*
 * Turns the text form of the symbology into records of a RenderParams. Each line is split at its
 * tabs, its two range fields are parsed first, and the first field then picks the record to fill.
 * A record is zeroed, filled and appended only once its fields have parsed, so a rejected line
 * adds nothing itself. Records of earlier lines stay in the set on failure; the loader drops the
 * whole set then, and otherwise sorts the arc pens.
 */
#include "exchange/cad/sxf_render_set.h"

#include <climits>
#include <cstring>
#include <sstream>
#include <vector>

#include "foundation/qy_codepage.h"
#include "render/symbology/render_params.h"

namespace {

constexpr unsigned kUtf8CodePage = 65001;

// An empty field between two tabs is kept, but a tab at the very end adds none: "a\t\tb" gives
// three fields, "a\t" one.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

// Base 0 takes decimal, 0x hex and leading-zero octal. Values up to UINT_MAX pass so that a full
// 32-bit word can be written: 0xFFFFFFFF is stored as -1.
bool ParseInt(const std::string& text, int32_t* value) {
  if (text == "min") return *value = INT_MIN, true;
  if (text == "max") return *value = INT_MAX, true;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 0);
  if (end == text.c_str() || *end != 0 || v < INT_MIN || v > UINT_MAX) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

bool ParseFloat(const std::string& text, float* value) {
  char* end = nullptr;
  *value = std::strtof(text.c_str(), &end);
  return end != text.c_str() && *end == 0;
}

// Cuts the text one unit short of the array, so the zero fill always leaves a terminator.
void SetCaption(char16_t* caption, const std::string& utf8) {
  std::memset(caption, 0, kSymbolCaptionLength * sizeof(char16_t));
  if (utf8 == "-") return;
  std::u16string text = QyMultiByteToWideStr(utf8, kUtf8CodePage);
  if (text.size() > kSymbolCaptionLength - 1) text.resize(kSymbolCaptionLength - 1);
  std::copy(text.begin(), text.end(), caption);
}

bool TakeLine(const std::vector<std::string>& f, RenderParams* set) {
  if (f.size() < 4) return false;
  int32_t range0 = 0, range1 = 0;
  if (!ParseInt(f[2], &range0) || !ParseInt(f[3], &range1)) return false;
  if (f[0] == "ArcPen") {
    ArcPen pen;
    std::memset(static_cast<void*>(&pen), 0, sizeof pen);
    SetCaption(pen.Caption, f[1]);
    pen.Range0 = range0;
    pen.Range1 = range1;
    int32_t style = 0;
    if (f.size() < 5 || !ParseInt(f[4], &style)) return false;
    pen.Style = static_cast<uint32_t>(style);
    // Cannot wrap, as fewer than five fields were refused above; exactly five means a pen without
    // dashes.
    const size_t dashes = f.size() - 5;
    if (dashes > kDashStyleCount) return false;
    for (size_t i = 0; i < dashes; ++i)
      if (!ParseFloat(f[5 + i], &pen.DashStyle[i])) return false;
    pen.DashCount = static_cast<uint8_t>(dashes);
    set->AppendArcPens(&pen, 1, 0);
    return true;
  }
  if (f[0] == "PolBrush") {
    PolBrush brush;
    std::memset(static_cast<void*>(&brush), 0, sizeof brush);
    SetCaption(brush.Caption, f[1]);
    brush.Range0 = range0;
    brush.Range1 = range1;
    int red = 0, green = 0, blue = 0;
    int32_t pattern = 0;
    if (f.size() != 6 || std::sscanf(f[4].c_str(), "%d,%d,%d", &red, &green, &blue) != 3 ||
        !ParseInt(f[5], &pattern))
      return false;
    // Red sits in the low byte: "64,64,0" gives 64 + 64 * 256 = 16448.
    brush.Color = static_cast<uint32_t>(red | green << 8 | blue << 16);
    brush.ColorTP = 0xFFFFFF;  // white background
    brush.Pattern = static_cast<uint8_t>(pattern);
    set->AppendPolBrushes(&brush, 1, 0);
    return true;
  }
  if (f[0] == "PntPat") {
    PntPat pattern;
    std::memset(static_cast<void*>(&pattern), 0, sizeof pattern);
    SetCaption(pattern.Caption, f[1]);
    pattern.Range0 = range0;
    pattern.Range1 = range1;
    set->AppendPntPats(&pattern, 1, 0);
    return true;
  }
  return false;
}

}  // namespace

int SxfParseRenderTable(const std::string& text, RenderParams* set) {
  std::istringstream in(text);
  std::string line;
  int taken = 0;
  while (std::getline(in, line)) {
    // Without this, the carriage return of a CRLF file would stay on the last field and fail its
    // number parse.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (!TakeLine(SplitTabs(line), set)) return -1;
    ++taken;
  }
  return taken;
}
