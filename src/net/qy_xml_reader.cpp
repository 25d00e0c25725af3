/*
 * Decides how an XML file's bytes are encoded, then reads the decoded text one node at a time.
 * Init must precede Open, which sniffs the head of the file and chains file, decoding source and
 * scanner; Close undoes both, so a new Init is needed afterwards. Read is the centre: it resets
 * the per-node fields, hands over to the text or markup readers, and leaves the node's type, name,
 * value, attributes and depth in members. The loops below, from Parse with its hooks to
 * ForEachChild and the typed readers, advance by calling Read, so they share one forward-only
 * position. A failure is kept in the last result and stops further reading until the next
 * successful Open.
 */
#include "net/qy_xml_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "net/xml_char_source.h"
#include "net/xml_encoding_names.h"
#include "net/xml_scanner.h"
#include "foundation/qy_char16.h"
#include "net/xml_text_compare.h"
#include "platform/plat_utf8.h"

// ---------------------------------------------------------------------------
// Code-page detection

static bool HasUtf16LeXml(const unsigned char* bytes, size_t count) {
  static const char kXml[] = "<?xml";
  // Steps by two because a UTF-16 unit starts at an even offset. The pattern is ten bytes, 3C 00
  // 3F 00 78 00 6D 00 6C 00, so a 10-byte buffer is tested at offset 0 only and a shorter one not
  // at all.
  for (size_t i = 0; i + 10 <= count; i += 2) {
    size_t k = 0;
    while (k < 5 && bytes[i + 2 * k] == static_cast<unsigned char>(kXml[k]) &&
           bytes[i + 2 * k + 1] == 0)
      ++k;
    if (k == 5) return true;
  }
  return false;
}

// The code page the XML declaration names, 0 when there is none or it
// names no encoding read here (that name to *unknown when asked).
static int DeclaredCodePage(const unsigned char* bytes, size_t count, std::string* unknown = nullptr) {
  // The search ends at the first zero byte. UTF-16 text therefore shows at most one character here
  // and cannot match, which is why callers test for UTF-16 patterns separately.
  size_t text_length = 0;
  while (text_length < count && bytes[text_length]) ++text_length;
  bool has_xml = false;
  for (size_t i = 0; i + 5 <= text_length && !has_xml; ++i)
    has_xml = std::memcmp(bytes + i, "<?xml", 5) == 0;
  if (!has_xml) return 0;
  size_t length = 0;
  const unsigned char* name = XmlFindDeclaredEncoding(bytes, text_length, &length);
  if (!name) return 0;
  const unsigned page = XmlCodePageOfEncodingName(name, length);
  // The name is handed out only when it maps to no code page. A declared UTF-16 maps to 1200, so
  // it returns 0 below but leaves unknown empty, and Open does not refuse it.
  if (page == 0 && unknown) unknown->assign(reinterpret_cast<const char*>(name), length);
  // An 8-bit text declaring UTF-16 (no byte-order mark, no UTF-16 pattern)
  // is wrong about itself: it is read as UTF-8.
  return page == 1200 ? 0 : static_cast<int>(page);
}

// Returns 0 when nothing is recognised. Byte-order marks are tested first, then the UTF-16
// pattern, then the declaration; the last two look at no more than the first 2000 bytes.
int QyXmlDetectCodePage(const unsigned char* bytes, uint32_t count) {
  // A leading zero byte ends detection, so big-endian UTF-16 without a mark gives 0 here;
  // ChooseEncoding recognises it by its 00 3C start.
  if (!bytes || count < 2 || bytes[0] == 0) return 0;
  if (bytes[0] == 0xFF && bytes[1] == 0xFE) return 1200;
  if (bytes[0] == 0xFE && bytes[1] == 0xFF) return 1201;
  if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return 65001;
  size_t n = count < 2000 ? count : 2000;
  if (HasUtf16LeXml(bytes, n)) return 1200;
  return DeclaredCodePage(bytes, n);
}

