// QyXmlReader: reads an XML file node by node without building a tree.
// Derived readers override the node callbacks, or drive the reader with the
// navigation operations. Node types and behaviour follow the pull readers
// the program's readers were written for: an empty element `<a/>` is one
// element node with no end-element node after it; DTDs are refused;
// prefixes must be declared.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class XmlPathBytes;
class XmlDecodingSource;
class XmlScanner;

// Node types.
enum QyXmlReaderNode : int {
  QyXmlReaderNone = 0,
  QyXmlReaderElement = 1,
  QyXmlReaderText = 3,
  QyXmlReaderCData = 4,
  QyXmlReaderProcessingInstruction = 7,
  QyXmlReaderComment = 8,
  QyXmlReaderDocumentType = 10,
  QyXmlReaderWhitespace = 13,
  QyXmlReaderEndElement = 15,
  QyXmlReaderDeclaration = 17,
};

// Results of the last read, in the codes of the platform pull reader.
constexpr uint32_t QyXmlResultOk = 0;
constexpr uint32_t QyXmlResultEnd = 1;                       // end of the document
constexpr uint32_t QyXmlResultSyntax = 0xC00CEE2Du;          // malformed markup
constexpr uint32_t QyXmlResultUnexpectedEnd = 0xC00CEE27u;   // input ended inside the document
constexpr uint32_t QyXmlResultDtdProhibited = 0xC00CEE3Bu;   // a DOCTYPE was met
constexpr uint32_t QyXmlResultUndefinedEntity = 0xC00CEE31u; // unknown entity reference
constexpr uint32_t QyXmlResultEndTagMismatch = 0xC00CEE2Bu;  // end tag does not match
constexpr uint32_t QyXmlResultUndeclaredPrefix = 0xC00CEE65u;
constexpr uint32_t QyXmlResultNotReady = 0x8000FFFFu;        // no reader or no input
constexpr uint32_t QyXmlResultUnknownEncoding = 0xC00CEE02u;  // the declared encoding is not read here

// Code pages: 1200 UTF-16LE, 1201 UTF-16BE, 65001 UTF-8, 932 Shift_JIS,
// 20932 EUC-JP (under any of their names), a single-byte page; 0 when the
// bytes do not say. Open refuses a file whose declaration names an encoding
// not read here (QyXmlResultUnknownEncoding, the name in the error text).
int QyXmlDetectCodePage(const unsigned char* bytes, uint32_t count);
int QyXmlDetectFileEncoding(const std::u16string& path);
int QyXmlReaderAvailable();

class QyXmlReader {
 public:
  using ChildCallback = int (*)(const char16_t* name, void* object, void* user);

  QyXmlReader();
  virtual ~QyXmlReader();
  QyXmlReader(const QyXmlReader&) = delete;
  QyXmlReader& operator=(const QyXmlReader&) = delete;

  // Reads nodes until a start element (1) or an end element (2); -1 at the
  // end of the document or on failure.
  virtual int NextElement();
  // Node callbacks of Parse; a negative result stops it.
  virtual int OnDeclaration() { return 0; }
  virtual int OnElement() { return 0; }
  virtual int OnText() { return 0; }
  virtual int OnCData() { return 0; }
  virtual int OnProcessingInstruction() { return 0; }
  virtual int OnComment() { return 0; }

  int Init(int random_access = 0, void* resolver = nullptr);
  // Opens the file as the reader's input; code page -1 detects it from the
  // file, any other is a hint for input that does not declare its encoding.
  int Open(const std::u16string& path, int code_page = -1);
  // 1 at the end of the document, 0 on a read failure, -1 when a callback stopped it.
  int Parse();
  void Close();

  int SkipToStart();
  int SkipToEnd();
  int SkipToStartNamed(const char16_t* name, int local_name);
  int SkipToEndNamed(const char16_t* name, int local_name);
  int ForEachChild(ChildCallback callback, void* object, void* user);
  int ReadText(std::u16string& value);
  int ReadTextOrCData(std::u16string& value);
  int ReadDouble(double& value);
  int ReadInt(int& value);
  int GetAttribute(const char16_t* name, std::u16string& value);

  uint64_t GetStreamSize() const;
  uint64_t GetPosition() const;
  void SetErrorText();

  // The node the reader stands on.
  int Read();  // 1 a node was read, 0 end of the document, -1 failure
  int GetNodeType() const { return node_type_; }
  const std::u16string& GetQualifiedName() const { return qualified_name_; }
  std::u16string GetLocalName() const;
  std::u16string GetPrefix() const;
  std::u16string GetNamespaceUri() const;
  const std::u16string& GetValue() const { return value_; }
  bool IsEmptyElement() const { return empty_element_; }
  int GetDepth() const { return depth_; }
  int GetAttributeCount() const { return static_cast<int>(attr_count_); }
  const std::u16string& GetAttributeName(int index) const { return attr_names_[index]; }
  const std::u16string& GetAttributeValue(int index) const { return attr_values_[index]; }
  int GetLineNumber() const { return line_; }
  int GetLinePosition() const { return column_; }

  uint32_t GetLastResult() const { return last_result_; }
  const std::u16string& GetErrorText() const { return error_text_; }
  const std::u16string& GetFilePath() const { return file_path_; }
  void SetTempFilePath(const std::u16string& path) { temp_file_path_ = path; }
  int GetNodeCount() const { return node_count_; }
  // Document type declarations are refused. A reader of a format whose
  // files open with one that only names an outside DTD (SXF attribute files
  // carry <!DOCTYPE SxfAttributeXML SYSTEM "SXFV31.DTD">) may let such a
  // line pass: it is read as a node of its own and nothing it names is
  // fetched; a declaration with an internal subset ("[...]", where entities
  // are defined) is still refused, and so is one after the root element.
  void AllowExternalDocumentType(bool allow) { external_doctype_ = allow; }

 private:
  int Fail(uint32_t result, const char* what);
  int ReadMarkupNode();
  int ReadStartTag();
  int ReadEndTag();
  int ReadTextNode();
  bool ReadAttributes();
  bool ResolvePrefixes();
  std::u16string LookupNamespace(const std::u16string& prefix) const;

  bool initialised_ = false;
  bool random_access_ = false;
  void* resolver_ = nullptr;
  std::unique_ptr<XmlPathBytes> file_;
  std::unique_ptr<XmlDecodingSource> source_;
  std::unique_ptr<XmlScanner> scanner_;
  int node_type_ = QyXmlReaderNone;
  uint32_t last_result_ = QyXmlResultOk;
  std::u16string file_path_;
  std::u16string temp_file_path_;
  int node_count_ = 0;
  std::u16string error_text_;

  // Node state.
  std::u16string qualified_name_;
  std::u16string value_;
  std::vector<std::u16string> attr_names_;
  std::vector<std::u16string> attr_values_;
  size_t attr_count_ = 0;  // the vectors keep their strings for reuse
  std::u16string& NewAttr(std::u16string** value);
  bool empty_element_ = false;
  bool pop_pending_ = false;  // an empty element's scope ends at the next read
  bool started_ = false;
  bool finished_ = false;
  bool element_seen_ = false;  // a document without any element is refused
  bool external_doctype_ = false;
  int depth_ = 0;
  int line_ = 0, column_ = 0;
  std::vector<std::u16string> open_elements_;
  struct NamespaceBinding {
    std::u16string prefix, uri;
    size_t depth;
  };
  std::vector<NamespaceBinding> namespaces_;
  std::u16string scratch_;
};
