#include "net/qy_xml_object.h"

#include <memory>

#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_open_mem_file.h"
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

// Trees may be deeper than the call stack: every walk below keeps its own stack.
void QyXmlObject::Clear() {
  std::vector<QyXmlObject*> doomed(children_.begin(), children_.end());
  children_.clear();
  while (!doomed.empty()) {
    QyXmlObject* node = doomed.back();
    doomed.pop_back();
    doomed.insert(doomed.end(), node->children_.begin(), node->children_.end());
    node->children_.clear();
    delete node;
  }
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
  auto copy_of = [](const QyXmlObject& from) {
    auto* copy = new QyXmlObject(from.name_.c_str(), from.data_.c_str());
    copy->comment_ = from.comment_;
    copy->parent_ = from.parent_;
    for (const QyXmlAttr& attr : from.attrs_) copy->AddAttr(attr);
    return copy;
  };
  QyXmlObject* root = copy_of(*this);
  std::vector<std::pair<const QyXmlObject*, QyXmlObject*>> work{{this, root}};
  while (!work.empty()) {
    auto [from, to] = work.back();
    work.pop_back();
    for (const QyXmlObject* child : from->children_) {
      QyXmlObject* copy = copy_of(*child);
      to->AddChild(copy);
      work.emplace_back(child, copy);
    }
  }
  return root;
}

// ---------------------------------------------------------------------------
// Saving

static int SaveTree(const QyXmlObject& node, CFile* file, int encoding, bool key_dialect) {
  if (!file) return 0;
  QyXmlWrite writer;
  writer.SetFile(file);
  writer.SetIndentChar(' ');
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
  struct Step {
    const QyXmlObject* node;
    int level;
    bool close;
  };
  std::vector<Step> work{{this, level, false}};
  while (!work.empty()) {
    Step step = work.back();
    work.pop_back();
    const QyXmlObject& n = *step.node;
    if (step.close) {
      writer.WriteLine(step.level, u"</KEY>");
      continue;
    }
    if (n.name_.empty()) {
      if (!n.comment_.empty())
        writer.WriteLine(step.level, u"<KEY COMMENT=\"%s\"/>", Esc(n.comment_).c_str());
      continue;
    }
    if (n.data_.empty())
      writer.WriteLine(step.level, u"<KEY NAME=\"%s\">", Esc(n.name_).c_str());
    else
      writer.WriteLine(step.level, u"<KEY NAME=\"%s\" DATA=\"%s\">", Esc(n.name_).c_str(),
                       Esc(n.data_).c_str());
    for (const QyXmlAttr& attr : n.attrs_)
      writer.WriteLine(step.level + 1, u"<ATTR NAME=\"%s\" DATA=\"%s\"/>",
                       Esc(attr.GetName()).c_str(), Esc(attr.GetValue()).c_str());
    work.push_back({step.node, step.level, true});
    for (size_t i = n.children_.size(); i-- > 0;)
      work.push_back({n.children_[i], step.level + 1, false});
  }
}

