// QyXmlWrite: writes XML text straight into an open file, line by line,
// either through an element stack (the writer decides between `<a/>`,
// `<a>text</a>` and separate start and end lines) or as pre-formatted lines
// at an indentation level. Texts are converted to the document's encoding
// (1 Shift_JIS, 2 UTF-8, 3 UTF-16 little-endian) as they are written; no
// byte-order mark is ever written.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CFile;
struct _FPOINT;
namespace plat { struct LOGFONTW; }

struct QyXmlWriteElement {
  int raw_text = 0;       // the text is a finished CDATA section
  int start_written = 0;  // the start tag went out because a child began
  std::u16string name;
  std::u16string text;
  std::vector<std::u16string> attr_names;
  std::vector<std::u16string> attr_values;
};

// Entity escaping of <, >, ', " and & (and CR as "&#13;", which readers keep
// where they turn a raw one into LF), unit by unit. Units no XML document
// may hold (unpaired surrogates, U+FFFE, U+FFFF) are dropped; with
// drop_controls so are the units below 32 other than CR, LF and TAB.
// Surrogate pairs are copied as they stand.
std::u16string QyXmlEscape(const char16_t* text, int drop_controls);
inline std::u16string QyXmlEscape(const std::u16string& text, int drop_controls) {
  return QyXmlEscape(text.c_str(), drop_controls);
}
// The text of an XML comment: escaped as above, and every '-' that would
// follow another '-' or end the comment written as "&#45;", so that no text
// can end the comment early. QyXmlUnescape gives the text back.
std::u16string QyXmlEscapeComment(const std::u16string& text);
// An attribute value: escaped as QyXmlEscape with drop_controls, and TAB, LF
// and CR written as character references, which readers keep (raw ones they
// turn into spaces).
std::u16string QyXmlEscapeAttrValue(const std::u16string& text);
// "]]>" inside CDATA is split across two sections ("]]]]><![CDATA[>"), and
// a carriage return is written between two as "&#13;" ("]]>&#13;<![CDATA["),
// which the readers join again; surrogate pairs are copied unchanged;
// the units that QyXmlEscape with drop_controls drops are dropped here too.
std::u16string QyXmlEscapeCDataBrackets(const std::u16string& text);
// True when the text is an XML name (a start character, then name
// characters).
bool QyXmlIsName(const std::u16string& name);
// The program's version text, "Version a.bcd", with " Build n" (quarter
// hours from 2006-01-01 to the executable's modification time) when asked.
std::u16string QyFormatVersionText(int build_flag);

class QyXmlWrite {
 public:
  QyXmlWrite();
  virtual ~QyXmlWrite();

  void SetFile(CFile* file) { file_ = file; }
  CFile* GetFile() const { return file_; }
  void SetPath(const std::u16string& path) { path_ = path; }
  void SetIndentChar(char16_t c) { indent_char_ = c; }
  // The narrow form: the character widened with its sign.
  void SetIndentChar(char c) { indent_char_ = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c))); }
  void SetIndentWidth(int width) { indent_width_ = width; }
  void SetAttributeSeparator(const std::u16string& separator) { separator_ = separator; }
  void SetEncoding(int encoding) { encoding_ = encoding; }
  int GetEncoding() const { return encoding_; }
  void SetFullEndTags(int on) { full_end_tags_ = on; }
  void SetLineEndMode(int mode) { line_end_mode_ = mode; }
  void SetBaseLevel(int level) { base_level_ = level; }
  // The numbers of the version line WriteOrvVersion writes; 1 and 1 at first.
  void SetOrvVersion(int major, int minor) { version_major_ = major, version_minor_ = minor; }
  std::u16string GetPath() const;
  // "<drive><folder><name>.Images/" beside the document, created with its
  // missing parents; empty without a path.
  std::u16string GetImagesFolder() const;
  int GetOption(const std::u16string& name) const;
  void SetOption(const std::u16string& name, int value) { options_[name] = value; }

  // Pre-formatted lines: indentation, the text, the line end.
  void WriteLine(int level, const char16_t* format, ...);
  void WriteLineAt(int level, const std::u16string& text);
  // The text in the document's encoding, nothing added.
  void WriteText(const std::u16string& text);
  void WriteDeclaration();
  void WriteGeneratedComment();
  void WriteGeneratorComment(const std::u16string& program, int build_flag);
  void WriteOrvVersion(int level);
  void WriteCData(int level, const std::u16string& text);
  // A <Font .../> line; a colour with its top bit set means no colour.
  void WriteFont(int level, const plat::LOGFONTW& font, uint32_t color);
  void WritePointList(int level, const _FPOINT* points, int count);  // x,y in compact text
  void WriteIntList(int level, const int* values, int count);
  void WriteStringList(int level, const std::vector<std::u16string>& strings);
  // Items joined by ", ", ten to a line (a line that ends the list ends
  // without the comma).
  void WriteItems(int level, const std::vector<std::u16string>& items);
  // The bytes as letter text (optionally deflated and keyed), written
  // straight into the file with a line break every line_width letters.
  void WriteBlob(const void* data, int count, int compress, const char16_t* key, int line_width);

  // The element stack. Results are depths (0 when nothing is open).
  int BeginElement(const std::u16string& name);
  int AddAttribute(const std::u16string& name, const char16_t* format, ...);
  int SetText(const char16_t* format, ...);
  int WriteCDataElement(const std::u16string& text);
  int EndElement(int full_end_tag = 0);
  int AddElement(const std::u16string& name, const char16_t* format, ...);
  // Mode 0 open (a child follows), 1 close, 2 close with a separate end tag.
  void WriteElementTag(int index, QyXmlWriteElement& element, int mode);
  int GetDepth() const { return static_cast<int>(stack_.size()); }

 protected:
  void WriteLineEnd();
  void WriteIndent(int count);

  CFile* file_ = nullptr;
  std::u16string path_;
  char16_t indent_char_ = 9;
  int indent_width_ = 1;
  std::u16string separator_ = u" ";
  int encoding_ = 2;
  int version_major_ = 1;
  int version_minor_ = 1;
  int version_written_ = 0;
  std::map<std::u16string, int> options_;
  int full_end_tags_ = 0;
  int line_end_mode_ = 0;
  int base_level_ = 0;
  std::vector<QyXmlWriteElement> stack_;
};
