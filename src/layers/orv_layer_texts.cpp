// The height and coordinate texts of a layer: the owner project's when the
// layer belongs to one, else the layer's own plain forms.
#include "layers/orv_layer_texts.h"

#include <cstdio>

#include "foundation/qy_angle_format.h"
#include "foundation/qy_number_format.h"
#include "layers/orv_layer.h"

namespace {

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

}  // namespace

const OrvLayerTextFormatter* OrvLayerTextFormatterOf(const OrvBase* project) {
  return dynamic_cast<const OrvLayerTextFormatter*>(project);
}

std::u16string OrvLayer::FormatHeight(double value, int withUnit, int grouped) const {
  if (const OrvLayerTextFormatter* project = OrvLayerTextFormatterOf(GetOwnerProject()))
    return project->FormatHeight(value, (withUnit ? 1u : 0u) | (grouped ? 2u : 0u));
  std::u16string text;
  if (grouped) {
    text = QyFormatNumberGroupedStr(value, 3);
  } else {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    text = Ascii(buffer);
  }
  if (withUnit) text += u"(m)";
  return text;
}

std::u16string OrvLayer::FormatCoordinate(const _FPOINT& point, int kind, int decimals, int option,
                                          int grouped) const {
  if (kind == 0) kind = GetBlock().Type;
  if (kind == kCoordDegrees) {
    char16_t buffer[256] = {};
    QyFormatLonLat(point, static_cast<unsigned>(decimals) & kQyLonLatDecimalsMask, buffer);
    return buffer;
  }
  // Paper millimetres are the project's text too; a layer outside any
  // project writes them in its own plain form below.
  if (const OrvLayerTextFormatter* project = OrvLayerTextFormatterOf(GetOwnerProject()))
    return project->FormatCoordinate(point, kind, decimals, option, grouped);
  const double first = kind == kCoordPlane ? point.y : point.x;
  const double second = kind == kCoordPlane ? point.x : point.y;
  if (grouped) return QyFormatNumberGroupedStr(first, decimals) + u" " + QyFormatNumberGroupedStr(second, decimals);
  char format[32];
  std::snprintf(format, sizeof format, "%%.%df %%.%df", decimals, decimals);
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, format, first, second);
  return Ascii(buffer);
}

int OrvLayer::IsKindDbTitleFixed(int kind) const {
  const int slot = OrvLayerKindSlot(kind);
  return slot >= 0 ? GetTitleFixed(slot) : 0;
}
