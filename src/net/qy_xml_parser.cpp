#include "net/qy_xml_parser.h"
#include "platform/plat_codepage.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_progress.h"
#include "platform/plat_file.h"
#include "net/xml_arena.h"
#include "net/xml_char_source.h"
#include "net/xml_encoding_names.h"
#include "net/xml_file_io.h"
#include "net/xml_scanner.h"
#include "net/xml_text_compare.h"

// ---------------------------------------------------------------------------
// Encoding detection and decoding

static bool ContainsAscii(const unsigned char* bytes, size_t count, const char* what) {
  size_t length = std::strlen(what);
  for (size_t i = 0; i + length <= count; ++i)
    if (std::memcmp(bytes + i, what, length) == 0) return true;
  return false;
}

static bool ContainsUtf16Le(const unsigned char* bytes, size_t count, const char* what) {
  size_t length = std::strlen(what);
  for (size_t i = 0; i + 2 * length <= count; i += 2) {
    size_t k = 0;
    while (k < length && bytes[i + 2 * k] == static_cast<unsigned char>(what[k]) &&
           bytes[i + 2 * k + 1] == 0)
      ++k;
    if (k == length) return true;
  }
  return false;
}

static bool EqualsAsciiNoCase(const unsigned char* text, size_t length, const char* name) {
  if (std::strlen(name) != length) return false;
  for (size_t i = 0; i < length; ++i) {
    unsigned a = text[i], b = static_cast<unsigned char>(name[i]);
    if (a >= 'A' && a <= 'Z') a += 32;
    if (b >= 'A' && b <= 'Z') b += 32;
    if (a != b) return false;
  }
  return true;
}

const unsigned char* XmlFindDeclaredEncoding(const unsigned char* bytes, size_t count,
                                             size_t* length) {
  const char* key = "encoding=";
  size_t key_length = std::strlen(key);
  size_t at = 0;
  for (; at + key_length <= count; ++at)
    if (std::memcmp(bytes + at, key, key_length) == 0) break;
  if (at + key_length > count) return nullptr;
  size_t start = at + key_length;
  if (start >= count || bytes[start] >= 0x80) return nullptr;
  unsigned char quote = bytes[start];
  size_t end = start + 1;
  while (end < count && bytes[end] != quote) ++end;
  if (end >= count) return nullptr;
  *length = end - start - 1;
  if (*length == 0 || *length >= 999) return nullptr;
  return bytes + start + 1;
}

bool XmlEncodingNameIs(const unsigned char* name, size_t length, const char* wanted) {
  return EqualsAsciiNoCase(name, length, wanted);
}

unsigned XmlSingleByteCodePage(const unsigned char* name, size_t length) {
  if (!name) return 0;
  if (EqualsAsciiNoCase(name, length, "Latin1")) return 28591;
  char text[24];
  for (unsigned n : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 13u, 15u}) {
    std::snprintf(text, sizeof text, "ISO-8859-%u", n);
    if (EqualsAsciiNoCase(name, length, text)) return 28590 + n;
  }
  for (unsigned n = 1250; n <= 1258; ++n) {
    std::snprintf(text, sizeof text, "windows-%u", n);
    if (EqualsAsciiNoCase(name, length, text)) return n;
  }
  return 0;
}

unsigned XmlCodePageOfEncodingName(const unsigned char* name, size_t length) {
  if (!name || length == 0) return 0;
  for (const char* utf8 : {"UTF-8", "UTF8", "US-ASCII", "ASCII"})
    if (EqualsAsciiNoCase(name, length, utf8)) return 65001;
  for (const char* utf16 : {"UTF-16", "UTF-16LE", "UTF-16BE", "ISO-10646-UCS-2"})
    if (EqualsAsciiNoCase(name, length, utf16)) return 1200;
  // Aliases in use that the C library's iconv does not list.
  for (const char* sjis : {"x-sjis", "x-ms-cp932", "Shift-JIS", "csShiftJIS"})
    if (EqualsAsciiNoCase(name, length, sjis)) return 932;
  for (const char* euc : {"x-euc-jp", "x-euc", "csEUCPkdFmtJapanese", "Extended_UNIX_Code_Packed_Format_for_Japanese"})
    if (EqualsAsciiNoCase(name, length, euc)) return 20932;
  if (const unsigned single = XmlSingleByteCodePage(name, length)) return single;
  return plat::JapaneseCodePageOfCharset(reinterpret_cast<const char*>(name), length);
}

