#include "net/xml_node.h"

#include "net/xml_text_compare.h"

const COXAttribute* COXParserElement::FindAttribute(const char16_t* name) const {
  if (!name) return nullptr;
  for (uint32_t i = 0; i < attr_count_; ++i) {
    const char16_t* a = Attrs()[i].GetName();
    const char16_t* b = name;
    while (*a && *a == *b) ++a, ++b;
    if (*a == *b) return Attrs() + i;
  }
  return nullptr;
}

const COXAttribute* COXParserElement::FindAttributeNoCase(const char16_t* name) const {
  if (!name) return nullptr;
  for (uint32_t i = 0; i < attr_count_; ++i)
    if (XmlEqualsNoCase(Attrs()[i].GetName(), name)) return Attrs() + i;
  return nullptr;
}
