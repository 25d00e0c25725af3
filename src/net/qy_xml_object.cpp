#include "net/qy_xml_object.h"

#include <memory>

#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "net/qy_xml_parser.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "net/xml_text_compare.h"
#include "platform/plat_wformat.h"

// Ids of nodes and attributes, one counter for both.
static int g_next_xml_object_id = 1;

QyXmlAttr::QyXmlAttr(const char16_t* name, const char16_t* value)
    : id_(g_next_xml_object_id++), name_(name ? name : u""), value_(value ? value : u"") {}

QyXmlObject::QyXmlObject(const char16_t* name, int data)
    : id_(g_next_xml_object_id++), name_(name ? name : u""), data_(plat::Format(u"%d", data)) {}

QyXmlObject::QyXmlObject(const char16_t* name, const char16_t* data)
    : id_(g_next_xml_object_id++), name_(name ? name : u""), data_(data ? data : u"") {}

QyXmlObject::~QyXmlObject() { QyXmlObject::Clear(); }

void QyXmlObject::Clear() {
  for (QyXmlObject* child : children_) delete child;
  children_.clear();
  attrs_.clear();
  parent_ = nullptr;
  name_.clear();
  data_.clear();
}

int QyXmlObject::AddChild(QyXmlObject* child) {
  if (!child) return GetChildCount();
  child->parent_ = this;
  children_.push_back(child);
  return GetChildCount();
}

int QyXmlObject::AddAttr(const QyXmlAttr& attr) {
  attrs_.push_back(attr);
  return GetAttrCount();
}

QyXmlObject* QyXmlObject::GetChild(int index) const {
  return index >= 0 && index < GetChildCount() ? children_[index] : nullptr;
}

std::u16string QyXmlObject::GetAttrName(int index) const {
  return index >= 0 && index < GetAttrCount() ? attrs_[index].GetName() : std::u16string();
}

std::u16string QyXmlObject::GetAttrValue(int index) const {
  return index >= 0 && index < GetAttrCount() ? attrs_[index].GetValue() : std::u16string();
}

QyXmlObject* QyXmlObject::FindChild(const char16_t* name) const {
  std::u16string_view wanted(name ? name : u"");
  for (QyXmlObject* child : children_)
    if (XmlEqualsNoCase(child->name_, wanted)) return child;
  return nullptr;
}

void QyXmlObject::SetComment(const char16_t* comment) {
  name_.clear();
  data_.clear();
  comment_ = comment ? comment : u"";
}

QyXmlObject* QyXmlObject::Clone() const {
  auto* copy = new QyXmlObject(name_.c_str(), data_.c_str());
  copy->comment_ = comment_;
  copy->parent_ = parent_;
  for (const QyXmlObject* child : children_) copy->AddChild(child->Clone());
  for (const QyXmlAttr& attr : attrs_) copy->AddAttr(attr);
  return copy;
}

// ---------------------------------------------------------------------------
// Saving

static int SaveTree(const QyXmlObject& node, CFile* file, int encoding, bool key_dialect) {
  if (!file) return 0;
  QyXmlWrite writer;
  writer.SetFile(file);
  writer.SetIndentChar(32);
  writer.SetEncoding(encoding ? encoding : 2);
  writer.WriteDeclaration();
  if (key_dialect) node.WriteKeyTree(writer, 0);
  else node.WriteElementTree(writer, 0);
  writer.WriteGeneratedComment();
  return 1;
}

int QyXmlObject::SaveKeyXml(CFile* file, int encoding) { return SaveTree(*this, file, encoding, true); }
int QyXmlObject::SaveXml(CFile* file, int encoding) { return SaveTree(*this, file, encoding, false); }

static std::u16string Esc(const std::u16string& text) { return QyXmlEscape(text, 1); }

void QyXmlObject::WriteKeyTree(QyXmlWrite& writer, int level) const {
  if (name_.empty()) {
    if (!comment_.empty()) writer.WriteLine(level, u"<KEY COMMENT=\"%s\"/>", Esc(comment_).c_str());
    return;
  }
  if (data_.empty())
    writer.WriteLine(level, u"<KEY NAME=\"%s\">", Esc(name_).c_str());
  else
    writer.WriteLine(level, u"<KEY NAME=\"%s\" DATA=\"%s\">", Esc(name_).c_str(), Esc(data_).c_str());
  for (const QyXmlAttr& attr : attrs_)
    writer.WriteLine(level + 1, u"<ATTR NAME=\"%s\" DATA=\"%s\"/>", Esc(attr.GetName()).c_str(),
                     Esc(attr.GetValue()).c_str());
  for (const QyXmlObject* child : children_) child->WriteKeyTree(writer, level + 1);
  writer.WriteLine(level, u"</KEY>");
}

void QyXmlObject::WriteElementTree(QyXmlWrite& writer, int level) const {
  if (IsComment()) {
    writer.WriteLine(level, u"<!--%s-->", QyXmlEscapeComment(comment_).c_str());
    return;
  }
  std::u16string attrs;
  for (const QyXmlAttr& attr : attrs_)
    attrs += plat::Format(u" %s=\"%s\"", Esc(attr.GetName()).c_str(), Esc(attr.GetValue()).c_str());
  if (!children_.empty()) {
    writer.WriteLine(level, u"<%s%s>", name_.c_str(), attrs.c_str());
    for (const QyXmlObject* child : children_) child->WriteElementTree(writer, level + 1);
    writer.WriteLine(level, u"</%s>", name_.c_str());
  } else if (attrs_.empty() && data_.empty()) {
    writer.WriteLine(level, u"<%s/>", name_.c_str());
  } else {
    writer.WriteLine(level, u"<%s%s>%s</%s>", name_.c_str(), attrs.c_str(), Esc(data_).c_str(),
                     name_.c_str());
  }
}