int QyXmlDetectEncoding(unsigned char* bytes, uint32_t count) {
  if (!bytes || count < 2 || bytes[0] == 0) return 0;
  if (bytes[0] == 0xFF && bytes[1] == 0xFE) return 3;
  if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
    for (uint32_t i = 0; i + 1 < count; i += 2) std::swap(bytes[i], bytes[i + 1]);
    return 3;
  }
  size_t n = count < 2000 ? count : 2000;
  if (ContainsUtf16Le(bytes, n, "<?xml")) return 3;
  // As 8-bit text: up to the first zero byte.
  size_t text_length = 0;
  while (text_length < n && bytes[text_length]) ++text_length;
  if (!ContainsAscii(bytes, text_length, "<?xml")) return 0;
  size_t length = 0;
  const unsigned char* name = XmlFindDeclaredEncoding(bytes, text_length, &length);
  if (!name) return 0;
  switch (XmlCodePageOfEncodingName(name, length)) {
    case 65001: return 2;
    case 1200: return EqualsAsciiNoCase(name, length, "UTF-16") ? 3 : 0;
    case 20932: return 4;
    case 932: return 1;
    default: return 0;
  }
}

static XmlByteEncoding ByteEncodingOf(int code) {
  switch (code) {
    case 0:
    case 2: return XmlByteEncoding::Utf8;
    case 3: return XmlByteEncoding::Utf16Le;
    case 4: return XmlByteEncoding::EucJp;
    default: return XmlByteEncoding::ShiftJis;
  }
}

// For bytes QyXmlDetectEncoding knows no encoding of (code 0): the code page
// of a single-byte encoding their declaration names, else 0 (UTF-8).
static unsigned DeclaredSingleBytePage(const unsigned char* bytes, size_t count) {
  size_t text_length = 0;
  while (text_length < count && text_length < 2000 && bytes[text_length]) ++text_length;
  if (!ContainsAscii(bytes, text_length, "<?xml")) return 0;
  size_t length = 0;
  const unsigned char* name = XmlFindDeclaredEncoding(bytes, text_length, &length);
  return name ? XmlSingleByteCodePage(name, length) : 0;
}

// The decoder's encoding for a detection code and the bytes' head. Bytes
// that declare UTF-16 but are 8-bit text (no byte-order mark, "<?xml" in
// single bytes) are wrong about themselves: they are read as UTF-8.
static XmlByteEncoding DecoderEncoding(int code, const unsigned char* head, size_t count, unsigned* page) {
  *page = code == 0 ? DeclaredSingleBytePage(head, count) : 0;
  if (*page) return XmlByteEncoding::SingleByte;
  if (code == 3 && count >= 5 && std::memcmp(head, "<?xml", 5) == 0) return XmlByteEncoding::Utf8;
  return ByteEncodingOf(code);
}

// Source over a buffer already examined by QyXmlDetectEncoding.
struct BufferSource {
  XmlMemoryBytes bytes;
  unsigned page = 0;  // of a single-byte encoding
  // Found before the decoder is made, so that the page it finds is the one
  // the decoder gets (members are initialised in this order).
  XmlByteEncoding encoding;
  XmlDecodingSource decoder;
  BufferSource(const unsigned char* data, uint32_t count, int code)
      : bytes(data + BomLength(data, count, code), count - BomLength(data, count, code)),
        encoding(DecoderEncoding(code, data, count, &page)),
        decoder(&bytes, encoding, page) {}
  static uint32_t BomLength(const unsigned char* data, uint32_t count, int code) {
    return code == 3 && count >= 2 && data[0] == 0xFF && data[1] == 0xFE ? 2 : 0;
  }
};

std::u16string QyXmlTextToWide(unsigned char* bytes, uint32_t count) {
  std::u16string text;
  if (!bytes || count == 0) return text;
  BufferSource source(bytes, count, QyXmlDetectEncoding(bytes, count));
  char16_t piece[4096];
  while (size_t n = source.decoder.Fill(piece, 4096)) text.append(piece, n);
  return text;
}

