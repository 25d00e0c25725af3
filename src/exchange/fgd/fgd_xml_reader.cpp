// The importer's reader in its two modes; the tree is walked as the pull
// reader's nodes.
#include "exchange/fgd/fgd_xml_reader.h"

#include <string_view>

#include "net/qy_xml_values.h"
#include "net/xml_node.h"
#include "net/xml_text_compare.h"

namespace {

constexpr std::u16string_view kGmlNamespaces[] = {u"http://www.opengis.net/gml/3.2", u"http://www.opengis.net/gml"};
constexpr std::u16string_view kJpgisNamespace = u"http://www.gsi.go.jp/GIS/jpgis/standardSchemas";
// The data's own schemas, of every year.
constexpr std::u16string_view kOwnNamespaceStart = u"http://fgd.gsi.go.jp/spec/";

// The prefix an xmlns attribute declares ("" for the default namespace);
// false for any other attribute.
bool DeclaredPrefix(std::u16string_view attribute, std::u16string& prefix) {
  if (attribute == u"xmlns") {
    prefix.clear();
    return true;
  }
  if (attribute.substr(0, 6) != u"xmlns:") return false;
  prefix.assign(attribute.substr(6));
  return true;
}

}  // namespace

bool FgdXmlReader::IsJpgisNamespace(std::u16string_view uri) { return uri == kJpgisNamespace; }

// All declarations are taken in before the caller resolves any name, since an element may use a
// prefix that it declares itself. Dropping this depth first removes what a preceding sibling
// declared, including an empty one that had no end tag.
template <class AttributeAt>
void FgdXmlReader::EnterScope(int depth, int count, AttributeAt attribute_at) {
  LeaveScope(depth);
  std::u16string prefix;
  for (int i = 0; i < count; ++i) {
    const auto [name, value] = attribute_at(i);
    if (DeclaredPrefix(name, prefix)) scope_.push_back(Binding{prefix, std::u16string(value), depth});
  }
}

// Bindings lie in order of depth, outer ones first, so popping from the back is enough and stops
// at the first one to keep.
void FgdXmlReader::LeaveScope(int depth) {
  while (!scope_.empty() && scope_.back().depth >= depth) scope_.pop_back();
}

// With the prefix g bound to a GML namespace, "g:pos" becomes "gml:pos"; with g bound to one of
// the data's own, it becomes "pos".
std::u16string FgdXmlReader::NameOf(const std::u16string& qualified, bool attribute) const {
  const size_t colon = qualified.find(u':');
  const std::u16string_view prefix =
      colon == std::u16string::npos ? std::u16string_view() : std::u16string_view(qualified).substr(0, colon);
  const std::u16string_view local =
      colon == std::u16string::npos ? std::u16string_view(qualified) : std::u16string_view(qualified).substr(colon + 1);
  // An attribute without a prefix is in no namespace; xmlns and xml are
  // names of XML itself.
  if (attribute && prefix.empty()) return qualified;
  if (prefix == u"xmlns" || prefix == u"xml" || qualified == u"xmlns") return qualified;
  const Binding* binding = nullptr;
  // Searched from the innermost declaration outwards, so a prefix bound again further in hides the
  // outer binding.
  for (size_t i = scope_.size(); i-- > 0;)
    if (scope_[i].prefix == prefix) {
      binding = &scope_[i];
      break;
    }
  if (!binding) return qualified;  // in no namespace, or a prefix never declared
  const std::u16string& uri = binding->uri;
  for (std::u16string_view gml : kGmlNamespaces)
    if (uri == gml) return u"gml:" + std::u16string(local);
  if (uri == kJpgisNamespace) return u"jps:" + std::u16string(local);
  // An empty address cancels an outer default namespace, so the name counts as being in none.
  if (uri.empty() || std::u16string_view(uri).substr(0, kOwnNamespaceStart.size()) == kOwnNamespaceStart)
    return std::u16string(local);
  return qualified;
}

// Asks the base class explicitly throughout, because this class's own GetQualifiedName returns
// name_, which is only being set here.
void FgdXmlReader::TakeStreamNames() {
  const int type = QyXmlReader::GetNodeType();
  if (type == QyXmlReaderElement) {
    const int count = QyXmlReader::GetAttributeCount();
    EnterScope(QyXmlReader::GetDepth(), count, [this](int i) {
      return std::pair<std::u16string_view, std::u16string_view>(QyXmlReader::GetAttributeName(i),
                                                                 QyXmlReader::GetAttributeValue(i));
    });
    name_ = NameOf(QyXmlReader::GetQualifiedName(), false);
    attribute_names_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) attribute_names_[static_cast<size_t>(i)] = NameOf(QyXmlReader::GetAttributeName(i), true);
  } else if (type == QyXmlReaderEndElement) {
    // One deeper than the end tag's depth: bindings at that depth are still needed to resolve the
    // end tag's own name, and the next start tag there drops them.
    LeaveScope(QyXmlReader::GetDepth() + 1);
    name_ = NameOf(QyXmlReader::GetQualifiedName(), false);
  } else {
    name_.clear();
  }
}

