// OrvPaint's colour filter lookups: colours, pen widths, line styles, bytes,
// text sizes and fonts substituted or hidden by the project's filter tables.
#include <cmath>
#include <cstring>

#include "platform/plat_logfont.h"
#include "render/paint/orv_paint.h"

namespace {

// Turns a height into a whole number of thousandths, rounded away from zero, so that it can serve
// as an exact lookup key: 2.5 gives 2500 and -2.5 gives -2500. Nearby heights can share a key, so
// the caller still compares the real values.
long long SizeKey(double height) {
  const double v = height * 1000;
  return v >= 0 ? static_cast<long long>(v + 0.5) : static_cast<long long>(v - 0.5);
}

// Stops at the array's end as well as at a null, since a name that fills the array has no
// terminator.
std::u16string FaceName(const plat::LOGFONTW& font) {
  std::u16string face;
  for (int i = 0; i < plat::kLfFaceSize && font.lfFaceName[i] != 0; ++i) face.push_back(font.lfFaceName[i]);
  return face;
}

}  // namespace

// Bits 24 to 26 and bit 31 must agree. With bit 31 clear the colour is not compared, so 0x010000FF
// and 0x0100FF00 count as the same. With it set, bit 28 must agree too, and the low 24 bits matter
// only while bit 28 is clear: 0x810000FF and 0x8100FF00 differ.
int SameTextEffect(uint32_t a, uint32_t b) {
  if (((a >> 24) & 7) != ((b >> 24) & 7)) return 0;
  if ((a & 0x80000000u) != (b & 0x80000000u)) return 0;
  if ((a & 0x80000000u) == 0) return 1;
  if ((a & 0x10000000u) != (b & 0x10000000u)) return 0;
  if ((a & 0x10000000u) == 0 && (a & 0xFFFFFFu) != (b & 0xFFFFFFu)) return 0;
  return 1;
}

// Answers 1 when the colour is to be hidden and 0 otherwise, whether or not it was replaced. In
// mode 1 a colour missing from a non-empty table is hidden. An entry with top byte 2 hides; any
// other replaces the colour by its low 24 bits.
int OrvPaint::FilterColor(uint32_t& color) const {
  if (colorFilterColor.empty()) return 0;
  auto it = colorFilterColor.find(color);
  if (it == colorFilterColor.end()) return colorFilterMode == 1 ? 1 : 0;
  if ((it->second >> 24) == 2) return 1;
  color = it->second & 0xFFFFFFu;
  return 0;
}

// A negative entry hides the pen; a missing one leaves the width alone.
int OrvPaint::FilterPenWidth(float& width) const {
  auto it = colorFilterPenWidth.find(width);
  if (it == colorFilterPenWidth.end()) return 0;
  if (it->second < 0) return 1;
  width = it->second;
  return 0;
}

int OrvPaint::FilterLineStyle(uint32_t& style) const {
  auto it = colorFilterLineStyle.find(static_cast<int>(style & 0xF));
  if (it == colorFilterLineStyle.end()) return 0;
  if (it->second < 0) return 1;
  // Only the low four bits are looked up and replaced: style 0x12 with an entry 2 to 0 becomes
  // 0x10.
  style = (style & ~0xFu) | (static_cast<uint32_t>(it->second) & 0xFu);
  return 0;
}

int OrvPaint::FilterByteValue(uint8_t& value) const {
  auto it = colorFilterByte.find(value);
  if (it == colorFilterByte.end()) return 0;
  if (it->second < 0) return 1;
  value = static_cast<uint8_t>(it->second & 0xFF);
  return 0;
}

// Here 1 means substituted, not hidden as in the lookups above. Without a match the result becomes
// a copy of the input, but a null input leaves it untouched.
int OrvPaint::FilterTextSizeAttr(const TextSizeAttr* attr, TextSizeAttr* result) const {
  if (attr == nullptr) return 0;
  if (!colorFilterSizeIndex.empty()) {
    auto range = colorFilterSizeIndex.equal_range(SizeKey(attr->height));
    for (auto it = range.first; it != range.second; ++it) {
      const int i = it->second;
      if (i < 0 || i >= static_cast<int>(colorFilterSizeFrom.size()) ||
          i >= static_cast<int>(colorFilterSizeTo.size()))
        continue;
      const TextSizeAttr& s = colorFilterSizeFrom[i];
      if (std::fabs(s.height - attr->height) < 1e-10 && std::fabs(s.width - attr->width) < 1e-10 &&
          std::fabs(s.pitch - attr->pitch) < 1e-10 && s.flags == attr->flags && s.size == attr->size) {
        *result = colorFilterSizeTo[i];
        return 1;
      }
    }
  }
  *result = *attr;
  return 0;
}

// Unlike the size lookup, this leaves the result untouched when it answers 0, so the caller must
// go on with its own attribute. Face names pick the candidates and the first full match wins.
int OrvPaint::FilterFontAttr(const FontAttr* attr, FontAttr* result) const {
  if (attr == nullptr || colorFilterFontIndex.empty()) return 0;
  auto range = colorFilterFontIndex.equal_range(FaceName(attr->font));
  for (auto it = range.first; it != range.second; ++it) {
    const int i = it->second;
    if (i < 0 || i >= static_cast<int>(colorFilterFontFrom.size()) ||
        i >= static_cast<int>(colorFilterFontTo.size()))
      continue;
    const FontAttr& s = colorFilterFontFrom[i];
    if (SameTextEffect(s.effect, attr->effect) && s.hidden == attr->hidden &&
        s.font->lfWeight == attr->font->lfWeight && s.font->lfItalic == attr->font->lfItalic &&
        s.font->lfUnderline == attr->font->lfUnderline && s.font->lfStrikeOut == attr->font->lfStrikeOut) {
      *result = colorFilterFontTo[i];
      return 1;
    }
  }
  return 0;
}