// ---------------------------------------------------------------------------
// Tree building

class XmlTreeBuilder {
 public:
  static void SetElement(COXParserElement* element, const char16_t* name,
                         COXParserElement* parent) {
    element->kind_ = QyXmlNodeElement;
    element->text_ = name;
    element->parent_ = parent;
    element->children_ = nullptr;
    element->child_count_ = 0;
    element->attr_count_ = 0;
  }
  static COXParserObject* NewNode(void* memory) { return new (memory) COXParserObject; }
  static COXParserElement* NewElement(void* memory) { return new (memory) COXParserElement; }
  static void SetNode(COXParserObject* node, int kind, const char16_t* text,
                      COXParserElement* parent) {
    node->kind_ = kind;
    node->text_ = text;
    node->parent_ = parent;
  }
  static void SetChildren(COXParserElement* element, COXParserObject** children, uint32_t count) {
    element->children_ = children;
    element->child_count_ = count;
  }
  static COXAttribute* AttrsOf(COXParserElement* element) {
    return reinterpret_cast<COXAttribute*>(element + 1);
  }
  static void SetAttrCount(COXParserElement* element, uint32_t count) {
    element->attr_count_ = count;
  }
  static void SetAttr(COXAttribute* attr, const char16_t* name, const char16_t* text) {
    attr->name_ = reinterpret_cast<uintptr_t>(name);
    attr->value_.text = text;
  }
  static void SetAttrInt(COXAttribute* attr, const char16_t* name, int value) {
    attr->name_ = reinterpret_cast<uintptr_t>(name) | 1;
    attr->value_.number = value;
  }
};

namespace {

struct PendingAttr {
  const char16_t* name;
  bool integer;
  int number;
  size_t value_start;  // into the shared value text
  size_t value_length;
};

struct Frame {
  COXParserElement* element;
  int level;
  bool turned_skip;
  size_t child_start;
  XmlArena::Mark mark;
};

std::u16string Widen(const char* ascii) { return std::u16string(ascii, ascii + std::strlen(ascii)); }

std::u16string Format1(const char* format, const std::u16string& a) {
  std::u16string out;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') out += a, ++p;
    else out.push_back(static_cast<unsigned char>(*p));
  }
  return out;
}

std::u16string Format2(const char* format, const std::u16string& a, const std::u16string& b) {
  std::u16string out;
  int used = 0;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') out += used++ == 0 ? a : b, ++p;
    else out.push_back(static_cast<unsigned char>(*p));
  }
  return out;
}

}  // namespace

class XmlParseState {
 public:
  explicit XmlParseState(QyXmlParser* owner) : owner_(owner) {}
  void Clear();
  int Run(XmlCharSource* source);
  // Progress of a buffered parse: a count of what was consumed and the whole.
  uint64_t (*consumed_)(void*) = nullptr;
  void* consumed_user_ = nullptr;
  uint64_t total_ = 0;
  bool whole_document_ = false;  // an input without any element is refused

 private:
  const char16_t* Intern(const std::u16string& name);
  void Report(int code, const std::u16string& text);
  void ReportAt(int code, const std::u16string& text, int line, int column);
  int Fail();
  void BeginContent(COXParserElement* element, int level, XmlArena::Mark mark);
  void EndContent(Frame& frame);
  void Finalize(COXParserElement* element, size_t child_start);
  void CompleteChild(COXParserElement* child, int level, const XmlArena::Mark& mark);
  void Attach(int kind, const std::u16string& text);
  bool ReadStartTag();
  bool ReadEndTag();
  bool ReadText();
  bool ReadMarkup();
  void CheckProgress();

  QyXmlParser* owner_;
  XmlScanner scanner_;
  XmlArena arena_;
  XmlArena names_;
  std::unordered_map<std::u16string_view, const char16_t*> interned_;
  std::vector<Frame> frames_;
  std::vector<COXParserObject*> pending_;
  std::vector<PendingAttr> attrs_;
  std::u16string values_;
  std::u16string name_, text_, scratch_;
  int messages_ = 0;  // reported in this parse
  bool skip_ = false;
  uint32_t tokens_ = 0;
  bool element_seen_ = false;
  std::chrono::steady_clock::time_point last_report_;
};

