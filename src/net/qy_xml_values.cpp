#include "net/qy_xml_values.h"

#include <cstdlib>

#include "foundation/qy_char16.h"
#include "platform/plat_wformat.h"

namespace {

const char16_t kSeparators[] = u" ,\r\n\t";

// Splits a copy of the text at the separators.
std::vector<std::u16string> Pieces(const char16_t* text) {
  std::vector<std::u16string> pieces;
  if (!text) return pieces;
  std::u16string copy(text);
  char16_t* state = nullptr;
  for (char16_t* token = qy_text::Tokenize(copy.data(), kSeparators, &state); token;
       token = qy_text::Tokenize(nullptr, kSeparators, &state))
    pieces.emplace_back(token);
  return pieces;
}

bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// After "&#": a number of up to seven digits and ';'. The units consumed
// after the '&' go to used; 0 when it is not a reference.
int ParseCharRef(const char16_t* p, size_t* used, uint32_t* value) {
  size_t i = 2;
  int base = 10;
  if (p[i] == u'x' || p[i] == u'X') base = 16, ++i;
  size_t start = i;
  while (p[i] && p[i] != u';' && i - start < 8) ++i;
  if (p[i] != u';' || i == start || i - start > 7) return 0;
  std::u16string digits(p + start, i - start);
  std::string narrow = qy_text::NumberPrefix(digits.c_str());
  unsigned long number = std::strtoul(narrow.c_str(), nullptr, base);
  if (number == 0 || number > 0x10FFFF) return 0;
  *value = static_cast<uint32_t>(number);
  *used = i + 1;
  return 1;
}

}  // namespace

std::u16string QyXmlUnescape(const char16_t* text) {
  std::u16string out;
  if (!text) return out;
  static const struct {
    const char16_t* name;
    size_t length;
    char16_t c;
  } kEntities[] = {{u"&lt;", 4, u'<'},
                   {u"&gt;", 4, u'>'},
                   {u"&apos;", 6, u'\''},
                   {u"&quot;", 6, u'"'},
                   {u"&amp;", 5, u'&'}};
  for (const char16_t* p = text; *p;) {
    if (IsSurrogate(*p)) {
      out.push_back(*p++);
      if (*p) out.push_back(*p++);
      continue;
    }
    if (*p != u'&') {
      out.push_back(*p++);
      continue;
    }
    bool done = false;
    for (const auto& e : kEntities) {
      if (std::u16string_view(p).substr(0, e.length) == e.name) {
        out.push_back(e.c);
        p += e.length;
        done = true;
        break;
      }
    }
    if (done) continue;
    size_t used = 0;
    uint32_t value = 0;
    if (p[1] == u'#' && ParseCharRef(p, &used, &value)) {
      if (value >= 0x10000) {
        value -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
      } else {
        out.push_back(static_cast<char16_t>(value));
      }
      p += used;
      continue;
    }
    out.push_back(*p++);
  }
  return out;
}

std::u16string QyColorToText(uint32_t color) {
  if (color >= 16777216u)
    return plat::Format(u"%d,%d,%d,%d", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF,
                        color >> 24);
  return plat::Format(u"%d,%d,%d", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

std::u16string QyArgbToText(uint32_t argb) {
  return plat::Format(u"%d,%d,%d,%d", argb >> 24, argb & 0xFF, (argb >> 8) & 0xFF,
                      (argb >> 16) & 0xFF);
}

int QyParseStringList(const char16_t* text, std::vector<std::u16string>& list) {
  std::vector<std::u16string> pieces = Pieces(text);
  if (pieces.empty()) return 0;
  for (auto& piece : pieces) list.push_back(std::move(piece));
  return static_cast<int>(list.size());
}

int QyParseInt3(const char16_t* text, int& a, int& b, int& c) {
  std::vector<std::u16string> pieces = Pieces(text);
  if (pieces.size() < 2) return 0;
  a = qy_text::ToInt(pieces[0].c_str());
  b = qy_text::ToInt(pieces[1].c_str());
  c = pieces.size() > 2 ? qy_text::ToInt(pieces[2].c_str()) : 0;
  return 1;
}

const char16_t* QyXmlElementTextPtr(const COXParserElement* element) {
  if (!element) return u"";
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* node = element->GetObject(i);
    if (node->GetType() == QyXmlNodeText || node->GetType() == QyXmlNodeCData)
      return node->GetText();
  }
  return u"";
}

std::u16string QyXmlElementText(const COXParserElement* element) {
  return QyXmlElementTextPtr(element);
}

int QyXmlElementInt(const COXParserElement* element) {
  return qy_text::ToInt(QyXmlElementTextPtr(element));
}

double QyXmlElementDouble(const COXParserElement* element) {
  return qy_text::ToDouble(QyXmlElementTextPtr(element));
}

static std::u16string LfToCrlf(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) out.push_back(u'\r');
    out.push_back(text[i]);
  }
  return out;
}

