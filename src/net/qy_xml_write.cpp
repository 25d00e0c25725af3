#include "net/qy_xml_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <ctime>

#include "foundation/qy_folder.h"
#include "foundation/qy_point.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_text_coder.h"
#include "foundation/qy_file.h"
#include "net/qy_xml_values.h"
#include "net/xml_file_io.h"
#include "platform/plat_logfont.h"
#include "platform/plat_utf8.h"
#include "platform/plat_wformat.h"

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Units no XML document may hold in any encoding: an unpaired surrogate,
// U+FFFE and U+FFFF. With drop_controls also the controls below 32 other
// than TAB, LF and CR. at is the unit's index in text of length size; a
// high surrogate followed by a low one is a pair, written as it stands.
bool IsDropped(const char16_t* text, size_t at, size_t size, bool drop_controls) {
  const char16_t c = text[at];
  if (IsHighSurrogate(c)) return !(at + 1 < size && IsLowSurrogate(text[at + 1]));
  if (IsLowSurrogate(c)) return !(at > 0 && IsHighSurrogate(text[at - 1]));
  if (c == 0xFFFE || c == 0xFFFF) return true;
  return drop_controls && c < 32 && c != 13 && c != 10 && c != 9;
}

}  // namespace

bool QyXmlIsName(const std::u16string& name) {
  if (name.empty()) return false;
  auto start = [](char16_t c) {
    return c == u':' || c == u'_' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD);
  };
  auto more = [&](char16_t c) {
    return start(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
  };
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    // Characters U+10000 to U+EFFFF, as surrogate pairs, may start a name.
    if (IsHighSurrogate(c) && i + 1 < name.size() && IsLowSurrogate(name[i + 1]) && c <= 0xDB7F) {
      ++i;
      continue;
    }
    if (!(i == 0 ? start(c) : more(c))) return false;
  }
  return true;
}

