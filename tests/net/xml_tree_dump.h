// Compact text form of a parsed tree for comparisons in tests:
// element  name{attr="text" attr=#int}(children)   other nodes  K'text'
// with K one of C (CDATA), ! (comment), M (markup declaration), T (text),
// P (processing instruction); LF in texts shows as \n.
#pragma once
#include <string>

#include "net/xml_node.h"
#include "platform/plat_utf8.h"

inline std::string XmlDumpText(const char16_t* text) {
  std::string out;
  for (char c : plat::ToUtf8(text)) {
    if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

inline std::string XmlDump(const COXParserObject* node) {
  if (!node) return "<null>";
  if (!node->IsElement()) {
    static const char kinds[] = "?C!?MTP";
    return std::string(1, kinds[node->GetType()]) + "'" + XmlDumpText(node->GetText()) + "'";
  }
  auto* element = static_cast<const COXParserElement*>(node);
  std::string out = plat::ToUtf8(element->GetName());
  if (element->NumAttributes()) {
    out += "{";
    for (int i = 0; i < element->NumAttributes(); ++i) {
      const COXAttribute* a = element->GetAttribute(i);
      if (i) out += " ";
      out += plat::ToUtf8(a->GetName());
      if (a->GetType() == QyXmlAttrInteger) out += "=#" + std::to_string(a->GetIntValue());
      else out += "=\"" + XmlDumpText(a->GetStringValue()) + "\"";
    }
    out += "}";
  }
  if (element->NumObjects()) {
    out += "(";
    for (int i = 0; i < element->NumObjects(); ++i) {
      if (i) out += " ";
      out += XmlDump(element->GetObject(i));
      if (element->GetObject(i)->GetParent() != element) out += "<bad parent>";
    }
    out += ")";
  }
  return out;
}
