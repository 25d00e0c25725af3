// Nodes of a parsed XML document: the tree that QyXmlParser builds.
//
// Nodes live in the parser's arena and stay valid until the parser's next
// parse or its destruction. Element and attribute names are shared texts
// (one copy per distinct name); every text is zero-terminated UTF-16.
#pragma once
#include <cstdint>

class COXParserElement;

// Node kinds.
enum QyXmlNodeKind : int {
  QyXmlNodeCData = 1,
  QyXmlNodeComment = 2,
  QyXmlNodeElement = 3,
  QyXmlNodeMarkup = 4,  // <!DOCTYPE ...> and other <! forms
  QyXmlNodeText = 5,
  QyXmlNodeProcInstr = 6,  // <?...?>, the <?xml ...?> declaration included
};

// Attribute kinds.
enum QyXmlAttrKind : int {
  QyXmlAttrQuoted = 0,   // text as written between the quotes
  QyXmlAttrInteger = 1,  // unquoted signed decimal integer
};

class COXAttribute {
 public:
  const char16_t* GetName() const {
    return reinterpret_cast<const char16_t*>(name_ & ~uintptr_t{1});
  }
  int GetType() const { return (name_ & 1) ? QyXmlAttrInteger : QyXmlAttrQuoted; }
  // Kind 0: the text as written (entity references not replaced). Kind 1: "".
  const char16_t* GetStringValue() const { return (name_ & 1) ? u"" : value_.text; }
  // Kind 1: the value. Kind 0: 0.
  int GetIntValue() const { return (name_ & 1) ? static_cast<int>(value_.number) : 0; }

 private:
  friend class XmlTreeBuilder;
  // The name pointer carries the kind in its lowest bit (UTF-16 texts are
  // 2-byte aligned), which keeps an attribute at 16 bytes.
  uintptr_t name_ = 0;
  union {
    const char16_t* text;
    intptr_t number;
  } value_{nullptr};
};

class COXParserObject {
 public:
  int GetType() const { return kind_; }
  bool IsElement() const { return kind_ == QyXmlNodeElement; }
  // The element's name, or the node's text (comment, CDATA, text, the inside
  // of a processing instruction or markup declaration).
  const char16_t* GetText() const { return text_; }
  COXParserElement* GetParent() const { return parent_; }

 protected:
  friend class XmlTreeBuilder;
  COXParserObject() = default;
  const char16_t* text_ = u"";
  COXParserElement* parent_ = nullptr;
  int kind_ = 0;
};

class COXParserElement : public COXParserObject {
 public:
  const char16_t* GetName() const { return text_; }
  int NumObjects() const { return static_cast<int>(child_count_); }
  COXParserObject* GetObject(int index) const {
    return index >= 0 && static_cast<uint32_t>(index) < child_count_ ? children_[index] : nullptr;
  }
  int NumAttributes() const { return static_cast<int>(attr_count_); }
  const COXAttribute* GetAttribute(int index) const {
    return index >= 0 && static_cast<uint32_t>(index) < attr_count_ ? Attrs() + index : nullptr;
  }
  // First attribute whose name equals the text exactly, or null.
  const COXAttribute* FindAttribute(const char16_t* name) const;
  // First attribute whose name equals the text without regard to ASCII case.
  const COXAttribute* FindAttributeNoCase(const char16_t* name) const;

 private:
  friend class XmlTreeBuilder;
  friend class QyXmlParser;
  // Attributes are stored right behind the element in the arena.
  const COXAttribute* Attrs() const { return reinterpret_cast<const COXAttribute*>(this + 1); }
  COXParserObject** children_ = nullptr;
  uint32_t child_count_ = 0;
  uint32_t attr_count_ = 0;
};
static_assert(sizeof(COXAttribute) == 16);
static_assert(sizeof(COXParserElement) % alignof(COXAttribute) == 0);