void XmlParseState::CheckProgress() {
  QyProgress* progress = owner_->progress_;
  if (!progress) return;
  auto now = std::chrono::steady_clock::now();
  if (now - last_report_ >= std::chrono::milliseconds(1000)) {
    last_report_ = now;
    uint64_t done = consumed_ ? consumed_(consumed_user_) : scanner_.Offset();
    progress->SetProgress(static_cast<int64_t>(done), static_cast<int64_t>(total_));
  }
  if (progress->IsCancelled()) scanner_.Stop();
}

void XmlParseState::Clear() {
  messages_ = 0;
  arena_.Clear();
  names_.Clear();
  interned_.clear();
  frames_.clear();
  pending_.clear();
}

const char16_t* XmlParseState::Intern(const std::u16string& name) {
  auto found = interned_.find(std::u16string_view(name));
  if (found != interned_.end()) return found->second;
  char16_t* copy = names_.CopyText(name.data(), name.size());
  interned_.emplace(std::u16string_view(copy, name.size()), copy);
  return copy;
}

// A parse reports this many messages at most, so that a crafted input
// cannot turn a little text into a large log.
constexpr int kMaxMessages = 100;
constexpr size_t kMaxMessageUnits = 200;

void XmlParseState::ReportAt(int code, const std::u16string& text, int line, int column) {
  if (messages_ > kMaxMessages) return;
  if (++messages_ > kMaxMessages) {
    owner_->ReportMessage(code, u"Further messages omitted.", line, column);
    return;
  }
  owner_->ReportMessage(code, text.size() > kMaxMessageUnits ? text.substr(0, kMaxMessageUnits) + u"..." : text,
                        line, column);
}

void XmlParseState::Report(int code, const std::u16string& text) {
  int line, column;
  scanner_.Position(&line, &column);
  ReportAt(code, text, line, column);
}

void XmlParseState::Finalize(COXParserElement* element, size_t child_start) {
  size_t count = pending_.size() - child_start;
  if (count) {
    auto** children = static_cast<COXParserObject**>(arena_.Alloc(count * sizeof(void*)));
    std::memcpy(children, pending_.data() + child_start, count * sizeof(void*));
    XmlTreeBuilder::SetChildren(element, children, static_cast<uint32_t>(count));
  } else {
    XmlTreeBuilder::SetChildren(element, nullptr, 0);
  }
  pending_.resize(child_start);
}

int XmlParseState::Fail() {
  // The failing top-level element and everything inside it are dropped; the
  // root keeps what was complete before it.
  if (frames_.size() > 1) {
    pending_.resize(frames_[1].child_start);
    arena_.Rollback(frames_[1].mark);
  }
  Finalize(owner_->root_.get(), 0);
  frames_.clear();
  skip_ = false;
  return 0;
}

void XmlParseState::BeginContent(COXParserElement* element, int level, XmlArena::Mark mark) {
  Frame frame{element, level, false, pending_.size(), mark};
  if (!skip_) {
    if (owner_->OnElementBegin(element, level)) skip_ = frame.turned_skip = true;
    owner_->tag_stack_.emplace_back(element->GetName());
  }
  frames_.push_back(frame);
}

void XmlParseState::EndContent(Frame& frame) {
  Finalize(frame.element, frame.child_start);
  if (frame.turned_skip) skip_ = false;
  if (!skip_) {
    owner_->OnElementEnd(frame.element, frame.level);
    if (!owner_->tag_stack_.empty()) owner_->tag_stack_.pop_back();
  }
}

void XmlParseState::CompleteChild(COXParserElement* child, int level, const XmlArena::Mark& mark) {
  if (skip_ || owner_->OnElementParsed(child, level)) {
    arena_.Rollback(mark);
    return;
  }
  pending_.push_back(child);
}

void XmlParseState::Attach(int kind, const std::u16string& text) {
  if (skip_) return;
  COXParserObject* node = XmlTreeBuilder::NewNode(arena_.Alloc(sizeof(COXParserObject)));
  XmlTreeBuilder::SetNode(node, kind, arena_.CopyText(text.data(), text.size()),
                          frames_.back().element);
  pending_.push_back(node);
}