// Opens the path through its own handle, so the read position of a reader on the same file is not
// moved. A file that can't be opened gives 0, the same as one with no recognisable encoding.
int QyXmlDetectFileEncoding(const std::u16string& path) {
  XmlPathBytes file;
  if (!file.Open(path)) return 0;
  unsigned char head[4096];
  size_t got = file.Read(head, sizeof head);
  return QyXmlDetectCodePage(head, static_cast<uint32_t>(got));
}

int QyXmlReaderAvailable() {
  QyXmlReader reader;
  return reader.Init() ? 1 : 0;
}

// The encoding to read: the byte-order mark, then the byte pattern of the
// first character, then the declaration, then the caller's code page; UTF-8
// when nothing says. Sets skip to the length of a UTF-16 byte-order mark and
// page to the code page of a single-byte encoding.
static XmlByteEncoding ChooseEncoding(const unsigned char* head, size_t count, int hint,
                                      size_t* skip, unsigned* page) {
  *skip = 0;
  *page = 0;
  if (count >= 2 && head[0] == 0xFF && head[1] == 0xFE) return *skip = 2, XmlByteEncoding::Utf16Le;
  if (count >= 2 && head[0] == 0xFE && head[1] == 0xFF) return *skip = 2, XmlByteEncoding::Utf16Be;
  // The skip stays 0 here, so unlike the UTF-16 marks these three bytes remain in the stream given
  // to the decoding source.
  if (count >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
    return XmlByteEncoding::Utf8;
  if (count >= 2 && head[0] == '<' && head[1] == 0) return XmlByteEncoding::Utf16Le;
  if (count >= 2 && head[0] == 0 && head[1] == '<') return XmlByteEncoding::Utf16Be;
  int declared = DeclaredCodePage(head, count);
  // The hint counts only when the file says nothing usable: with hint 932, a file without a
  // declaration is read as Shift_JIS, while one whose declaration maps to 65001 is still read as
  // UTF-8.
  int code_page = declared ? declared : hint;
  switch (code_page) {
    case 932: return XmlByteEncoding::ShiftJis;
    case 20932: return XmlByteEncoding::EucJp;
    case 1200: return XmlByteEncoding::Utf16Le;
    case 1201: return XmlByteEncoding::Utf16Be;
    case 0:
    case 65001: return XmlByteEncoding::Utf8;
    default: return *page = static_cast<unsigned>(code_page), XmlByteEncoding::SingleByte;
  }
}

// ---------------------------------------------------------------------------
// QyXmlReader

QyXmlReader::QyXmlReader() = default;
QyXmlReader::~QyXmlReader() { Close(); }

// A repeated call returns 1 without taking the new arguments; they take effect only after Close.
int QyXmlReader::Init(int random_access, void* resolver) {
  if (initialised_) return 1;
  random_access_ = random_access != 0;
  resolver_ = resolver;
  scanner_ = std::make_unique<XmlScanner>();
  initialised_ = true;
  return 1;
}

// Returns 1 when the reader stands before the first node, 0 on failure. The old source goes first,
// so after a failed Open every Read reports that the reader is not ready. A code_page of -1 asks
// for detection; other values serve as the fallback encoding.
int QyXmlReader::Open(const std::u16string& path, int code_page) {
  if (!initialised_) return 0;
  source_.reset();
  file_ = std::make_unique<XmlPathBytes>();
  if (!file_->Open(path)) {
    last_result_ = QyXmlResultNotReady;
    file_.reset();
    return 0;
  }
  file_path_ = path;
  int hint = code_page == -1 ? QyXmlDetectFileEncoding(path) : code_page;
  unsigned char head[4096];
  size_t got = file_->Read(head, sizeof head);
  size_t skip = 0;
  unsigned page = 0;
  // A declaration naming an encoding not read here is refused by name,
  // rather than decoded as something else. (A byte-order mark or UTF-16
  // bytes decide before any declaration.)
  const bool marked = got >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF) ||
                                   (head[0] == '<' && head[1] == 0) || (head[0] == 0 && head[1] == '<'));
  std::string unknown;
  // This test mirrors the order in ChooseEncoding: the declaration is consulted only when no mark
  // or UTF-16 start has settled the matter. The caller's hint does not rescue an unknown name.
  if (!marked && !(got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) &&
      DeclaredCodePage(head, got, &unknown) == 0 && !unknown.empty()) {
    file_.reset();
    last_result_ = QyXmlResultUnknownEncoding;
    error_text_ = u"宣言された文字コード「" + plat::FromUtf8(unknown) + u"」は読めません";
    return 0;
  }
  XmlByteEncoding encoding = ChooseEncoding(head, got, hint, &skip, &page);
  // The sniffing consumed up to 4096 bytes, so reading starts over and passes just the two bytes
  // of a UTF-16 mark, if there is one.
  file_->Rewind();
  if (skip) file_->Read(head, skip);
  // The source works on a plain pointer to file_, and the scanner on one to source_. Whoever
  // replaces or drops the file must drop the source before it, as Open and Close do.
  source_ = std::make_unique<XmlDecodingSource>(file_.get(), encoding, page);
  scanner_->Reset(source_.get());
  node_type_ = QyXmlReaderNone;
  last_result_ = QyXmlResultOk;
  node_count_ = 0;
  error_text_.clear();
  // State of an earlier document must go, or its open tags and namespace bindings would be matched
  // against the new one.
  open_elements_.clear();
  namespaces_.clear();
  started_ = finished_ = pop_pending_ = empty_element_ = element_seen_ = false;
  depth_ = 0;
  return 1;
}

