// A small mutable XML tree for the parts of a workbook package: parsed by
// the shared XML parser, changed in place and written back as UTF-8.
// Attribute values are kept as written (entity references stay escaped), so
// that what the workbook layer does not touch is written back unchanged.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct XlsxNode {
  enum Kind { kElement, kText, kCData, kComment };
  Kind kind = kElement;
  std::string name;  // element name, or the (unescaped) text of other kinds
  std::vector<std::pair<std::string, std::string>> attrs;  // values escaped
  std::vector<std::unique_ptr<XlsxNode>> children;

  static std::unique_ptr<XlsxNode> Element(std::string name);
  std::unique_ptr<XlsxNode> Clone() const;

  // The local name (after any "prefix:").
  std::string_view LocalName() const;
  // The attribute's unescaped value; empty when missing.
  std::string Attr(std::string_view attrName) const;
  bool HasAttr(std::string_view attrName) const;
  // Sets (escaping) or adds the attribute; RemoveAttr drops it.
  XlsxNode& SetAttr(std::string_view attrName, std::string_view value);
  void RemoveAttr(std::string_view attrName);

  // First child element of that local name, or null.
  XlsxNode* Child(std::string_view localName) const;
  // Child elements of that local name in order.
  std::vector<XlsxNode*> Children(std::string_view localName) const;
  XlsxNode& Append(std::unique_ptr<XlsxNode> child);
  // The text of the element's text children joined.
  std::string Text() const;
  void SetText(std::string_view text);
};

// Parses a part; null when it is not well-formed XML.
std::unique_ptr<XlsxNode> XlsxParse(const std::string& bytes);
// The element as a part: the XML declaration, then the element.
std::string XlsxSerialize(const XlsxNode& root);
void XlsxWriteNode(const XlsxNode& node, std::string& out);

// Escaping of text and attribute values; XlsxUnescape reverses it.
void XlsxAppendEscaped(std::string& out, std::string_view text, bool attribute);
std::string XlsxEscape(std::string_view text, bool attribute = true);
std::string XlsxUnescape(std::string_view text);