void QyXmlObject::WriteElementTree(QyXmlWrite& writer, int level) const {
  struct Step {
    const QyXmlObject* node;
    int level;
    bool close;
  };
  std::vector<Step> work{{this, level, false}};
  while (!work.empty()) {
    Step step = work.back();
    work.pop_back();
    const QyXmlObject& n = *step.node;
    if (step.close) {
      writer.WriteLine(step.level, u"</%s>", n.name_.c_str());
      continue;
    }
    if (n.IsComment()) {
      writer.WriteLine(step.level, u"<!--%s-->", QyXmlEscapeComment(n.comment_).c_str());
      continue;
    }
    std::u16string attrs;
    for (const QyXmlAttr& attr : n.attrs_)
      attrs += plat::Format(u" %s=\"%s\"", Esc(attr.GetName()).c_str(), Esc(attr.GetValue()).c_str());
    if (!n.children_.empty()) {
      writer.WriteLine(step.level, u"<%s%s>", n.name_.c_str(), attrs.c_str());
      work.push_back({step.node, step.level, true});
      for (size_t i = n.children_.size(); i-- > 0;)
        work.push_back({n.children_[i], step.level + 1, false});
    } else if (n.attrs_.empty() && n.data_.empty()) {
      writer.WriteLine(step.level, u"<%s/>", n.name_.c_str());
    } else {
      writer.WriteLine(step.level, u"<%s%s>%s</%s>", n.name_.c_str(), attrs.c_str(),
                       Esc(n.data_).c_str(), n.name_.c_str());
    }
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

int QyXmlObject::ReadKeyTree(const COXParserElement* element) {
  if (!element || !element->IsElement()) return 0;
  struct Step {
    QyXmlObject* target;
    const COXParserElement* element;
  };
  std::vector<Step> work{{this, element}};
  std::vector<Step> children;
  bool top_is_root = XmlEqualsNoCase(element->GetName(), u"[Root]");
  int result = top_is_root ? 0 : 1;
  while (!work.empty()) {
    Step step = work.back();
    work.pop_back();
    std::u16string_view name(step.element->GetName());
    QyXmlObject* target = step.target;
    std::u16string value;
    children.clear();
    if (XmlEqualsNoCase(name, u"[Root]")) {
      // Every element at the top is read into this same node.
      for (int i = 0; i < step.element->NumObjects(); ++i) {
        const COXParserObject* node = step.element->GetObject(i);
        if (node->IsElement()) children.push_back({target, static_cast<const COXParserElement*>(node)});
      }
    } else {
      result = 1;
      if (XmlEqualsNoCase(name, u"KEY")) {
        if (AttrValue(step.element, u"NAME", value)) target->name_ = value;
        if (AttrValue(step.element, u"DATA", value)) target->data_ = value;
        if (AttrValue(step.element, u"COMMENT", value)) target->comment_ = value;
      } else if (XmlEqualsNoCase(name, u"ATTR")) {
        std::u16string attr_name, attr_data;
        AttrValue(step.element, u"NAME", attr_name);
        AttrValue(step.element, u"DATA", attr_data);
        if (!attr_name.empty()) target->AddAttr(QyXmlAttr(attr_name.c_str(), attr_data.c_str()));
      }
      // ATTR children add to the same node; KEY children become new nodes.
      for (int i = 0; i < step.element->NumObjects(); ++i) {
        const COXParserObject* node = step.element->GetObject(i);
        if (!node->IsElement()) continue;
        auto* child = static_cast<const COXParserElement*>(node);
        if (XmlEqualsNoCase(child->GetName(), u"ATTR")) {
          children.push_back({target, child});
        } else if (XmlEqualsNoCase(child->GetName(), u"KEY")) {
          auto* sub = new QyXmlObject();
          target->AddChild(sub);
          children.push_back({sub, child});
        }
      }
    }
    work.insert(work.end(), children.rbegin(), children.rend());
  }
  return result;
}

int QyXmlObject::LoadXmlFile(const std::u16string& path, std::u16string* log) {
  if (path.empty()) return 0;
  std::unique_ptr<CFile> file(QyOpenMemFile(path));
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
  struct Step {
    QyXmlObject* target;
    const COXParserObject* node;
  };
  std::vector<Step> work{{this, element}};
  std::vector<Step> children;
  int result = 0;
  while (!work.empty()) {
    Step step = work.back();
    work.pop_back();
    QyXmlObject* target = step.target;
    if (!step.node->IsElement()) {
      target->AddChild(CommentNode(step.node));  // a comment at the top
      continue;
    }
    auto* e = static_cast<const COXParserElement*>(step.node);
    children.clear();
    if (XmlEqualsNoCase(e->GetName(), u"[Root]")) {
      // Comments become comment children; elements are read into this node.
      for (int i = 0; i < e->NumObjects(); ++i) {
        const COXParserObject* node = e->GetObject(i);
        if (node->GetType() == QyXmlNodeComment || node->IsElement()) children.push_back({target, node});
      }
    } else {
      result = 1;
      target->name_ = e->GetName();
      target->data_ = QyXmlElementText(e);
      for (int i = 0; i < e->NumAttributes(); ++i) {
        const COXAttribute* attr = e->GetAttribute(i);
        target->AddAttr(QyXmlAttr(attr->GetName(), QyXmlAttrText(attr).c_str()));
      }
      for (int i = 0; i < e->NumObjects(); ++i) {
        const COXParserObject* node = e->GetObject(i);
        if (node->GetType() == QyXmlNodeComment) {
          target->AddChild(CommentNode(node));
        } else if (node->IsElement()) {
          auto* child = new QyXmlObject();
          target->AddChild(child);
          children.push_back({child, node});
        }
      }
    }
    work.insert(work.end(), children.rbegin(), children.rend());
  }
  return result;
}