// Can be called repeatedly or on a reader that was never initialised, since each step copes with
// empty members. The last result and the error text survive, so they can still be read afterwards.
void QyXmlReader::Close() {
  source_.reset();
  file_.reset();
  resolver_ = nullptr;
  if (scanner_) scanner_->Reset(nullptr);
  // The temporary file is deleted only after file_ has been released above.
  if (!temp_file_path_.empty()) {
    ::unlink(plat::ToUtf8(temp_file_path_).c_str());
    temp_file_path_.clear();
  }
  scanner_.reset();
  initialised_ = false;
  node_type_ = QyXmlReaderNone;
}

uint64_t QyXmlReader::GetStreamSize() const { return file_ ? file_->Size() : 0; }
uint64_t QyXmlReader::GetPosition() const { return file_ ? file_->Position() : 0; }

// Returns -1 so that node readers can end with it directly. The position in the text is where the
// scanner stopped, not the node's start that Read stored. Since last_result_ is no longer OK, the
// next Read returns -1 at once.
int QyXmlReader::Fail(uint32_t result, const char* what) {
  last_result_ = result;
  int line = 0, column = 0;
  if (scanner_) scanner_->Position(&line, &column);
  char text[160];
  std::snprintf(text, sizeof text, "%s (line %d, column %d)", what, line, column);
  error_text_ = plat::FromUtf8(text);
  node_type_ = QyXmlReaderNone;
  return -1;
}

void QyXmlReader::SetErrorText() {
  // The reader's own message for the last result; Fail has filled it in.
  if (error_text_.empty()) {
    char text[64];
    std::snprintf(text, sizeof text, "XML reader error 0x%08X", last_result_);
    error_text_ = plat::FromUtf8(text);
  }
}

// Splits at the first colon: "a:b" gives "b", and a name without a colon comes back whole.
std::u16string QyXmlReader::GetLocalName() const {
  size_t colon = qualified_name_.find(u':');
  return colon == std::u16string::npos ? qualified_name_ : qualified_name_.substr(colon + 1);
}

std::u16string QyXmlReader::GetPrefix() const {
  size_t colon = qualified_name_.find(u':');
  return colon == std::u16string::npos ? std::u16string() : qualified_name_.substr(0, colon);
}

