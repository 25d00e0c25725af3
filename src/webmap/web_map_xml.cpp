#include "webmap/web_map_xml.h"

#include "core/orv_scale_disp_control.h"
#include "net/qy_xml_values.h"

namespace {
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
}  // namespace

bool WebMapNamed(const COXParserElement* e, const char16_t* name) {
  const char16_t* a = e->GetName();
  for (; *a != 0 && *name != 0; ++a, ++name)
    if (Lower(*a) != Lower(*name)) return false;
  return *a == 0 && *name == 0;
}

std::u16string WebMapUpper(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return text;
}

void WebMapReadScaleControl(const COXParserElement* e, ScaleDispControl& s) {
  s = ScaleDispControl();
  for (int i = 0; i < e->NumAttributes(); ++i) {
    const COXAttribute* a = e->GetAttribute(i);
    const std::u16string name = WebMapUpper(a->GetName());
    if (name == u"CTRL") s.Ctrl = QyXmlAttrInt(a);
    else if (name == u"MINDENOMI") s.MinDenomi = static_cast<float>(QyXmlAttrDouble(a));
    else if (name == u"MAXDENOMI") s.MaxDenomi = static_cast<float>(QyXmlAttrDouble(a));
  }
}