std::u16string QyXmlElementTextCrlf(const COXParserElement* element) {
  return LfToCrlf(QyXmlElementTextPtr(element));
}

int QyXmlReadCDataText(const COXParserElement* element, std::u16string& text) {
  std::u16string_view source(QyXmlElementTextPtr(element));
  if (source.empty()) return 0;
  if (source[0] == u'\r' || source[0] == u'\n') source.remove_prefix(1);
  std::u16string brackets;
  for (size_t i = 0; i < source.size(); ++i) {
    if (IsSurrogate(source[i])) {
      brackets.push_back(source[i]);
      if (i + 1 < source.size()) brackets.push_back(source[++i]);
    } else if (source.substr(i, 4) == u"\\]\\]") {
      brackets += u"]]";
      i += 3;
    } else {
      brackets.push_back(source[i]);
    }
  }
  text = LfToCrlf(brackets);
  return 1;
}

int QyXmlTextStringList(const COXParserElement* element, std::vector<std::u16string>& list) {
  return QyParseStringList(QyXmlElementTextPtr(element), list);
}

int QyXmlTextInt3(const COXParserElement* element, int& a, int& b, int& c) {
  return QyParseInt3(QyXmlElementTextPtr(element), a, b, c);
}

std::u16string QyXmlAttrText(const COXAttribute* attr) {
  if (!attr) return std::u16string();
  if (attr->GetType() == QyXmlAttrInteger) return plat::Format(u"%d", attr->GetIntValue());
  return QyXmlUnescape(attr->GetStringValue());
}

const char16_t* QyXmlAttrTextPtr(const COXAttribute* attr) {
  static std::u16string shared;  // the text of integer attributes, until the next call
  if (!attr) return u"";
  if (attr->GetType() == QyXmlAttrInteger) {
    shared = plat::Format(u"%d", attr->GetIntValue());
    return shared.c_str();
  }
  return attr->GetStringValue();
}

int QyXmlAttrInt(const COXAttribute* attr) {
  if (!attr) return 0;
  if (attr->GetType() == QyXmlAttrInteger) return attr->GetIntValue();
  return qy_text::ToInt(attr->GetStringValue());
}

double QyXmlAttrDouble(const COXAttribute* attr) {
  if (!attr) return 0;
  if (attr->GetType() == QyXmlAttrInteger) return attr->GetIntValue();
  return qy_text::ToDouble(attr->GetStringValue());
}

int64_t QyXmlAttrInt64(const COXAttribute* attr) {
  if (!attr) return 0;
  if (attr->GetType() == QyXmlAttrInteger) return attr->GetIntValue();
  std::string narrow = qy_text::NumberPrefix(attr->GetStringValue());
  return std::strtoll(narrow.c_str(), nullptr, 10);
}

int QyXmlAttrStringList(const COXAttribute* attr, std::vector<std::u16string>& list) {
  if (!attr || attr->GetType() != QyXmlAttrQuoted) return 0;
  return QyParseStringList(attr->GetStringValue(), list);
}

int QyXmlAttrInt3(const COXAttribute* attr, int& a, int& b, int& c) {
  if (!attr || attr->GetType() != QyXmlAttrQuoted) return 0;
  return QyParseInt3(attr->GetStringValue(), a, b, c);
}