// Searches from the newest binding back, so an inner declaration hides an outer one of the same
// prefix. The empty prefix finds the default namespace; an unbound prefix gives an empty string.
std::u16string QyXmlReader::LookupNamespace(const std::u16string& prefix) const {
  for (size_t i = namespaces_.size(); i-- > 0;)
    if (namespaces_[i].prefix == prefix) return namespaces_[i].uri;
  return std::u16string();
}

// Also works on an end tag, because the element's bindings are dropped only by the following Read.
std::u16string QyXmlReader::GetNamespaceUri() const {
  if (node_type_ != QyXmlReaderElement && node_type_ != QyXmlReaderEndElement) return {};
  return LookupNamespace(GetPrefix());
}

// Returns 1 for a node, 0 at the end of a complete document and -1 on failure. Both end states
// last: further calls give the same answer without touching the input.
int QyXmlReader::Read() {
  if (!scanner_ || !source_) {
    last_result_ = QyXmlResultNotReady;
    return -1;
  }
  // Must come before the result check, because a normal end also stores a result other than OK.
  if (finished_) return 0;
  if (last_result_ != QyXmlResultOk) return -1;
  XmlScanner& sc = *scanner_;
  if (pop_pending_) {
    // Drops the bindings of the element that ended with the previous node. A child of the root
    // binds at depth 2; once its end tag is read, one element is open, and 2 > 1 removes them. The
    // delay keeps them available while the end tag or empty element is the current node.
    while (!namespaces_.empty() && namespaces_.back().depth > open_elements_.size())
      namespaces_.pop_back();
    pop_pending_ = false;
  }
  qualified_name_.clear();
  value_.clear();
  // Only the count is reset; the strings stay allocated and NewAttr hands them out again.
  attr_count_ = 0;
  empty_element_ = false;
  sc.Position(&line_, &column_);
  if (sc.AtEnd()) {
    // The input may end only after an element was seen and all were closed, so an empty file is an
    // error, too.
    if (!open_elements_.empty() || !element_seen_) return Fail(QyXmlResultUnexpectedEnd, "Unexpected end of input");
    finished_ = true;
    last_result_ = QyXmlResultEnd;
    node_type_ = QyXmlReaderNone;
    return 0;
  }
  // Counts the elements open around the node: 0 for the root's start tag, 1 for text directly in
  // it. ReadEndTag sets it again after its pop, so a start tag and its end tag report the same
  // depth.
  depth_ = static_cast<int>(open_elements_.size());
  int result = sc.Peek() == u'<' ? ReadMarkupNode() : ReadTextNode();
  // Set after the first node of whatever kind, so an XML declaration is recognised only at the
  // very start; even white space before it makes it a processing instruction.
  started_ = true;
  return result;
}

// Gathers one run of text up to the next '<' or the end of input, with references resolved into
// it, so "a&lt;b" is a single node.
int QyXmlReader::ReadTextNode() {
  XmlScanner& sc = *scanner_;
  bool blank = true;
  for (;;) {
    size_t from = value_.size();
    sc.ReadUntilAny("<&", value_);
    // Only the part just appended is checked, and no more once a visible character was found.
    for (size_t i = from; i < value_.size() && blank; ++i)
      blank = XmlScanner::IsSpace(value_[i]);
    if (sc.AtEnd() || sc.Peek() == u'<') break;
    sc.Advance(1);
    if (sc.ReadReference(value_, scratch_) != 0)
      return Fail(QyXmlResultUndefinedEntity, "Undefined entity or bad character reference");
    // A reference makes the node text even if it stands for a space: "&#32;" is reported as text,
    // a plain space as white space.
    blank = false;
  }
  node_type_ = blank ? QyXmlReaderWhitespace : QyXmlReaderText;
  return 1;
}