bool XmlParseState::ReadText() {
  text_.clear();
  XmlScanner& sc = scanner_;
  size_t referenced = 0;  // the text up to here came through a reference
  for (;;) {
    sc.ReadUntilAny("<&", text_);
    if (sc.AtEnd() || sc.Peek() == u'<') break;
    sc.Advance(1);  // '&'
    int result = sc.ReadReference(text_, name_);
    if (result == 0) {
      referenced = text_.size();
    } else if (result == 1) {
      Report(108, Format1("Bad character entity '&%s;' encountered.", name_));
      text_ += u'&';
      text_ += name_;
      text_ += u';';
    } else if (result == 2) {
      Report(108, Format1("Missing ';' on character entity '&%s'.", name_));
      text_ += u'&';
      text_ += name_;
    }
  }
  // Blanks at the end go back to the last other character or line end; a
  // blank written as a reference ("&#13;") is text and stays.
  size_t end = text_.size();
  while (end > referenced && text_[end - 1] != u'\n' && XmlScanner::IsSpace(text_[end - 1])) --end;
  text_.resize(end);
  if (!text_.empty()) Attach(QyXmlNodeText, text_);
  return true;
}

// <!-- -->, <![CDATA[ ]]> and other <! declarations, <? ?>.
bool XmlParseState::ReadMarkup() {
  XmlScanner& sc = scanner_;
  text_.clear();
  if (sc.Consume("<!--", 4)) {
    if (!sc.ReadUntil("-->", 3, text_)) {
      Report(102, u"Unexpected end of buffer while parsing markup.");
      return false;
    }
    Attach(QyXmlNodeComment, text_);
    return true;
  }
  if (sc.Consume("<![CDATA[", 9)) {
    if (!sc.ReadCDataSections(text_)) {
      Report(102, u"Unexpected end of buffer while CDATA.");
      return false;
    }
    Attach(QyXmlNodeCData, text_);
    return true;
  }
  if (sc.Consume("<?", 2)) {
    if (!sc.ReadUntil("?>", 2, text_)) {
      Report(102, u"Unexpected end of buffer while parsing markup.");
      return false;
    }
    Attach(QyXmlNodeProcInstr, text_);
    return true;
  }
  sc.Advance(2);  // "<!"
  // Up to the '>' that closes the declaration, past quoted texts and an
  // internal subset in brackets.
  int depth = 0;
  char16_t quote = 0;
  for (;;) {
    if (sc.AtEnd()) {
      bool doctype = text_.compare(0, 7, u"DOCTYPE") == 0;
      Report(102, doctype ? u"Unexpected end of buffer while parsing DOCTYPE entry."
                          : u"Unexpected end of buffer while parsing markup.");
      return false;
    }
    char16_t c = sc.Peek();
    sc.Advance(1);
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'[') {
      ++depth;
    } else if (c == u']') {
      if (depth) --depth;
    } else if (c == u'>' && depth == 0) {
      break;
    }
    text_.push_back(c);
  }
  Attach(QyXmlNodeMarkup, text_);
  return true;
}