int FgdXmlReader::NextElement() {
  // Only a tag is handed back; with any other current node the request lapses and the walk reads
  // on.
  if (replay_) {
    replay_ = false;
    if (GetNodeType() == QyXmlReaderElement) return 1;
    if (GetNodeType() == QyXmlReaderEndElement) return 2;
  }
  for (;;) {
    if (Read() <= 0) return -1;
    if (GetNodeType() == QyXmlReaderElement) return 1;
    if (GetNodeType() == QyXmlReaderEndElement) return 2;
  }
}

int FgdXmlReader::Read() {
  replay_ = false;  // reading on passes the node that was to be met again
  if (!tree_mode_) {
    const int result = QyXmlReader::Read();
    if (result > 0) TakeStreamNames();
    else name_.clear();
    return result;
  }
  // Node 0 has no type, name or text, so after the end the getters report an empty node instead of
  // the last tag. next_ stays put, and further calls give 0 again.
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

// The current node is tested before any read, so a caller already on a match stays there; to find
// the next one it must read on first.
int FgdXmlReader::SkipToStartNamed(const char16_t* name, int local_name) {
  for (;;) {
    if (GetNodeType() == QyXmlReaderElement && NameIs(name, local_name)) return 1;
    if (Read() <= 0) return -1;
  }
}

int FgdXmlReader::SkipToEndNamed(const char16_t* name, int local_name) {
  for (;;) {
    if (GetNodeType() == QyXmlReaderEndElement && NameIs(name, local_name)) return 1;
    if (Read() <= 0) return -1;
  }
}

// Writes the nodes in reading order, the children one level deeper than their element. An empty
// element yields a start node only, so handlers must test IsEmptyElement before they wait for an
// end tag.
void FgdXmlReader::Flatten(const COXParserElement* element, int depth) {
  const bool empty = element->NumObjects() == 0;
  const int count = element->NumAttributes();
  EnterScope(depth, count, [element](int i) {
    const COXAttribute* attribute = element->GetAttribute(i);
    return std::pair<std::u16string_view, std::u16string_view>(
        attribute->GetName(), attribute->GetType() == QyXmlAttrInteger ? u"" : attribute->GetStringValue());
  });
  Node start{QyXmlReaderElement, depth, empty, element, nullptr, {}, {}};
  start.name = NameOf(element->GetName(), false);
  for (int i = 0; i < count; ++i) start.attribute_names.push_back(NameOf(element->GetAttribute(i)->GetName(), true));
  nodes_.push_back(std::move(start));
  if (empty) return;
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* child = element->GetObject(i);
    if (child->IsElement()) {
      Flatten(static_cast<const COXParserElement*>(child), depth + 1);
    } else if (child->GetType() == QyXmlNodeText || child->GetType() == QyXmlNodeCData) {
      const int type = child->GetType() == QyXmlNodeText ? QyXmlReaderText : QyXmlReaderCData;
      nodes_.push_back(Node{type, depth + 1, false, nullptr, child->GetText(), {}, {}});
    }
  }
  // The children's bindings must go before the end tag is named, or a prefix redeclared by a child
  // could give the end another name than the start.
  LeaveScope(depth + 1);
  Node end{QyXmlReaderEndElement, depth, false, element, nullptr, {}, {}};
  end.name = NameOf(element->GetName(), false);
  nodes_.push_back(std::move(end));
}

// The getters return references to the members refilled here, so a caller that needs a name or
// value after the next Read must copy it.
void FgdXmlReader::TakeNode(size_t index) {
  current_ = index;
  const Node& node = nodes_[index];
  name_.clear();
  value_.clear();
  attributes_.clear();
  if (node.text) value_ = node.text;
  if (!node.element) return;
  name_ = node.name;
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
    attributes_.emplace_back(node.attribute_names[static_cast<size_t>(i)], std::move(value));
  }
}

void FgdXmlReader::SetTree(const COXParserElement* element, uint64_t stream_size, uint64_t position) {
  tree_mode_ = true;
  replay_ = false;
  // The first element handed over is the document's root, whose
  // declarations hold for every top-level element after it.
  if (element && !root_taken_) {
    root_taken_ = true;
    EnterScope(-1, element->NumAttributes(), [element](int i) {
      const COXAttribute* attribute = element->GetAttribute(i);
      return std::pair<std::u16string_view, std::u16string_view>(
          attribute->GetName(), attribute->GetType() == QyXmlAttrInteger ? u"" : attribute->GetStringValue());
    });
  }
  // Drops the bindings of the previous top-level element and keeps those of the root, which lie at
  // depth -1.
  LeaveScope(0);
  nodes_.clear();
  // The placeholder has to come first: real nodes start at 1, and for a null element it is the
  // only node, so that the next Read returns 0.
  nodes_.emplace_back();
  if (element) Flatten(element, 1);
  TakeNode(nodes_.size() > 1 ? 1 : 0);
  next_ = current_ + 1;
  tree_size_ = stream_size;
  tree_position_ = position;
}