// The order of the tests matters: the comment, CDATA and DOCTYPE forms must be tried before the
// general "<!" test, which rejects whatever is left.
int QyXmlReader::ReadMarkupNode() {
  XmlScanner& sc = *scanner_;
  if (!sc.Ensure(2)) return Fail(QyXmlResultUnexpectedEnd, "Unexpected end of input");
  if (sc.LookingAt("</", 2)) return ReadEndTag();
  if (sc.Consume("<!--", 4)) {
    if (!sc.ReadUntil("-->", 3, value_))
      return Fail(QyXmlResultUnexpectedEnd, "Unexpected end of input in a comment");
    node_type_ = QyXmlReaderComment;
    return 1;
  }
  if (sc.Consume("<![CDATA[", 9)) {
    if (!sc.ReadCDataSections(value_))
      return Fail(QyXmlResultUnexpectedEnd, "Unexpected end of input in a CDATA section");
    node_type_ = QyXmlReaderCData;
    return 1;
  }
  if (sc.LookingAt("<!DOCTYPE", 9)) {
    // A document type is accepted only if external_doctype_ is set and no element has been read
    // yet.
    if (!external_doctype_ || element_seen_) return Fail(QyXmlResultDtdProhibited, "DTD is prohibited");
    sc.Advance(9);
    value_.clear();
    if (!sc.ReadUntil(">", 1, value_))
      return Fail(QyXmlResultUnexpectedEnd, "Unexpected end of input in a document type declaration");
    // Reading stopped at the first '>', which for "<!DOCTYPE a [<!ELEMENT a ANY>]>" lies inside
    // the subset; the '[' collected by then is enough to refuse it.
    if (value_.find(u'[') != std::u16string::npos || value_.find(u'<') != std::u16string::npos)
      return Fail(QyXmlResultDtdProhibited, "An internal DTD subset is prohibited");
    while (!value_.empty() && XmlScanner::IsSpace(value_.front())) value_.erase(0, 1);
    while (!value_.empty() && XmlScanner::IsSpace(value_.back())) value_.pop_back();
    node_type_ = QyXmlReaderDocumentType;
    return 1;
  }
  if (sc.LookingAt("<!", 2)) return Fail(QyXmlResultSyntax, "Unexpected markup declaration");
  if (sc.Consume("<?", 2)) {
    sc.ReadName(qualified_name_);
    if (qualified_name_.empty()) return Fail(QyXmlResultSyntax, "Missing name");
    sc.SkipSpace();
    if (!sc.ReadUntil("?>", 2, value_))
      return Fail(QyXmlResultUnexpectedEnd, "Unexpected end of input in a processing instruction");
    while (!value_.empty() && XmlScanner::IsSpace(value_.back())) value_.pop_back();
    if (qualified_name_ == u"xml" && !started_) {
      // The declaration's pseudo-attributes.
      node_type_ = QyXmlReaderDeclaration;
      size_t i = 0;
      // For version="1.0" the '=' is at 7 and the quotes at 8 and 12, so three characters from 9
      // are the value and the scan goes on at 13. A malformed rest ends the loop without an error
      // and keeps the pairs found so far. Values are taken as written, with no references
      // resolved.
      while (i < value_.size()) {
        while (i < value_.size() && XmlScanner::IsSpace(value_[i])) ++i;
        size_t eq = value_.find(u'=', i);
        if (eq == std::u16string::npos) break;
        std::u16string name = value_.substr(i, eq - i);
        while (!name.empty() && XmlScanner::IsSpace(name.back())) name.pop_back();
        size_t q = eq + 1;
        while (q < value_.size() && XmlScanner::IsSpace(value_[q])) ++q;
        if (q >= value_.size() || (value_[q] != u'"' && value_[q] != u'\'')) break;
        size_t close = value_.find(value_[q], q + 1);
        if (close == std::u16string::npos) break;
        std::u16string* attr_value;
        NewAttr(&attr_value) = name;
        attr_value->assign(value_, q + 1, close - q - 1);
        i = close + 1;
      }
      value_.clear();
    } else {
      node_type_ = QyXmlReaderProcessingInstruction;
    }
    return 1;
  }
  return ReadStartTag();
}

