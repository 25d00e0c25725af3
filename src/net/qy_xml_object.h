// QyXmlObject: one node of a small tree of named values stored as XML, in
// two dialects: KEY (every node a KEY element with NAME, DATA and COMMENT
// attributes, every attribute an ATTR element) and plain (a node is an
// element with attributes, text and child elements).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CFile;
class COXParserElement;
class QyXmlWrite;

class QyXmlAttr {
 public:
  QyXmlAttr(const char16_t* name = nullptr, const char16_t* value = nullptr);
  int GetId() const { return id_; }
  const std::u16string& GetName() const { return name_; }
  const std::u16string& GetValue() const { return value_; }

 private:
  int id_;
  std::u16string name_;
  std::u16string value_;
};

class QyXmlObject {
 public:
  QyXmlObject(const char16_t* name, int data);
  explicit QyXmlObject(const char16_t* name = nullptr, const char16_t* data = nullptr);
  virtual ~QyXmlObject();
  QyXmlObject(const QyXmlObject&) = delete;
  QyXmlObject& operator=(const QyXmlObject&) = delete;

  // Deletes the children and attributes, drops the parent, empties name and
  // data; the comment stays.
  virtual void Clear();

  int AddChild(QyXmlObject* child);  // takes ownership; the new child count
  int AddAttr(const QyXmlAttr& attr);
  QyXmlObject* GetChild(int index) const;
  int GetChildCount() const { return static_cast<int>(children_.size()); }
  std::u16string GetAttrName(int index) const;
  std::u16string GetAttrValue(int index) const;
  int GetAttrCount() const { return static_cast<int>(attrs_.size()); }
  QyXmlObject* FindChild(const char16_t* name) const;

  int GetId() const { return id_; }
  const std::u16string& GetName() const { return name_; }
  void SetName(const char16_t* name) { name_ = name ? name : u""; }
  const std::u16string& GetData() const { return data_; }
  void SetData(const char16_t* data) { data_ = data ? data : u""; }
  const std::u16string& GetComment() const { return comment_; }
  void SetComment(const char16_t* comment);
  int IsComment() const { return name_.empty() && data_.empty() && !comment_.empty(); }
  QyXmlObject* GetParent() const { return parent_; }
  void SetParent(QyXmlObject* parent) { parent_ = parent; }
  QyXmlObject* Clone() const;

  // KEY dialect.
  int SaveKeyXml(CFile* file, int encoding);
  int LoadKeyXml(unsigned char* bytes, uint32_t count, std::u16string* log = nullptr);
  void WriteKeyTree(QyXmlWrite& writer, int level) const;
  int ReadKeyTree(const COXParserElement* element);

  // Plain dialect.
  int SaveXmlFile(const std::u16string& path, int encoding);
  int SaveXml(CFile* file, int encoding);
  int LoadXmlFile(const std::u16string& path, std::u16string* log = nullptr);
  int LoadXml(CFile* file, uint32_t count, std::u16string* log = nullptr);
  void WriteElementTree(QyXmlWrite& writer, int level) const;
  int ReadElementTree(const COXParserElement* element);

 private:
  int id_;
  std::u16string name_;
  std::u16string data_;
  std::u16string comment_;
  QyXmlObject* parent_ = nullptr;
  std::vector<QyXmlObject*> children_;
  std::vector<QyXmlAttr> attrs_;
};