bool XmlParseState::ReadStartTag() {
  XmlScanner& sc = scanner_;
  XmlArena::Mark mark = arena_.GetMark();
  sc.Advance(1);  // '<'
  sc.ReadName(name_);
  if (name_.empty()) {
    Report(106, u"Unexpected token.");
    return false;
  }
  const char16_t* element_name = Intern(name_);
  element_seen_ = true;
  attrs_.clear();
  values_.clear();
  bool empty = false;
  for (;;) {
    sc.SkipSpace();
    if (sc.AtEnd()) {
      Report(102, u"Unexpected end of buffer.");
      return false;
    }
    char16_t c = sc.Peek();
    if (c == u'>') {
      sc.Advance(1);
      break;
    }
    if (c == u'/') {
      if (sc.Consume("/>", 2)) {
        empty = true;
        break;
      }
      Report(106, u"Unexpected token.");
      return false;
    }
    sc.ReadName(scratch_);
    std::u16string element_text(element_name);
    if (scratch_.empty()) {
      Report(106, Format2("Unexpected token while parsing attribute (element %s, name %s).",
                          element_text, scratch_));
      return false;
    }
    sc.SkipSpace();
    if (sc.AtEnd()) {
      Report(102, u"Unexpected end of buffer.");
      return false;
    }
    if (sc.Peek() != u'=') {
      Report(104, Format2("Error while parsing attribute (element %s, name %s).", element_text,
                          scratch_));
      return false;
    }
    sc.Advance(1);
    sc.SkipSpace();
    if (sc.AtEnd()) {
      Report(102, u"Unexpected end of buffer.");
      return false;
    }
    PendingAttr attr{Intern(scratch_), false, 0, values_.size(), 0};
    char16_t q = sc.Peek();
    if (q == u'"' || q == u'\'') {
      sc.Advance(1);
      const char delimiter[2] = {static_cast<char>(q), 0};
      if (!sc.ReadUntil(delimiter, 1, values_)) {
        Report(102, u"Unexpected end of buffer while parsing string.");
        return false;
      }
      attr.value_length = values_.size() - attr.value_start;
      values_.push_back(0);
    } else if (q == u'+' || q == u'-' || (q >= u'0' && q <= u'9')) {
      bool negative = q == u'-';
      if (q == u'+' || q == u'-') sc.Advance(1);
      long long value = 0;
      int digits = 0;
      bool overflow = false;
      while (!sc.AtEnd() && sc.Peek() >= u'0' && sc.Peek() <= u'9') {
        value = value * 10 + (sc.Peek() - u'0');
        if (value > 2147483648LL) overflow = true, value = 2147483648LL;
        ++digits;
        sc.Advance(1);
      }
      if (sc.AtEnd()) {
        Report(102, u"Unexpected end of buffer while parsing integer.");
        return false;
      }
      char16_t next = sc.Peek();
      if (digits == 0 || !(XmlScanner::IsSpace(next) || next == u'>' || next == u'/')) {
        Report(106, Format2("Unexpected token while parsing attribute (element %s, name %s).",
                            element_text, scratch_));
        return false;
      }
      if (negative) value = -value;
      if (overflow || value > 2147483647LL) {
        Report(109, Format2("Bad integer value (element %s, name %s).", element_text, scratch_));
        return false;
      }
      attr.integer = true;
      attr.number = static_cast<int>(value);
    } else {
      Report(106, Format2("Unexpected token while parsing attribute (element %s, name %s).",
                          element_text, scratch_));
      return false;
    }
    attrs_.push_back(attr);
  }
  size_t bytes = sizeof(COXParserElement) + attrs_.size() * sizeof(COXAttribute);
  COXParserElement* element = XmlTreeBuilder::NewElement(arena_.Alloc(bytes));
  Frame& parent = frames_.back();
  XmlTreeBuilder::SetElement(element, element_name, parent.element);
  if (!attrs_.empty()) {
    COXAttribute* out = XmlTreeBuilder::AttrsOf(element);
    for (const PendingAttr& attr : attrs_) {
      COXAttribute* a = new (out++) COXAttribute;
      if (attr.integer) {
        XmlTreeBuilder::SetAttrInt(a, attr.name, attr.number);
      } else {
        XmlTreeBuilder::SetAttr(
            a, attr.name, arena_.CopyText(values_.data() + attr.value_start, attr.value_length));
      }
    }
    XmlTreeBuilder::SetAttrCount(element, static_cast<uint32_t>(attrs_.size()));
  }
  int level = parent.level + 1;
  if (empty) CompleteChild(element, level, mark);
  else BeginContent(element, level, mark);
  return true;
}

// Returns false when the parse fails; a stray end tag at the top is a warning.
bool XmlParseState::ReadEndTag() {
  XmlScanner& sc = scanner_;
  int line, column;
  sc.Position(&line, &column);
  sc.Advance(2);  // "</"
  sc.ReadName(name_);
  sc.SkipSpace();
  if (sc.AtEnd()) {
    Report(102, u"Unexpected end of buffer.");
    return false;
  }
  if (sc.Peek() != u'>') {
    Report(110, Format1("Missing end bracket in tag '%s'.", name_));
    return false;
  }
  sc.Advance(1);
  Frame& frame = frames_.back();
  if (frame.level == 0) {
    ReportAt(201, Format1("Unexpected end tag '%s'.", name_), line, column);
    return true;
  }
  std::u16string_view open_name(frame.element->GetName());
  if (!XmlEqualsNoCase(open_name, name_)) {
    ReportAt(107,
             Format2("Expecting end tag '%s'. Found end tag '%s' instead.",
                     std::u16string(open_name), name_),
             line, column);
    return false;
  }
  EndContent(frame);
  Frame done = frame;
  frames_.pop_back();
  CompleteChild(done.element, done.level, done.mark);
  return true;
}

