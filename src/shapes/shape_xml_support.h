// What the drawing-element and quick-shape XML readers share: names compared
// without regard to case and walks over a node's attributes and child
// elements.
#pragma once
#include <string_view>

#include "net/xml_node.h"
#include "net/xml_text_compare.h"

namespace shape_xml {

inline bool SameNoCase(const char16_t* a, const char16_t* b) {
  return a && b && XmlEqualsNoCase(std::u16string_view(a), std::u16string_view(b));
}

// visit(name, attribute) for every attribute of the node.
template <class Visit>
void ForEachAttr(const COXParserElement* node, Visit visit) {
  for (int i = 0; i < node->NumAttributes(); ++i) {
    const COXAttribute* a = node->GetAttribute(i);
    visit(a->GetName(), a);
  }
}

// visit(child) for every child element of the node.
template <class Visit>
void ForEachChild(const COXParserElement* node, Visit visit) {
  for (int i = 0; i < node->NumObjects(); ++i) {
    COXParserObject* child = node->GetObject(i);
    if (child && child->IsElement()) visit(static_cast<const COXParserElement*>(child));
  }
}

}  // namespace shape_xml
