#include "core/orv_scale_disp_control.h"

#include <cmath>

#include "core/orv_field_io.h"
#include "net/qy_xml_values.h"
#include "net/xml_node.h"

int ScaleDispControl::ReadXml(const COXParserElement* element, ScaleDispControl* control) {
  if (control == nullptr) return 0;
  *control = ScaleDispControl();
  if (element == nullptr) return 0;
  const COXAttribute* ctrl = element->FindAttributeNoCase(u"Ctrl");
  const COXAttribute* minimum = element->FindAttributeNoCase(u"MinDenomi");
  const COXAttribute* maximum = element->FindAttributeNoCase(u"MaxDenomi");
  if (ctrl) control->Ctrl = QyXmlAttrInt(ctrl);
  if (minimum) control->MinDenomi = static_cast<float>(QyXmlAttrDouble(minimum));
  if (maximum) control->MaxDenomi = static_cast<float>(QyXmlAttrDouble(maximum));
  return ctrl && minimum && maximum ? 1 : 0;
}

int ScaleDispControl::IsShownAt(const ScaleDispControl& control, double s) {
  if (control.Ctrl == 0 || s <= 0) return 1;
  if (s >= 10) s = std::round(s);  // half away from zero
  else if (s >= 1) s = std::round(s * 10) / 10;
  const double lo = s - 1e-6;
  const double hi = s + 1e-6;
  const double minimum = control.MinDenomi;
  const double maximum = control.MaxDenomi;
  if (maximum <= 0 && minimum <= 0) return 1;
  if (maximum <= 0) return minimum >= lo ? 1 : 0;
  if (minimum <= 0) return hi >= maximum ? 1 : 0;
  return hi >= maximum && minimum >= lo ? 1 : 0;
}

namespace {

template <class IO, class Control>
void ScaleDispControlFields(IO& io, Control& control) {
  io.I32(0, control.Ctrl);
  io.F32(4, control.MinDenomi);
  io.F32(8, control.MaxDenomi);
}

}  // namespace

void ScaleDispControl::StoreTo(uint8_t* bytes) const {
  OrvFieldStore io(bytes);
  ScaleDispControlFields(io, *this);
}

void ScaleDispControl::LoadFrom(const uint8_t* bytes) {
  OrvFieldLoad io(bytes);
  ScaleDispControlFields(io, *this);
}