int XmlParseState::Run(XmlCharSource* source) {
  XmlScanner& sc = scanner_;
  sc.Reset(source);
  frames_.clear();
  pending_.clear();
  skip_ = false;
  BeginContent(owner_->root_.get(), 0, arena_.GetMark());
  tokens_ = 0;
  element_seen_ = false;
  last_report_ = std::chrono::steady_clock::now() - std::chrono::seconds(2);
  bool report = owner_->progress_ && total_ > 0;
  for (;;) {
    if (report && (++tokens_ & 4095) == 0) CheckProgress();
    sc.SkipSpace();
    if (sc.AtEnd()) {
      Frame& frame = frames_.back();
      EndContent(frame);
      if (frame.level == 0) {
        frames_.clear();
        if (!element_seen_ && whole_document_) {
          Report(102, u"Unexpected end of buffer.");
          return Fail();
        }
        return 1;
      }
      Report(107, Format1("Missing end tag '%s'.", std::u16string(frame.element->GetName())));
      return Fail();
    }
    char16_t c = sc.Peek();
    bool ok;
    if (c == u'<') {
      if (!sc.Ensure(2)) {
        sc.Advance(1);
        Report(102, u"Unexpected end of buffer.");
        return Fail();
      }
      char16_t next = sc.LookingAt("</", 2) ? u'/' : sc.LookingAt("<!", 2) ? u'!'
                      : sc.LookingAt("<?", 2)                          ? u'?'
                                                                       : 0;
      if (next == u'/') ok = ReadEndTag();
      else if (next) ok = ReadMarkup();
      else ok = ReadStartTag();
    } else if (c == u'>' || sc.LookingAt("/>", 2) || sc.LookingAt("-->", 3)) {
      Report(106, u"Unexpected token.");
      ok = false;
    } else {
      ok = ReadText();
    }
    if (!ok) return Fail();
  }
}

// ---------------------------------------------------------------------------
// QyXmlParser

QyXmlParser::QyXmlParser()
    : root_(std::make_unique<COXParserElement>()), state_(std::make_unique<XmlParseState>(this)) {
  XmlTreeBuilder::SetElement(root_.get(), u"[Root]", nullptr);
}

QyXmlParser::~QyXmlParser() = default;

int QyXmlParser::OnElementBegin(COXParserElement*, int) { return 0; }
int QyXmlParser::OnElementParsed(COXParserElement*, int) { return 0; }
void QyXmlParser::OnElementEnd(COXParserElement*, int) {}

int QyXmlParser::ParseSource(XmlCharSource* source, bool clear_log_and_stack,
                             uint64_t (*consumed)(void*), void* consumed_user, uint64_t total,
                             bool whole_document) {
  state_->Clear();
  state_->whole_document_ = whole_document;
  state_->consumed_ = consumed;
  state_->consumed_user_ = consumed_user;
  state_->total_ = total;
  XmlTreeBuilder::SetElement(root_.get(), u"[Root]", nullptr);
  if (clear_log_and_stack) {
    tag_stack_.clear();
    if (log_) XmlFileTruncate(log_);
  }
  return state_->Run(source);
}

int QyXmlParser::ParseText(const char16_t* text) {
  if (!text) return 0;
  XmlWideTextSource source(text);
  uint64_t length = std::char_traits<char16_t>::length(text);
  return ParseSource(&source, true, nullptr, nullptr, length);
}

int QyXmlParser::ParseBuffer(unsigned char* bytes, uint32_t count) {
  if (!bytes || count == 0) return 0;
  int code = QyXmlDetectEncoding(bytes, count);
  BufferSource source(bytes, count, code);
  auto consumed = [](void* decoder) { return static_cast<XmlDecodingSource*>(decoder)->BytesDecoded(); };
  return ParseSource(&source.decoder, true, consumed, &source.decoder, count);
}

