// QyXmlParser: reads a whole XML document into a tree of nodes ("[Root]"
// and its children); QyXmlParserEx reads a file as a stream through small
// buffers. Derived parsers take elements as they finish through the hooks.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/xml_node.h"

class CFile;
class QyProgress;
class XmlCharSource;
class XmlParseState;

// Encoding codes of XML input: 0 none found, 1 Shift_JIS, 2 UTF-8,
// 3 UTF-16, 4 EUC-JP.
int QyXmlDetectEncoding(unsigned char* bytes, uint32_t count);
// The bytes decoded by their detected encoding (none found: UTF-8).
std::u16string QyXmlTextToWide(unsigned char* bytes, uint32_t count);

class QyXmlParser {
 public:
  QyXmlParser();
  virtual ~QyXmlParser();
  QyXmlParser(const QyXmlParser&) = delete;
  QyXmlParser& operator=(const QyXmlParser&) = delete;

  // The message log: a file the parser writes UTF-16 message lines into and
  // never closes; null for none.
  void SetMessageSink(CFile* log) { log_ = log; }
  // Optional progress and cancel: while a text or buffer is parsed, every
  // 4096 tokens report the share consumed (at most once a second) and ask
  // for a cancel, which ends the input there; a streamed file reports each
  // 64 KB refill instead.
  void SetProgress(QyProgress* progress) { progress_ = progress; }
  QyProgress* GetProgress() const { return progress_; }

  // 1 when the document was read to its end without a fatal error.
  int ParseText(const char16_t* text);
  // Decodes the bytes by their detected encoding and parses them. A buffer
  // that starts with FE FF is swapped to little-endian in place.
  int ParseBuffer(unsigned char* bytes, uint32_t count);
  // Reads count bytes (0: the whole length) of an open file and parses them.
  int ParseFile(CFile* file, uint32_t count);

  // 1 when the name equals one of the innermost count names of the tag stack.
  int IsInside(const char16_t* name, int count) const;
  static std::u16string GetErrorText(int code);
  void ReportMessage(int code, const std::u16string& text, int line, int column);

  COXParserElement* GetRoot() { return root_.get(); }
  const std::vector<std::u16string>& GetTagStack() const { return tag_stack_; }

 protected:
  // The content of an element starts; non-zero reads it without keeping it.
  virtual int OnElementBegin(COXParserElement* element, int level);
  // A child element is complete; non-zero: the hook took care of it and the
  // parser deletes it instead of attaching it.
  virtual int OnElementParsed(COXParserElement* element, int level);
  // The content of an element ends.
  virtual void OnElementEnd(COXParserElement* element, int level);

  // Resets the tree, then parses the content of the root from the source.
  // A whole document (whole_document) must hold an element.
  int ParseSource(XmlCharSource* source, bool clear_log_and_stack, uint64_t (*consumed)(void*) = nullptr,
                  void* consumed_user = nullptr, uint64_t total = 0, bool whole_document = false);

 private:
  friend class XmlParseState;
  CFile* log_ = nullptr;
  QyProgress* progress_ = nullptr;
  std::vector<std::u16string> tag_stack_;
  std::unique_ptr<COXParserElement> root_;
  std::unique_ptr<XmlParseState> state_;
};

class QyXmlParserEx : public QyXmlParser {
 public:
  QyXmlParserEx();
  ~QyXmlParserEx() override;
  using QyXmlParser::ParseFile;
  // Streamed parse of a file by path: the file is read 64 KB at a time and
  // decoded by its declared encoding (UTF-8 when none is declared).
  int ParseFile(const std::u16string& path);
  bool IsStreamMode() const { return stream_mode_; }
  int GetEncoding() const { return encoding_; }

 private:
  bool stream_mode_ = false;
  int encoding_ = 0;
  uint64_t file_size_ = 0;
};
