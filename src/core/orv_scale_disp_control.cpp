#include "core/orv_scale_disp_control.h"

#include <cmath>

#include "core/orv_le.h"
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

void ScaleDispControl::StoreTo(uint8_t* bytes) const {
  orv_le::PutI32(bytes, Ctrl);
  orv_le::PutF32(bytes + 4, MinDenomi);
  orv_le::PutF32(bytes + 8, MaxDenomi);
}

void ScaleDispControl::LoadFrom(const uint8_t* bytes) {
  Ctrl = orv_le::GetI32(bytes);
  MinDenomi = orv_le::GetF32(bytes + 4);
  MaxDenomi = orv_le::GetF32(bytes + 8);
}