int QyXmlObject::SaveXmlFile(const std::u16string& path, int encoding) {
  std::unique_ptr<QyFile> file(QyCreateOutputFile(path));
  if (!file) return 0;
  int result = SaveXml(file.get(), encoding);
  file->Close();
  return result;
}

// ---------------------------------------------------------------------------
// Loading

// The parser's messages, ended by one zero character, as the log text.
static void TakeLog(QyMemFile& log_file, std::u16string* log) {
  if (!log) return;
  uint64_t length = log_file.GetLength();
  std::u16string text(static_cast<size_t>(length / 2), u'\0');
  log_file.SeekToBegin();
  if (!text.empty()) log_file.Read(text.data(), static_cast<unsigned>(text.size() * 2));
  *log = text;
}

static const char16_t* AttrValue(const COXParserElement* element, const char16_t* name,
                                 std::u16string& out) {
  const COXAttribute* attr = element->FindAttributeNoCase(name);
  if (!attr) return nullptr;
  out = QyXmlAttrText(attr);
  return out.c_str();
}

int QyXmlObject::LoadKeyXml(unsigned char* bytes, uint32_t count, std::u16string* log) {
  QyXmlParser parser;
  QyMemFile log_file;
  if (log) parser.SetMessageSink(&log_file);
  int parsed = parser.ParseBuffer(bytes, count);
  TakeLog(log_file, log);
  if (!parsed) return 0;
  Clear();
  return ReadKeyTree(parser.GetRoot());
}

void QyXmlObject::ReadKeyChildren(const COXParserElement* element) {
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* node = element->GetObject(i);
    if (!node->IsElement()) continue;
    auto* child = static_cast<const COXParserElement*>(node);
    if (XmlEqualsNoCase(child->GetName(), u"ATTR")) {
      ReadKeyTree(child);
    } else if (XmlEqualsNoCase(child->GetName(), u"KEY")) {
      auto* sub = new QyXmlObject();
      sub->ReadKeyTree(child);
      AddChild(sub);
    }
  }
}

int QyXmlObject::ReadKeyTree(const COXParserElement* element) {
  if (!element || !element->IsElement()) return 0;
  std::u16string_view name(element->GetName());
  std::u16string value;
  if (XmlEqualsNoCase(name, u"[Root]")) {
    int result = 0;
    for (int i = 0; i < element->NumObjects(); ++i) {
      const COXParserObject* node = element->GetObject(i);
      if (node->IsElement()) result = ReadKeyTree(static_cast<const COXParserElement*>(node));
    }
    return result;
  }
  if (XmlEqualsNoCase(name, u"KEY")) {
    if (AttrValue(element, u"NAME", value)) name_ = value;
    if (AttrValue(element, u"DATA", value)) data_ = value;
    if (AttrValue(element, u"COMMENT", value)) comment_ = value;
  } else if (XmlEqualsNoCase(name, u"ATTR")) {
    std::u16string attr_name, attr_data;
    AttrValue(element, u"NAME", attr_name);
    AttrValue(element, u"DATA", attr_data);
    if (!attr_name.empty()) AddAttr(QyXmlAttr(attr_name.c_str(), attr_data.c_str()));
  }
  ReadKeyChildren(element);
  return 1;
}

int QyXmlObject::LoadXmlFile(const std::u16string& path, std::u16string* log) {
  if (path.empty()) return 0;
  std::unique_ptr<QyFile> file(QyOpenFile(path));
  if (!file) return 0;
  return LoadXml(file.get(), 0, log);
}

int QyXmlObject::LoadXml(CFile* file, uint32_t count, std::u16string* log) {
  if (!file) return 0;
  QyXmlParser parser;
  QyMemFile log_file;
  if (log) parser.SetMessageSink(&log_file);
  int parsed = parser.ParseFile(file, count);
  TakeLog(log_file, log);
  if (!parsed) return 0;
  Clear();
  return ReadElementTree(parser.GetRoot());
}

// A comment node of the tree from a comment of the document.
static QyXmlObject* CommentNode(const COXParserObject* node) {
  auto* comment = new QyXmlObject();
  comment->SetComment(QyXmlUnescape(node->GetText()).c_str());
  return comment;
}

int QyXmlObject::ReadElementTree(const COXParserElement* element) {
  if (!element || !element->IsElement()) return 0;
  if (XmlEqualsNoCase(element->GetName(), u"[Root]")) {
    int result = 0;
    for (int i = 0; i < element->NumObjects(); ++i) {
      const COXParserObject* node = element->GetObject(i);
      if (node->GetType() == QyXmlNodeComment) AddChild(CommentNode(node));
      else if (node->IsElement()) result = ReadElementTree(static_cast<const COXParserElement*>(node));
    }
    return result;
  }
  name_ = element->GetName();
  data_ = QyXmlElementText(element);
  for (int i = 0; i < element->NumAttributes(); ++i) {
    const COXAttribute* attr = element->GetAttribute(i);
    AddAttr(QyXmlAttr(attr->GetName(), QyXmlAttrText(attr).c_str()));
  }
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* node = element->GetObject(i);
    if (node->GetType() == QyXmlNodeComment) {
      AddChild(CommentNode(node));
    } else if (node->IsElement()) {
      auto* child = new QyXmlObject();
      child->ReadElementTree(static_cast<const COXParserElement*>(node));
      AddChild(child);
    }
  }
  return 1;
}
