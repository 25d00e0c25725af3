#include "tools/xlsx_xml.h"

#include <cstdlib>

#include "net/qy_xml_parser.h"
#include "net/qy_xml_values.h"
#include "platform/plat_utf8.h"

std::unique_ptr<XlsxNode> XlsxNode::Element(std::string name) {
  auto node = std::make_unique<XlsxNode>();
  node->name = std::move(name);
  return node;
}

std::unique_ptr<XlsxNode> XlsxNode::Clone() const {
  auto copy = std::make_unique<XlsxNode>();
  copy->kind = kind;
  copy->name = name;
  copy->attrs = attrs;
  copy->children.reserve(children.size());
  for (const auto& child : children) copy->children.push_back(child->Clone());
  return copy;
}

std::string_view XlsxNode::LocalName() const {
  std::string_view view(name);
  const size_t colon = view.find(':');
  return colon == std::string_view::npos ? view : view.substr(colon + 1);
}

std::string XlsxNode::Attr(std::string_view attrName) const {
  for (const auto& [key, value] : attrs)
    if (key == attrName) return XlsxUnescape(value);
  return {};
}

bool XlsxNode::HasAttr(std::string_view attrName) const {
  for (const auto& attr : attrs)
    if (attr.first == attrName) return true;
  return false;
}

XlsxNode& XlsxNode::SetAttr(std::string_view attrName, std::string_view value) {
  for (auto& [key, stored] : attrs)
    if (key == attrName) {
      stored = XlsxEscape(value);
      return *this;
    }
  attrs.emplace_back(std::string(attrName), XlsxEscape(value));
  return *this;
}

void XlsxNode::RemoveAttr(std::string_view attrName) {
  for (auto it = attrs.begin(); it != attrs.end(); ++it)
    if (it->first == attrName) {
      attrs.erase(it);
      return;
    }
}

XlsxNode* XlsxNode::Child(std::string_view localName) const {
  for (const auto& child : children)
    if (child->kind == kElement && child->LocalName() == localName) return child.get();
  return nullptr;
}

std::vector<XlsxNode*> XlsxNode::Children(std::string_view localName) const {
  std::vector<XlsxNode*> found;
  for (const auto& child : children)
    if (child->kind == kElement && child->LocalName() == localName) found.push_back(child.get());
  return found;
}

XlsxNode& XlsxNode::Append(std::unique_ptr<XlsxNode> child) {
  children.push_back(std::move(child));
  return *children.back();
}

std::string XlsxNode::Text() const {
  std::string text;
  for (const auto& child : children)
    if (child->kind == kText || child->kind == kCData) text += child->name;
  return text;
}

void XlsxNode::SetText(std::string_view text) {
  children.clear();
  auto node = std::make_unique<XlsxNode>();
  node->kind = kText;
  node->name = std::string(text);
  children.push_back(std::move(node));
}

namespace {

std::unique_ptr<XlsxNode> Convert(const COXParserElement* element) {
  auto node = XlsxNode::Element(plat::ToUtf8(element->GetName()));
  node->attrs.reserve(static_cast<size_t>(element->NumAttributes()));
  for (int i = 0; i < element->NumAttributes(); ++i) {
    const COXAttribute* attr = element->GetAttribute(i);
    std::string value = attr->GetType() == QyXmlAttrInteger ? std::to_string(attr->GetIntValue())
                                                            : plat::ToUtf8(attr->GetStringValue());
    node->attrs.emplace_back(plat::ToUtf8(attr->GetName()), std::move(value));
  }
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    switch (object->GetType()) {
      case QyXmlNodeElement:
        node->children.push_back(Convert(static_cast<const COXParserElement*>(object)));
        break;
      case QyXmlNodeText:
      case QyXmlNodeCData:
      case QyXmlNodeComment: {
        auto text = std::make_unique<XlsxNode>();
        text->kind = object->GetType() == QyXmlNodeText    ? XlsxNode::kText
                     : object->GetType() == QyXmlNodeCData ? XlsxNode::kCData
                                                           : XlsxNode::kComment;
        text->name = plat::ToUtf8(object->GetText());
        node->children.push_back(std::move(text));
        break;
      }
      default:
        break;  // the declaration is written anew; other markup has no place in a package part
    }
  }
  return node;
}

}  // namespace

std::unique_ptr<XlsxNode> XlsxParse(const std::string& bytes) {
  std::string buffer = bytes;
  QyXmlParser parser;
  if (buffer.empty() ||
      !parser.ParseBuffer(reinterpret_cast<unsigned char*>(buffer.data()), static_cast<uint32_t>(buffer.size())))
    return nullptr;
  COXParserElement* root = parser.GetRoot();
  for (int i = 0; root && i < root->NumObjects(); ++i) {
    const COXParserObject* object = root->GetObject(i);
    if (object->IsElement()) return Convert(static_cast<const COXParserElement*>(object));
  }
  return nullptr;
}

void XlsxAppendEscaped(std::string& out, std::string_view text, bool attribute) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (attribute) out += "&quot;";
        else out += c;
        break;
      case '\n':
        if (attribute) out += "&#10;";
        else out += c;
        break;
      case '\r': out += "&#13;"; break;
      case '\t':
        if (attribute) out += "&#9;";
        else out += c;
        break;
      default:
        // Control characters have no place in XML 1.0 text; they are dropped.
        if (static_cast<unsigned char>(c) >= 0x20 || c < 0) out += c;
        break;
    }
  }
}

std::string XlsxEscape(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size());
  XlsxAppendEscaped(out, text, attribute);
  return out;
}

std::string XlsxUnescape(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  return plat::ToUtf8(QyXmlUnescape(plat::FromUtf8(text).c_str()));
}

void XlsxWriteNode(const XlsxNode& node, std::string& out) {
  switch (node.kind) {
    case XlsxNode::kText:
      XlsxAppendEscaped(out, node.name, false);
      return;
    case XlsxNode::kCData:
      out += "<![CDATA[";
      out += node.name;
      out += "]]>";
      return;
    case XlsxNode::kComment:
      out += "<!--";
      out += node.name;
      out += "-->";
      return;
    case XlsxNode::kElement:
      break;
  }
  out += '<';
  out += node.name;
  for (const auto& [key, value] : node.attrs) {
    out += ' ';
    out += key;
    out += "=\"";
    out += value;
    out += '"';
  }
  if (node.children.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  for (const auto& child : node.children) XlsxWriteNode(*child, out);
  out += "</";
  out += node.name;
  out += '>';
}

std::string XlsxSerialize(const XlsxNode& root) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  XlsxWriteNode(root, out);
  return out;
}