int QyXmlParser::ParseFile(CFile* file, uint32_t count) {
  if (!file) return 0;
  if (count == 0) {
    uint64_t length = XmlFileLength(file);
    if (length == 0 || length > 0xFFFFFFFFull - 256) return 0;
    count = static_cast<uint32_t>(length);
  }
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[count + 256ull]);
  if (!buffer) return 0;
  std::memset(buffer.get(), 0, count + 256ull);
  if (XmlFileReadFully(file, buffer.get(), count) < count) return 0;
  return ParseBuffer(buffer.get(), count);
}

int QyXmlParser::IsInside(const char16_t* name, int count) const {
  if (!name) return 0;
  std::u16string_view wanted(name);
  int n = static_cast<int>(tag_stack_.size());
  for (int i = n - 1; i >= 0 && i >= n - count; --i)
    if (tag_stack_[i] == wanted) return 1;
  return 0;
}

std::u16string QyXmlParser::GetErrorText(int code) {
  switch (code) {
    case 101: return u"NULL buffer passed in";
    case 102: return u"Unexpected end of buffer";
    case 103: return u"Out of memory";
    case 104: return u"Unable to retrieve a token";
    case 105: return u"Illegal characters encountered in token";
    case 106: return u"Unexpected token type";
    case 107: return u"Missing end tag";
    case 108: return u"Bad entity string";
    case 109: return u"Bad integer value";
    case 110: return u"Missing end bracket in tag";
    case 201: return u"Unexpected end tag";
    default: return u"Unknown Error";
  }
}

void QyXmlParser::ReportMessage(int code, const std::u16string& text, int line, int column) {
  if (!log_) return;
  char head[128];
  std::snprintf(head, sizeof head, "XMLParser: %s (%d) at line %d, col %d: ",
                code >= 201 ? "Warning" : "Error", code, line, column);
  std::u16string message = Widen(head) + text + u"\r\n";
  std::string bytes;
  bytes.reserve(message.size() * 2);
  for (char16_t unit : message) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  XmlFileWrite(log_, bytes.data(), bytes.size());
}

// ---------------------------------------------------------------------------
// QyXmlParserEx

QyXmlParserEx::QyXmlParserEx() = default;
QyXmlParserEx::~QyXmlParserEx() = default;

int QyXmlParserEx::ParseFile(const std::u16string& path) {
  // A local path is read as it goes; an http, https or ftp address comes
  // downloaded into memory.
  std::unique_ptr<CFile> file(QyOpenMemFile(path));
  if (!file) return 0;
  file_size_ = XmlFileLength(file.get());
  XmlFileBytes bytes(file.get());
  unsigned char head[1024];
  size_t got = bytes.Read(head, file_size_ < sizeof head ? static_cast<size_t>(file_size_) : sizeof head);
  // Big-endian UTF-16 is told apart here, before the detection swaps the head.
  bool big_endian = got >= 2 && head[0] == 0xFE && head[1] == 0xFF;
  encoding_ = QyXmlDetectEncoding(head, static_cast<uint32_t>(got));
  if (!XmlFileSeek(file.get(), 0)) return 0;
  if (encoding_ == 3 && got >= 2 && (head[0] == 0xFF || head[0] == 0xFE)) {
    unsigned char bom[2];
    bytes.Read(bom, 2);
  }
  unsigned page = 0;
  XmlByteEncoding encoding = big_endian ? XmlByteEncoding::Utf16Be : DecoderEncoding(encoding_, head, got, &page);
  XmlDecodingSource source(&bytes, encoding, page);
  if (GetProgress() && file_size_) {
    source.SetRefillCallback(
        [](void* self, uint64_t bytes_read) {
          auto* parser = static_cast<QyXmlParserEx*>(self);
          parser->GetProgress()->OnProgress(static_cast<double>(bytes_read) /
                                            static_cast<double>(parser->file_size_));
        },
        this);
  }
  stream_mode_ = true;
  // A file by path is a document of its own: one without an element fails.
  int result = ParseSource(&source, false, nullptr, nullptr, 0, true);
  file->Close();
  return result;
}