std::u16string QyXmlEscape(const char16_t* text, int drop_controls) {
  std::u16string out;
  if (!text || !*text) return out;
  const size_t size = std::char_traits<char16_t>::length(text);
  for (size_t i = 0; i < size; ++i) {
    const char16_t c = text[i];
    if (IsDropped(text, i, size, drop_controls != 0)) continue;
    switch (c) {
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'\'': out += u"&apos;"; break;
      case u'"': out += u"&quot;"; break;
      case u'&': out += u"&amp;"; break;
      // A reader turns a raw carriage return into a line feed.
      case u'\r': out += u"&#13;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::u16string QyXmlEscapeAttrValue(const std::u16string& text) {
  const std::u16string escaped = QyXmlEscape(text, 1);
  std::u16string out;
  out.reserve(escaped.size());
  for (char16_t c : escaped) {
    if (c == 9) out += u"&#9;";
    else if (c == 10) out += u"&#10;";
    else if (c == 13) out += u"&#13;";
    else out.push_back(c);
  }
  return out;
}

std::u16string QyXmlEscapeComment(const std::u16string& text) {
  std::u16string escaped = QyXmlEscape(text, 1);
  std::u16string out;
  for (size_t i = 0; i < escaped.size(); ++i) {
    bool dash = escaped[i] == u'-';
    if (dash && ((!out.empty() && out.back() == u'-') || i + 1 == escaped.size())) out += u"&#45;";
    else out.push_back(escaped[i]);
  }
  return out;
}

std::u16string QyXmlEscapeCDataBrackets(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsDropped(text.data(), i, text.size(), true)) {
      // Not allowed in an XML document, not even inside CDATA: dropped.
    } else if (c == u']' && i + 2 < text.size() && text[i + 1] == u']' && text[i + 2] == u'>') {
      // The one sequence a section cannot hold: split across two sections,
      // which readers join again.
      out += u"]]]]><![CDATA[>";
      i += 2;
    } else if (c == u'\r') {
      // A reader turns a carriage return inside a section into a line
      // feed: it goes between two sections as a reference.
      out += u"]]>&#13;<![CDATA[";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::u16string QyFormatVersionText(int build_flag) {
  // The program's version: VELUNOR_VERSION, "a.b.c" or "a.b.c.d".
  int parts[4] = {0, 0, 0, 0};
  int count = std::sscanf(VELUNOR_VERSION, "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]);
  if (count < 1) return std::u16string();
  std::u16string text = plat::Format(u"Version %d.%d%d%d", parts[0], parts[1], parts[2], parts[3]);
  if (build_flag) {
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    struct stat info;
    if (n > 0) {
      exe[n] = 0;
      if (::stat(exe, &info) == 0) {
        std::tm start{};
        start.tm_year = 106;
        start.tm_mon = 0;
        start.tm_mday = 1;
        start.tm_isdst = -1;
        std::time_t origin = std::mktime(&start);
        long long quarters = (static_cast<long long>(info.st_mtime) - origin) / 60 / 15;
        text = plat::Format(u"%s Build %d", text.c_str(), static_cast<int>(quarters));
      }
    }
  }
  return text;
}

QyXmlWrite::QyXmlWrite() = default;
QyXmlWrite::~QyXmlWrite() = default;

std::u16string QyXmlWrite::GetPath() const {
  if (!path_.empty()) return path_;
  return file_ ? XmlFilePath(file_) : std::u16string();
}

std::u16string QyXmlWrite::GetImagesFolder() const {
  std::u16string path = GetPath();
  if (path.empty()) return path;
  std::u16string drive, folder, name;
  QySplitPathParts(path, &drive, &folder, &name, nullptr);
  std::u16string images = drive + folder + name + u".Images/";
  QyCreateFolderTree(images);
  return images;
}

int QyXmlWrite::GetOption(const std::u16string& name) const {
  auto found = options_.find(name);
  return found == options_.end() ? 0 : found->second;
}

void QyXmlWrite::WriteText(const std::u16string& text) {
  if (!file_ || text.empty()) return;
  std::string bytes = XmlEncodeText(encoding_, text);
  if (!bytes.empty()) XmlFileWrite(file_, bytes.data(), bytes.size());
}

void QyXmlWrite::WriteLineEnd() { WriteText(line_end_mode_ == 1 ? u"\n" : u"\r\n"); }

void QyXmlWrite::WriteIndent(int count) {
  if (count > 0 && indent_char_) WriteText(std::u16string(static_cast<size_t>(count), indent_char_));
}

void QyXmlWrite::WriteLineAt(int level, const std::u16string& text) {
  if (!file_) return;
  if (level > 0 && indent_char_) {
    int clamped = level > 255 ? 255 : level;
    int count = clamped * indent_width_;
    WriteIndent(count > 255 ? 255 : count);
  }
  WriteText(text);
  WriteLineEnd();
}

void QyXmlWrite::WriteLine(int level, const char16_t* format, ...) {
  if (!file_) return;
  va_list args;
  va_start(args, format);
  std::u16string text = plat::FormatV(format, args);
  va_end(args);
  WriteLineAt(level, text);
}

void QyXmlWrite::WriteDeclaration() {
  const char16_t* name = encoding_ == 2 ? u"utf-8" : encoding_ == 3 ? u"UTF-16" : u"Shift_JIS";
  WriteLine(0, u"<?xml version=\"1.0\" encoding=\"%s\"?>", name);
}

static std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

void QyXmlWrite::WriteGeneratedComment() {
  std::tm t = LocalNow();
  WriteLine(0, u"<!-- Generated on %d/%02d/%04d %d:%02d -->", t.tm_mon + 1, t.tm_mday,
            t.tm_year + 1900, t.tm_hour, t.tm_min);
}

void QyXmlWrite::WriteGeneratorComment(const std::u16string& program, int build_flag) {
  std::tm t = LocalNow();
  std::u16string version = QyFormatVersionText(build_flag);
  WriteLine(0, u"<!-- Generated by %s %s on %d/%02d/%04d %d:%02d -->",
            QyXmlEscapeComment(program).c_str(), QyXmlEscapeComment(version).c_str(),
            t.tm_mon + 1, t.tm_mday, t.tm_year + 1900, t.tm_hour, t.tm_min);
}

void QyXmlWrite::WriteOrvVersion(int level) {
  if (version_written_) return;
  version_written_ = 1;
  WriteLine(level, u"<OrvEx Version=\"%d.%02d\" />", version_major_, version_minor_);
}

void QyXmlWrite::WriteCData(int level, const std::u16string& text) {
  if (text.empty()) return;
  WriteLine(level + 1, u" <![CDATA[");
  WriteLine(0, u"%s", QyXmlEscapeCDataBrackets(text).c_str());
  WriteLine(level + 1, u" ]]>");
}

void QyXmlWrite::WriteFont(int level, const plat::LOGFONTW& font, uint32_t color) {
  size_t face_length = 0;
  while (face_length < 32 && font.lfFaceName[face_length]) ++face_length;
  std::u16string face(font.lfFaceName, face_length);
  std::u16string color_text;
  if (!(color & 0x80000000u))
    color_text = plat::Format(u"Color=\"%d,%d,%d\"", color & 0xFF, (color >> 8) & 0xFF,
                              (color >> 16) & 0xFF);
  WriteLine(level,
            u"<Font Name=\"%s\" Height=\"%.2f\" Width=\"%.2f\" Escapement=\"%d\" "
            u"Orientation=\"%d\" Weight=\"%d\" Italic=\"%d\" Underline=\"%d\" %s/>",
            QyXmlEscape(face, 1).c_str(), std::abs(font.lfHeight) * 72.0 / 96.0,
            std::abs(font.lfWidth) * 72.0 / 96.0, font.lfEscapement, font.lfOrientation,
            font.lfWeight, font.lfItalic, font.lfUnderline, color_text.c_str());
}

void QyXmlWrite::WriteItems(int level, const std::vector<std::u16string>& items) {
  std::u16string line;
  for (size_t i = 0; i < items.size(); ++i) {
    line += items[i];
    if (i + 1 < items.size()) line += u", ";
    if ((i + 1) % 10 == 0 || i + 1 == items.size()) {
      WriteLineAt(level, line);
      line.clear();
    }
  }
}

void QyXmlWrite::WritePointList(int level, const _FPOINT* points, int count) {
  if (!points || count <= 0) return;
  std::vector<std::u16string> items;
  items.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    items.push_back(QyFormatDoubleCompact(points[i].x) + u"," + QyFormatDoubleCompact(points[i].y));
  WriteItems(level, items);
}

void QyXmlWrite::WriteIntList(int level, const int* values, int count) {
  if (!values || count <= 0) return;
  std::vector<std::u16string> items;
  items.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) items.push_back(plat::Format(u"%5d", values[i]));
  WriteItems(level, items);
}

void QyXmlWrite::WriteStringList(int level, const std::vector<std::u16string>& strings) {
  std::vector<std::u16string> items;
  items.reserve(strings.size());
  for (const std::u16string& s : strings) items.push_back(QyXmlEscape(s, 1));
  WriteItems(level, items);
}

void QyXmlWrite::WriteBlob(const void* data, int count, int compress, const char16_t* key,
                           int line_width) {
  if (!file_ || !data || count <= 0) return;
  QyTextCoder coder;
  coder.compress = compress;
  if (key && *key) coder.SetKey(key);
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (encoding_ == 3) coder.EncodeToFile(bytes, count, *file_, line_width);
  else coder.EncodeToFileA(bytes, count, *file_, line_width);
}

int QyXmlWrite::BeginElement(const std::u16string& name) {
  if (!stack_.empty() && !stack_.back().start_written) {
    WriteElementTag(static_cast<int>(stack_.size()) - 1, stack_.back(), 0);
    stack_.back().start_written = 1;
  }
  stack_.emplace_back();
  stack_.back().name = name;
  return static_cast<int>(stack_.size());
}

int QyXmlWrite::AddAttribute(const std::u16string& name, const char16_t* format, ...) {
  if (stack_.empty()) return 0;
  va_list args;
  va_start(args, format);
  std::u16string value = plat::FormatV(format, args);
  va_end(args);
  // A name that is not an XML name would make the element unreadable.
  if (!QyXmlIsName(name)) return 0;
  stack_.back().attr_names.push_back(name);
  stack_.back().attr_values.push_back(std::move(value));
  return static_cast<int>(stack_.size());
}

int QyXmlWrite::SetText(const char16_t* format, ...) {
  if (stack_.empty()) return 0;
  va_list args;
  va_start(args, format);
  stack_.back().text = plat::FormatV(format, args);
  va_end(args);
  return static_cast<int>(stack_.size());
}

int QyXmlWrite::WriteCDataElement(const std::u16string& text) {
  if (stack_.empty()) return 0;
  stack_.back().text = u"<![CDATA[" + QyXmlEscapeCDataBrackets(text) + u"]]>";
  stack_.back().raw_text = 1;
  return static_cast<int>(stack_.size());
}

int QyXmlWrite::EndElement(int full_end_tag) {
  if (stack_.empty()) return 0;
  WriteElementTag(static_cast<int>(stack_.size()) - 1, stack_.back(),
                  full_end_tag || full_end_tags_ ? 2 : 1);
  stack_.pop_back();
  return static_cast<int>(stack_.size());
}

int QyXmlWrite::AddElement(const std::u16string& name, const char16_t* format, ...) {
  BeginElement(name);
  va_list args;
  va_start(args, format);
  stack_.back().text = plat::FormatV(format, args);
  va_end(args);
  return EndElement(0);
}

void QyXmlWrite::WriteElementTag(int index, QyXmlWriteElement& element, int mode) {
  std::u16string line;
  if (element.start_written) {
    if (mode == 0) return;
    line = u"</" + element.name + u">";
  } else {
    line = u"<" + element.name;
    bool new_lines = separator_.find(u"\r\n") != std::u16string::npos;
    std::u16string attr_indent;
    if (new_lines && indent_char_)
      attr_indent.assign(static_cast<size_t>((index + base_level_ + 1) * indent_width_), indent_char_);
    for (size_t i = 0; i < element.attr_names.size(); ++i) {
      line += separator_;
      line += attr_indent;
      line += element.attr_names[i];
      line += u"=\"";
      line += QyXmlEscapeAttrValue(element.attr_values[i]);
      line += u"\"";
    }
    if (element.text.empty()) {
      line += mode == 2 ? u"></" + element.name + u">" : mode == 1 ? u"/>" : u">";
    } else {
      line += u">";
      line += element.raw_text ? element.text : QyXmlEscape(element.text, 1);
      if (mode != 0) line += u"</" + element.name + u">";
    }
  }
  if (!file_) return;
  if (indent_char_) WriteIndent((index + base_level_) * indent_width_);
  WriteText(line);
  WriteLineEnd();
}
