// The importer's reader in its two modes; the tree is walked as the pull
// reader's nodes.
#include "exchange/fgd/fgd_xml_reader.h"

#include <string_view>

#include "net/qy_xml_values.h"
#include "net/xml_node.h"
#include "net/xml_text_compare.h"

int FgdXmlReader::NextElement() {
  if (replay_) {
    replay_ = false;
    if (GetNodeType() == QyXmlReaderElement) return 1;
    if (GetNodeType() == QyXmlReaderEndElement) return 2;
  }
  if (!tree_mode_) return QyXmlReader::NextElement();
  for (;;) {
    if (Read() <= 0) return -1;
    if (GetNodeType() == QyXmlReaderElement) return 1;
    if (GetNodeType() == QyXmlReaderEndElement) return 2;
  }
}

int FgdXmlReader::Read() {
  if (!tree_mode_) return QyXmlReader::Read();
  if (next_ >= nodes_.size()) {
    TakeNode(0);  // the end of the element is the end of the input
    return 0;
  }
  TakeNode(next_++);
  return 1;
}

bool FgdXmlReader::NameIs(const char16_t* name, int local_name) const {
  if (!name) return false;
  std::u16string_view own = GetQualifiedName();
  if (local_name) {
    const size_t colon = own.find(u':');
    if (colon != std::u16string_view::npos) own.remove_prefix(colon + 1);
  }
  return XmlEqualsNoCase(own, name);
}

int FgdXmlReader::SkipToStartNamed(const char16_t* name, int local_name) {
  if (!tree_mode_) return QyXmlReader::SkipToStartNamed(name, local_name);
  for (;;) {
    if (GetNodeType() == QyXmlReaderElement && NameIs(name, local_name)) return 1;
    if (Read() <= 0) return -1;
  }
}

int FgdXmlReader::SkipToEndNamed(const char16_t* name, int local_name) {
  if (!tree_mode_) return QyXmlReader::SkipToEndNamed(name, local_name);
  for (;;) {
    if (GetNodeType() == QyXmlReaderEndElement && NameIs(name, local_name)) return 1;
    if (Read() <= 0) return -1;
  }
}

void FgdXmlReader::Flatten(const COXParserElement* element, int depth) {
  const bool empty = element->NumObjects() == 0;
  nodes_.push_back(Node{QyXmlReaderElement, depth, empty, element, nullptr});
  if (empty) return;
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* child = element->GetObject(i);
    if (child->IsElement()) {
      Flatten(static_cast<const COXParserElement*>(child), depth + 1);
    } else if (child->GetType() == QyXmlNodeText || child->GetType() == QyXmlNodeCData) {
      const int type = child->GetType() == QyXmlNodeText ? QyXmlReaderText : QyXmlReaderCData;
      nodes_.push_back(Node{type, depth + 1, false, nullptr, child->GetText()});
    }
  }
  nodes_.push_back(Node{QyXmlReaderEndElement, depth, false, element, nullptr});
}

void FgdXmlReader::TakeNode(size_t index) {
  current_ = index;
  const Node& node = nodes_[index];
  name_.clear();
  value_.clear();
  attributes_.clear();
  if (node.text) value_ = node.text;
  if (!node.element) return;
  name_ = node.element->GetName();
  if (node.type != QyXmlReaderElement) return;
  for (int i = 0; i < node.element->NumAttributes(); ++i) {
    const COXAttribute* attribute = node.element->GetAttribute(i);
    std::u16string value;
    if (attribute->GetType() == QyXmlAttrInteger) {
      const std::string digits = std::to_string(attribute->GetIntValue());
      value.assign(digits.begin(), digits.end());
    } else {
      value = QyXmlUnescape(attribute->GetStringValue());
    }
    attributes_.emplace_back(attribute->GetName(), std::move(value));
  }
}

void FgdXmlReader::SetTree(const COXParserElement* element, uint64_t stream_size, uint64_t position) {
  tree_mode_ = true;
  replay_ = false;
  nodes_.clear();
  nodes_.emplace_back();
  if (element) Flatten(element, 1);
  TakeNode(nodes_.size() > 1 ? 1 : 0);
  next_ = current_ + 1;
  tree_size_ = stream_size;
  tree_position_ = position;
}
