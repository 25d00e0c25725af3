// Small readers shared by the XML forms of the map clients, and the one way
// they read an element: tables of the parts it holds (child elements,
// attributes), each a name compared without regard to ASCII letter case and
// the reader that keeps the part in its owner, most of them made from a
// member pointer.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "net/qy_xml_values.h"

class CFile;
class QyXmlWrite;
struct ScaleDispControl;

// Names compared without regard to ASCII letter case.
bool WebMapSameName(const char16_t* a, const char16_t* b);
// Element names compared without regard to ASCII letter case.
bool WebMapNamed(const COXParserElement* element, const char16_t* name);
std::u16string WebMapUpper(std::u16string text);
// "ScaleDispControl": all three values cleared, then the attributes present
// ("Ctrl", "MinDenomi", "MaxDenomi", any letter case).
void WebMapReadScaleControl(const COXParserElement* element, ScaleDispControl& control);
// Each element child of the node, in order.
void WebMapEachChild(const COXParserElement* element, const std::function<void(const COXParserElement*)>& visit);
// "Pass": the first child's letter text decoded under the key (deflated
// when compress is set) into the password; unchanged without a child.
void WebMapReadPassword(const COXParserElement* element, const std::u16string& key, int compress,
                        std::u16string& password);
// "<Pass>", the password's UTF-16LE bytes as letter lines of 60 and "</Pass>".
void WebMapWritePassword(QyXmlWrite& writer, int level, const std::u16string& key, int compress,
                         const std::u16string& password);
// A client's form begun on the file: encoding 2, the declaration and
// "<rootName>" at level 0, each level one indent character deep.
void WebMapBeginForm(QyXmlWrite& writer, CFile* file, char16_t indent, const char16_t* rootName);
// "<name>text</name>" on a line of its own, the text escaped.
void WebMapWriteText(QyXmlWrite& writer, int level, const char16_t* name, const std::u16string& text);

// ---------------------------------------------------------------- part tables

// A text element kept in a member, read and written by the same row;
// written whatever its text when "always" is set, else only when not empty.
template <typename Owner>
struct WebMapTextField {
  const char16_t* name;
  std::u16string Owner::*field;
  bool always = true;
};

// A child element and how its owner keeps it.
template <typename Owner>
struct WebMapElementPart {
  const char16_t* name;
  void (*read)(const COXParserElement* element, Owner& owner);
};

// An attribute and how its owner keeps it.
template <typename Owner>
struct WebMapAttributePart {
  const char16_t* name;
  void (*read)(const COXAttribute* attribute, Owner& owner);
};

template <typename Member>
struct WebMapMemberOf;
template <typename Owner, typename Value>
struct WebMapMemberOf<Value Owner::*> {
  using OwnerType = Owner;
  using ValueType = Value;
};
template <auto Member>
using WebMapOwnerOf = typename WebMapMemberOf<decltype(Member)>::OwnerType;
template <auto Member>
using WebMapValueOf = typename WebMapMemberOf<decltype(Member)>::ValueType;

// Part readers made from a member: the element's text, the text added to a
// list, its text as an integer or a number; an attribute as an integer (the
// low bits for a narrower member), a number (rounded to a float member) or a
// colour.
template <auto Member>
void WebMapText(const COXParserElement* e, WebMapOwnerOf<Member>& owner) {
  owner.*Member = QyXmlElementText(e);
}
template <auto Member>
void WebMapTextAdded(const COXParserElement* e, WebMapOwnerOf<Member>& owner) {
  (owner.*Member).push_back(QyXmlElementText(e));
}
template <auto Member>
void WebMapInt(const COXParserElement* e, WebMapOwnerOf<Member>& owner) {
  owner.*Member = QyXmlElementInt(e);
}
template <auto Member>
void WebMapDouble(const COXParserElement* e, WebMapOwnerOf<Member>& owner) {
  owner.*Member = QyXmlElementDouble(e);
}
template <auto Member>
void WebMapAttrInt(const COXAttribute* a, WebMapOwnerOf<Member>& owner) {
  owner.*Member = static_cast<WebMapValueOf<Member>>(QyXmlAttrInt(a));
}
template <auto Member>
void WebMapAttrDouble(const COXAttribute* a, WebMapOwnerOf<Member>& owner) {
  owner.*Member = static_cast<WebMapValueOf<Member>>(QyXmlAttrDouble(a));
}
template <auto Member>
void WebMapAttrColor(const COXAttribute* a, WebMapOwnerOf<Member>& owner) {
  owner.*Member = QyXmlAttrColor(a);
}

// The text field the element is named for, set from its text; false when
// the table names none.
template <typename Owner, std::size_t N>
bool WebMapReadText(const COXParserElement* e, const WebMapTextField<Owner> (&table)[N], Owner& owner) {
  for (const WebMapTextField<Owner>& row : table)
    if (WebMapNamed(e, row.name)) {
      owner.*row.field = QyXmlElementText(e);
      return true;
    }
  return false;
}

// The part the element is named for, read into the owner; false when the
// table names none.
template <typename Owner, std::size_t N>
bool WebMapReadPart(const COXParserElement* e, const WebMapElementPart<Owner> (&table)[N], Owner& owner) {
  for (const WebMapElementPart<Owner>& row : table)
    if (WebMapNamed(e, row.name)) {
      row.read(e, owner);
      return true;
    }
  return false;
}

// Each element child read by the table, in order; those it does not name
// are passed over.
template <typename Owner, std::size_t N>
void WebMapReadChildren(const COXParserElement* e, const WebMapElementPart<Owner> (&table)[N], Owner& owner) {
  WebMapEachChild(e, [&](const COXParserElement* child) { WebMapReadPart(child, table, owner); });
}

// Each attribute read by the table, in order; those it does not name are
// passed over.
template <typename Owner, std::size_t N>
void WebMapReadAttributes(const COXParserElement* e, const WebMapAttributePart<Owner> (&table)[N], Owner& owner) {
  for (int i = 0; i < e->NumAttributes(); ++i) {
    const COXAttribute* a = e->GetAttribute(i);
    for (const WebMapAttributePart<Owner>& row : table)
      if (WebMapSameName(a->GetName(), row.name)) {
        row.read(a, owner);
        break;
      }
  }
}

// A child element read by its own part table into a fresh value that is
// added to a list of the owner.
template <auto List, const auto& Parts>
void WebMapAdded(const COXParserElement* e, WebMapOwnerOf<List>& owner) {
  typename WebMapValueOf<List>::value_type value;
  WebMapReadChildren(e, Parts, value);
  (owner.*List).push_back(std::move(value));
}

// A client's whole form: at the root ("[Root]" or the client's own element,
// nested ones too) each child in turn, elsewhere the text field or part the
// element is named for. 1 for the root and for a part the tables name.
template <typename Owner, std::size_t T, std::size_t P>
int WebMapReadForm(const COXParserObject* node, const char16_t* rootName, const WebMapTextField<Owner> (&texts)[T],
                   const WebMapElementPart<Owner> (&parts)[P], Owner& owner) {
  if (node == nullptr || !node->IsElement()) return 0;
  const auto* e = static_cast<const COXParserElement*>(node);
  if (WebMapNamed(e, u"[Root]") || WebMapNamed(e, rootName)) {
    WebMapEachChild(e, [&](const COXParserElement* child) { WebMapReadForm(child, rootName, texts, parts, owner); });
    return 1;
  }
  return WebMapReadText(e, texts, owner) || WebMapReadPart(e, parts, owner) ? 1 : 0;
}
