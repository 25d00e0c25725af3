#include "webmap/web_map_xml.h"

#include "core/orv_scale_disp_control.h"
#include <cstdlib>

#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"

namespace {
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
}  // namespace

bool WebMapSameName(const char16_t* a, const char16_t* b) {
  for (; *a != 0 && *b != 0; ++a, ++b)
    if (Lower(*a) != Lower(*b)) return false;
  return *a == 0 && *b == 0;
}

bool WebMapNamed(const COXParserElement* e, const char16_t* name) { return WebMapSameName(e->GetName(), name); }

std::u16string WebMapUpper(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return text;
}

void WebMapReadScaleControl(const COXParserElement* e, ScaleDispControl& s) {
  static constexpr WebMapAttributePart<ScaleDispControl> kAttributes[] = {
      {u"Ctrl", WebMapAttrInt<&ScaleDispControl::Ctrl>},
      {u"MinDenomi", WebMapAttrDouble<&ScaleDispControl::MinDenomi>},
      {u"MaxDenomi", WebMapAttrDouble<&ScaleDispControl::MaxDenomi>},
  };
  s = ScaleDispControl();
  WebMapReadAttributes(e, kAttributes, s);
}

void WebMapEachChild(const COXParserElement* e, const std::function<void(const COXParserElement*)>& visit) {
  for (int i = 0; i < e->NumObjects(); ++i) {
    const COXParserObject* child = e->GetObject(i);
    if (child != nullptr && child->IsElement()) visit(static_cast<const COXParserElement*>(child));
  }
}

void WebMapReadPassword(const COXParserElement* e, const std::u16string& key, int compress, std::u16string& password) {
  if (e->NumObjects() == 0) return;
  int count = 0;
  uint8_t* bytes = QyXmlReadBlob(e->GetObject(0), compress, key.c_str(), &count);
  if (bytes == nullptr) return;
  password.assign(reinterpret_cast<const char16_t*>(bytes), static_cast<size_t>(count / 2));
  std::free(bytes);
}

void WebMapWritePassword(QyXmlWrite& w, int level, const std::u16string& key, int compress,
                         const std::u16string& password) {
  constexpr int kLineWidth = 60;
  w.WriteLineAt(level, u"<Pass>");
  w.WriteBlob(password.data(), static_cast<int>(password.size() * 2), compress, key.c_str(), kLineWidth);
  w.WriteLineAt(level, u"</Pass>");
}

void WebMapBeginForm(QyXmlWrite& w, CFile* file, char16_t indent, const char16_t* rootName) {
  w.SetFile(file);
  w.SetIndentChar(indent);
  w.SetIndentWidth(1);
  w.SetEncoding(2);
  w.WriteDeclaration();
  w.WriteLineAt(0, u"<" + std::u16string(rootName) + u">");
}

void WebMapWriteText(QyXmlWrite& w, int level, const char16_t* name, const std::u16string& text) {
  const std::u16string n(name);
  w.WriteLineAt(level, u"<" + n + u">" + QyXmlEscape(text, 1) + u"</" + n + u">");
}
