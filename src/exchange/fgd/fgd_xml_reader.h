// The importer's reader of elements, in one of two modes. Streaming: the
// pull reader of the program over the file. Tree: the nodes of one parsed
// top-level element, walked as the same start, text and end nodes, so that
// every element handler reads both modes through the same calls.
//
// Names are handed out as the importer compares them, by namespace rather
// than by the prefix a file happens to use: an element or attribute in GML
// (3.2 or the earlier namespace) is "gml:" and its local name, one in
// JPGIS's namespace "jps:" and its local name, one in the data's own
// namespace (or in none) its local name alone; a name in any other
// namespace, or with a prefix the file does not declare, keeps its
// qualified form.
//
// It keeps one step of look-back: reading an element's text reads one node
// forward; when that node is a tag (the element has children, or no text),
// the tag is handed back by the next NextElement instead of being lost to
// the element walks.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "net/qy_xml_reader.h"

class COXParserElement;

class FgdXmlReader : public QyXmlReader {
 public:
  int NextElement() override;
  // Whether a namespace is JPGIS's.
  static bool IsJpgisNamespace(std::u16string_view uri);
  // The current node is to be met again by NextElement.
  void Replay() { replay_ = true; }
  bool Replaying() const { return replay_; }
  // True, and no longer pending, when the current node was to be met again.
  bool TakeReplay() {
    const bool was = replay_;
    replay_ = false;
    return was;
  }

  // Tree mode: the nodes of the element (at depth 1 under the document's
  // root) become the input, the reader standing on its start tag. Comments
  // and processing instructions are not part of it.
  void SetTree(const COXParserElement* element, uint64_t stream_size, uint64_t position);
  bool IsTreeMode() const { return tree_mode_; }

  // The calls of the pull reader, answered from the tree in tree mode.
  int Read();
  int GetNodeType() const { return tree_mode_ ? Current().type : QyXmlReader::GetNodeType(); }
  const std::u16string& GetQualifiedName() const { return name_; }
  const std::u16string& GetValue() const { return tree_mode_ ? value_ : QyXmlReader::GetValue(); }
  bool IsEmptyElement() const { return tree_mode_ ? Current().empty : QyXmlReader::IsEmptyElement(); }
  int GetDepth() const { return tree_mode_ ? Current().depth : QyXmlReader::GetDepth(); }
  int GetAttributeCount() const {
    return tree_mode_ ? static_cast<int>(attributes_.size()) : QyXmlReader::GetAttributeCount();
  }
  const std::u16string& GetAttributeName(int index) const {
    return tree_mode_ ? attributes_[index].first : attribute_names_[index];
  }
  const std::u16string& GetAttributeValue(int index) const {
    return tree_mode_ ? attributes_[index].second : QyXmlReader::GetAttributeValue(index);
  }
  int SkipToStartNamed(const char16_t* name, int local_name);
  int SkipToEndNamed(const char16_t* name, int local_name);
  uint64_t GetStreamSize() const { return tree_mode_ ? tree_size_ : QyXmlReader::GetStreamSize(); }
  uint64_t GetPosition() const { return tree_mode_ ? tree_position_ : QyXmlReader::GetPosition(); }

 private:
  // A node of the walk; the texts stay in the parsed tree, which lives
  // while its element is being read.
  struct Node {
    int type = QyXmlReaderNone;
    int depth = 0;
    bool empty = false;
    const COXParserElement* element = nullptr;  // start and end tags
    const char16_t* text = nullptr;             // text and character data
    std::u16string name;                        // tags: the name as handed out
    std::vector<std::u16string> attribute_names;  // start tags
  };
  // A prefix bound by an element at a depth (depth -1: the document root's
  // in tree mode, which holds for every top-level element).
  struct Binding {
    std::u16string prefix;
    std::u16string uri;
    int depth;
  };
  // Takes the xmlns declarations of an element at a depth into the scope,
  // after dropping those of elements at that depth or deeper.
  template <class AttributeAt>
  void EnterScope(int depth, int count, AttributeAt attribute_at);
  void LeaveScope(int depth);
  std::u16string NameOf(const std::u16string& qualified, bool attribute) const;
  void TakeStreamNames();
  const Node& Current() const { return nodes_[current_]; }
  void Flatten(const COXParserElement* element, int depth);
  void TakeNode(size_t index);
  bool NameIs(const char16_t* name, int local_name) const;

  bool replay_ = false;
  bool tree_mode_ = false;
  std::vector<Node> nodes_;  // the element's nodes in reading order; [0] stands for "no node"
  size_t current_ = 0;
  std::u16string name_;
  std::u16string value_;
  std::vector<std::pair<std::u16string, std::u16string>> attributes_;
  std::vector<std::u16string> attribute_names_;  // stream mode
  std::vector<Binding> scope_;
  bool root_taken_ = false;
  size_t next_ = 0;
  uint64_t tree_size_ = 0;
  uint64_t tree_position_ = 0;
};