// Reads up to and including the '>' or '/>' of a start tag. On false, Fail has already recorded
// the error, so the caller just returns -1.
bool QyXmlReader::ReadAttributes() {
  XmlScanner& sc = *scanner_;
  for (;;) {
    sc.SkipSpace();
    if (sc.AtEnd()) return Fail(QyXmlResultUnexpectedEnd, "Unexpected end of input in a tag"), false;
    char16_t c = sc.Peek();
    if (c == u'>') {
      sc.Advance(1);
      return true;
    }
    if (c == u'/') {
      if (!sc.Consume("/>", 2)) return Fail(QyXmlResultSyntax, "Unexpected character in a tag"), false;
      empty_element_ = true;
      return true;
    }
    std::u16string* value_slot;
    std::u16string& name = NewAttr(&value_slot);
    sc.ReadName(name);
    if (name.empty()) return Fail(QyXmlResultSyntax, "Unexpected character in a tag"), false;
    sc.SkipSpace();
    if (!sc.Consume("=", 1)) return Fail(QyXmlResultSyntax, "Missing '=' after an attribute name"), false;
    sc.SkipSpace();
    if (sc.AtEnd()) return Fail(QyXmlResultUnexpectedEnd, "Unexpected end of input in a tag"), false;
    char16_t quote = sc.Peek();
    if (quote != u'"' && quote != u'\'')
      return Fail(QyXmlResultSyntax, "Attribute value is not quoted"), false;
    sc.Advance(1);
    std::u16string& value = *value_slot;
    // The slot may still hold the value of an attribute from an earlier node, and the reads below
    // append.
    value.clear();
    // White space in values reads as spaces; character references keep theirs.
    const char stops[5] = {static_cast<char>(quote), '&', '\t', '\n', 0};
    // Each pass copies plain characters up to a stop. A raw tab or newline becomes a space and the
    // loop goes on; otherwise the stop is the closing quote or an '&'. A reference is appended
    // directly, so "&#10;" stays a newline. The other kind of quote is ordinary text.
    for (;;) {
      sc.ReadUntilAny(stops, value);
      if (!sc.AtEnd() && (sc.Peek() == u'\t' || sc.Peek() == u'\n')) {
        value.push_back(u' ');
        sc.Advance(1);
        continue;
      }
      if (sc.AtEnd()) return Fail(QyXmlResultUnexpectedEnd, "Unexpected end of input in a value"), false;
      char16_t next = sc.Peek();
      sc.Advance(1);
      if (next == quote) break;
      if (sc.ReadReference(value, scratch_) != 0)
        return Fail(QyXmlResultUndefinedEntity, "Undefined entity or bad character reference"), false;
    }
  }
}

// Hands out the next name slot and, through value, its partner at the same index. The two arrays
// grow together and are reused between nodes, so entries at or beyond attr_count_ are leftovers
// and must not be read.
std::u16string& QyXmlReader::NewAttr(std::u16string** value) {
  if (attr_count_ == attr_names_.size()) {
    attr_names_.emplace_back();
    attr_values_.emplace_back();
  }
  *value = &attr_values_[attr_count_];
  return attr_names_[attr_count_++];
}

// Registers the namespace declarations of a start tag, then checks the prefixes of the element and
// its attributes. False means that one is undeclared.
bool QyXmlReader::ResolvePrefixes() {
  // Runs before the element is pushed, hence the + 1: its bindings carry the depth it will have
  // once open. An empty element is never pushed but uses the same number, so the next Read drops
  // its bindings.
  size_t depth = open_elements_.size() + 1;
  // All declarations are collected before any prefix is checked, because an element may use a
  // prefix that it declares itself, as in <a:b xmlns:a="u">.
  for (size_t i = 0; i < attr_count_; ++i) {
    const std::u16string& name = attr_names_[i];
    if (name == u"xmlns") namespaces_.push_back({u"", attr_values_[i], depth});
    else if (name.compare(0, 6, u"xmlns:") == 0)
      namespaces_.push_back({name.substr(6), attr_values_[i], depth});
  }
  auto declared = [&](const std::u16string& qname) {
    size_t colon = qname.find(u':');
    if (colon == std::u16string::npos) return true;
    std::u16string prefix = qname.substr(0, colon);
    if (prefix == u"xml" || prefix == u"xmlns") return true;
    for (const NamespaceBinding& b : namespaces_)
      if (b.prefix == prefix) return true;
    return false;
  };
  if (!declared(qualified_name_)) return false;
  for (size_t i = 0; i < attr_count_; ++i)
    if (!declared(attr_names_[i])) return false;
  return true;
}

