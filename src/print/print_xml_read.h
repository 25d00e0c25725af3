// What the print records' readers share: element names compared without
// regard to case, attributes read by their exact names (a missing one keeps
// its field), the child elements of an element, and narrow texts of older
// records.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/qy_xml_values.h"
#include "net/xml_node.h"
#include "net/xml_text_compare.h"

inline bool PrintNameIs(const char16_t* name, const char16_t* wanted) {
  return name != nullptr && XmlEqualsNoCase(name, wanted);
}

template <class T>
void PrintReadIntAttr(const COXParserElement* element, const char16_t* name, T* value) {
  if (const COXAttribute* attr = element->FindAttribute(name)) *value = static_cast<T>(QyXmlAttrInt(attr));
}

inline void PrintReadDoubleAttr(const COXParserElement* element, const char16_t* name, double* value) {
  if (const COXAttribute* attr = element->FindAttribute(name)) *value = QyXmlAttrDouble(attr);
}

template <class Visit>
void PrintForEachChildElement(const COXParserElement* element, Visit visit) {
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* child = element->GetObject(i);
    if (child && child->GetType() == QyXmlNodeElement) visit(static_cast<const COXParserElement*>(child));
  }
}

// A NUL-terminated text of at most count bytes in the system code page.
std::u16string PrintNarrowText(const uint8_t* bytes, size_t count);