int QyXmlReader::ReadStartTag() {
  XmlScanner& sc = *scanner_;
  sc.Advance(1);
  sc.ReadName(qualified_name_);
  if (qualified_name_.empty()) return Fail(QyXmlResultSyntax, "Unexpected character after '<'");
  if (!ReadAttributes()) return -1;
  if (!ResolvePrefixes()) return Fail(QyXmlResultUndeclaredPrefix, "Undeclared prefix");
  node_type_ = QyXmlReaderElement;
  element_seen_ = true;
  // No end tag follows an empty element, so it is not put on the stack and its bindings are marked
  // for removal right away. Callers that wait for an end tag must look at empty_element_ first.
  if (empty_element_) pop_pending_ = true;
  else open_elements_.push_back(qualified_name_);
  return 1;
}

int QyXmlReader::ReadEndTag() {
  XmlScanner& sc = *scanner_;
  sc.Advance(2);
  sc.ReadName(qualified_name_);
  sc.SkipSpace();
  if (!sc.Consume(">", 1)) return Fail(QyXmlResultSyntax, "Missing '>' in an end tag");
  // The full name with prefix must match exactly, including case, unlike the name searches further
  // down.
  if (open_elements_.empty() || open_elements_.back() != qualified_name_)
    return Fail(QyXmlResultEndTagMismatch, "End tag does not match the start tag");
  open_elements_.pop_back();
  depth_ = static_cast<int>(open_elements_.size());
  node_type_ = QyXmlReaderEndElement;
  pop_pending_ = true;
  return 1;
}

// ---------------------------------------------------------------------------
// Whole-document reading and navigation

int QyXmlReader::Parse() {
  for (;;) {
    int got = Read();
    if (got == 0) return 1;
    if (got < 0) {
      // This message replaces the one from Fail, including its line and column.
      if (last_result_ == QyXmlResultUndeclaredPrefix) error_text_ = u"未宣言のプレフィックス　エラー";
      else SetErrorText();
      return 0;
    }
    // Counts all nodes, also the end tags, white space and document type for which no hook is
    // called.
    ++node_count_;
    int result = 0;
    switch (node_type_) {
      case QyXmlReaderDeclaration: result = OnDeclaration(); break;
      case QyXmlReaderElement: result = OnElement(); break;
      case QyXmlReaderText: result = OnText(); break;
      case QyXmlReaderCData: result = OnCData(); break;
      case QyXmlReaderProcessingInstruction: result = OnProcessingInstruction(); break;
      case QyXmlReaderComment: result = OnComment(); break;
      default: break;
    }
    if (result < 0) return -1;
  }
}

// Returns 1 on a start tag, 2 on an end tag and -1 at the end or on failure. An empty element
// gives only the 1.
int QyXmlReader::NextElement() {
  for (;;) {
    if (Read() <= 0) return -1;
    if (node_type_ == QyXmlReaderElement) return 1;
    if (node_type_ == QyXmlReaderEndElement) return 2;
  }
}

int QyXmlReader::SkipToStart() {
  for (;;) {
    if (Read() <= 0) return -1;
    if (node_type_ == QyXmlReaderElement) return 1;
  }
}

// Stops at the next end tag of whatever element, so from a start tag with children it may stop at
// the end of a child.
int QyXmlReader::SkipToEnd() {
  for (;;) {
    if (Read() <= 0) return -1;
    if (node_type_ == QyXmlReaderEndElement) return 2;
  }
}

static bool NameMatches(const QyXmlReader& reader, const char16_t* name, int local_name) {
  // A null name matches nothing, so the searches below then read on to the end and return -1.
  if (!name) return false;
  return local_name ? XmlEqualsNoCase(reader.GetLocalName(), name)
                    : XmlEqualsNoCase(reader.GetQualifiedName(), name);
}

int QyXmlReader::SkipToStartNamed(const char16_t* name, int local_name) {
  if (!source_) return 0;
  for (;;) {
    // The current node is tested before reading. A repeated call therefore stays on the same
    // element; call Read in between to find the next one.
    if (node_type_ == QyXmlReaderElement && NameMatches(*this, name, local_name)) return 1;
    if (Read() <= 0) return -1;
  }
}

int QyXmlReader::SkipToEndNamed(const char16_t* name, int local_name) {
  if (!source_) return 0;
  for (;;) {
    if (node_type_ == QyXmlReaderEndElement && NameMatches(*this, name, local_name)) return 1;
    if (Read() <= 0) return -1;
  }
}

// Calls the callback for every start element inside the current element,
// until that element's own end. An empty element has no children.
int QyXmlReader::ForEachChild(ChildCallback callback, void* object, void* user) {
  // The reader must stand on a start tag. Name and depth are copied before the loop because each
  // Read overwrites them.
  if (!source_ || node_type_ != QyXmlReaderElement) return 0;
  std::u16string name = qualified_name_.substr(0, 1024);
  if (empty_element_) return 1;
  int depth = depth_;
  for (;;) {
    if (Read() <= 0) return 0;
    // The depth tells the element's own end from that of a nested element with the same name: in
    // <a><a></a></a> the inner end has a greater depth.
    if (node_type_ == QyXmlReaderEndElement && depth_ == depth &&
        XmlEqualsNoCase(qualified_name_, name))
      return 1;
    // Elements at deeper levels are reported as well, unless the callback reads past them itself.
    // A positive result stops the walk and is returned, a negative one stops it with 0, and 0
    // continues.
    if (node_type_ == QyXmlReaderElement && callback) {
      int result = callback(qualified_name_.c_str(), object, user);
      if (result > 0) return result;
      if (result < 0) return 0;
      // The callback may have read on to the end of the element itself.
      if (node_type_ == QyXmlReaderEndElement && depth_ == depth &&
          XmlEqualsNoCase(qualified_name_, name))
        return 1;
    }
  }
}

// Takes exactly one node, and that node is used up even when it is not text: on <a></a> the call
// returns 0 with the reader already on the end tag. The value is changed only on success, and
// white space alone does not count as text.
int QyXmlReader::ReadText(std::u16string& value) {
  if (Read() <= 0 || node_type_ != QyXmlReaderText) return 0;
  value = value_;
  return 1;
}

int QyXmlReader::ReadTextOrCData(std::u16string& value) {
  if (Read() <= 0 || (node_type_ != QyXmlReaderText && node_type_ != QyXmlReaderCData)) return 0;
  value = value_;
  return 1;
}

int QyXmlReader::ReadDouble(double& value) {
  std::u16string text;
  if (!ReadText(text)) return 0;
  value = qy_text::ToDouble(text.c_str());
  return 1;
}

int QyXmlReader::ReadInt(int& value) {
  std::u16string text;
  if (!ReadText(text)) return 0;
  value = qy_text::ToInt(text.c_str());
  return 1;
}

// Looks at the attributes of the current node, including those of the XML declaration. A null or
// empty name asks for "idref". The comparison is exact and covers the prefix; value is left alone
// when nothing matches.
int QyXmlReader::GetAttribute(const char16_t* name, std::u16string& value) {
  std::u16string wanted = name && *name ? name : u"idref";
  for (size_t i = 0; i < attr_count_; ++i) {
    if (attr_names_[i] == wanted) {
      value = attr_values_[i];
      return 1;
    }
  }
  return 0;
}
