/*
 * Converts between the text held in XML elements and attributes and the program's values: strings,
 * numbers, lists, points, colours, rectangles, fonts and encoded byte blocks. Element functions
 * take the text of the first text or CDATA child, attribute functions take the attribute's string
 * or integer form, and most of them pass it to a parser that splits it at one common set of
 * separators. The list parsers append to the caller's list, while the fixed-size parsers that
 * report success leave their outputs untouched when they return 0. The one piece of state kept
 * between calls is the static string in QyXmlAttrTextPtr.
 */
#include "net/qy_xml_values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/qy_char16.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_number_parse.h"
#include "foundation/qy_text_coder.h"
#include "net/xml_text_compare.h"
#include "platform/plat_default_font.h"
#include "platform/plat_logfont.h"
#include "platform/plat_wformat.h"

namespace {

// Comma and blank space count alike, so "1,2 3" and "1 2 3" give the same three pieces. No piece
// can contain a space, which matters for lists of names.
const char16_t kSeparators[] = u" ,\r\n\t";

// Calls fn with every piece of the text between separators, in place in one
// copy of it.
template <class Fn>
void ForEachPiece(const char16_t* text, Fn&& fn) {
  if (!text) return;
  // The tokenizer works inside this copy, so the caller's text stays as it was. The copy ends with
  // this function: a callback that wants to keep a piece must copy it, as Pieces does.
  std::u16string copy(text);
  char16_t* state = nullptr;
  for (char16_t* token = qy_text::Tokenize(copy.data(), kSeparators, &state); token;
       token = qy_text::Tokenize(nullptr, kSeparators, &state))
    fn(static_cast<const char16_t*>(token));
}

// The pieces of the text between separators.
std::vector<std::u16string> Pieces(const char16_t* text) {
  std::vector<std::u16string> pieces;
  ForEachPiece(text, [&](const char16_t* piece) { pieces.emplace_back(piece); });
  return pieces;
}

// After "&#": a number of up to seven digits and ';'. The units consumed
// after the '&' go to used; 0 when it is not a reference.
int ParseCharRef(const char16_t* p, size_t* used, uint32_t* value) {
  // The caller has already matched '&' and '#', so the digits start at index 2, or at 3 after an
  // 'x' that switches to base 16.
  size_t i = 2;
  int base = 10;
  if (p[i] == u'x' || p[i] == u'X') base = 16, ++i;
  size_t start = i;
  while (p[i] && p[i] != u';' && i - start < 8) ++i;
  // The scan may run to eight units so that an overlong number is told apart from one of seven and
  // refused here. For "&#65;" start is 2 and i stops at 4 on the ';', which makes used 5.
  if (p[i] != u';' || i == start || i - start > 7) return 0;
  std::u16string digits(p + start, i - start);
  std::string narrow = qy_text::NumberPrefix(digits.c_str());
  unsigned long number = std::strtoul(narrow.c_str(), nullptr, base);
  // Zero would put a terminator into the middle of the text, and 0x10FFFF is the last Unicode code
  // point. A refused reference leaves used and value unset, and the caller then copies it
  // literally.
  if (number == 0 || number > 0x10FFFF) return 0;
  *value = static_cast<uint32_t>(number);
  *used = i + 1;
  return 1;
}

}  // namespace

// Makes one pass and never reads its own output again, so "&amp;lt;" becomes "&lt;" and not "<".
// Null text gives an empty string.
std::u16string QyXmlUnescape(const char16_t* text) {
  std::u16string out;
  if (!text) return out;
  // Each length counts the '&' and the ';', so it is also the distance to move on after a match.
  // The comparison is case-sensitive: "&LT;" is not a reference here.
  static const struct {
    const char16_t* name;
    size_t length;
    char16_t c;
  } kEntities[] = {{u"&lt;", 4, u'<'},
                   {u"&gt;", 4, u'>'},
                   {u"&apos;", 6, u'\''},
                   {u"&quot;", 6, u'"'},
                   {u"&amp;", 5, u'&'}};
  // Each reference is compared unit by unit up to its own length (a NUL in
  // the text ends the comparison), so a value of many references is read in
  // time linear in its length.
  auto startsWith = [](const char16_t* p, const char16_t* name, size_t length) {
    for (size_t i = 0; i < length; ++i)
      if (p[i] != name[i]) return false;
    return true;
  };
  for (const char16_t* p = text; *p;) {
    if (*p != u'&') {
      out.push_back(*p++);
      continue;
    }
    bool done = false;
    for (const auto& e : kEntities) {
      if (startsWith(p, e.name, e.length)) {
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
      // A code point above the 16-bit range is written as a surrogate pair. For 0x1F600 the
      // remainder is 0xF600, whose upper ten bits 0x3D give 0xD83D and whose lower ten bits 0x200
      // give 0xDE00.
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
    // An '&' that starts no known reference is kept as it is and scanning goes on with the next
    // unit, so "a & b" and "&foo;" come through unchanged.
    out.push_back(*p++);
  }
  return out;
}

// Writes the lowest byte first and adds the top byte as a fourth number only when it is not zero:
// 0x00FF8040 gives "64,128,255" and 0x80FF8040 gives "64,128,255,128". QyParseColor reads the
// numbers back in this order.
std::u16string QyColorToText(uint32_t color) {
  if (color >= 16777216u)
    return plat::Format(u"%d,%d,%d,%d", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF,
                        color >> 24);
  return plat::Format(u"%d,%d,%d", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Here the top byte comes first and is written even when it is zero, so there are four numbers
// each time. This is the order QyParseArgb expects; text from QyColorToText must not be given to
// that parser.
std::u16string QyArgbToText(uint32_t argb) {
  return plat::Format(u"%d,%d,%d,%d", argb >> 24, argb & 0xFF, (argb >> 8) & 0xFF,
                      (argb >> 16) & 0xFF);
}

int QyParseStringList(const char16_t* text, std::vector<std::u16string>& list) {
  std::vector<std::u16string> pieces = Pieces(text);
  if (pieces.empty()) return 0;
  for (auto& piece : pieces) list.push_back(std::move(piece));
  // The result is the size of the whole list, including entries it held before the call, whereas
  // text without pieces returns 0 even if the list is not empty.
  return static_cast<int>(list.size());
}

// Two numbers are enough and the third then becomes 0. With fewer than two, a, b and c keep their
// values.
int QyParseInt3(const char16_t* text, int& a, int& b, int& c) {
  std::vector<std::u16string> pieces = Pieces(text);
  if (pieces.size() < 2) return 0;
  a = qy_text::ToInt(pieces[0].c_str());
  b = qy_text::ToInt(pieces[1].c_str());
  c = pieces.size() > 2 ? qy_text::ToInt(pieces[2].c_str()) : 0;
  return 1;
}

// Only the first text or CDATA child counts, so text that is split by a comment or a child element
// yields just its first part. A null element or one without such a child gives an empty literal,
// which spares the callers their own test of the element.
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

// Puts a CR before each LF that has none, looking at the source and not at the output: "a\nb\r\nc"
// becomes "a\r\nb\r\nc". A CR standing alone is kept.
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

// Returns 0 and leaves text unchanged when the element has no text. The test comes before the
// conversion, so an element holding just one line break still returns 1, with an empty string.
int QyXmlReadCDataText(const COXParserElement* element, std::u16string& text) {
  std::u16string_view source(QyXmlElementTextPtr(element));
  if (source.empty()) return 0;
  text = QyXmlCDataText(source);
  return 1;
}

std::u16string QyXmlCDataText(std::u16string_view source) {
  if (!source.empty() && (source[0] == u'\r' || source[0] == u'\n')) source.remove_prefix(1);
  std::u16string brackets;
  for (size_t i = 0; i < source.size(); ++i) {
    // CDATA cannot contain "]]>", so a pair of closing brackets is stored with a backslash before
    // each. The four units become two, and the loop skips the three that follow the current one; a
    // single "\]" is copied as it stands.
    if (source.substr(i, 4) == u"\\]\\]") {
      brackets += u"]]";
      i += 3;
    } else {
      brackets.push_back(source[i]);
    }
  }
  return LfToCrlf(brackets);
}

int QyXmlTextStringList(const COXParserElement* element, std::vector<std::u16string>& list) {
  return QyParseStringList(QyXmlElementTextPtr(element), list);
}

int QyXmlTextInt3(const COXParserElement* element, int& a, int& b, int& c) {
  return QyParseInt3(QyXmlElementTextPtr(element), a, b, c);
}

// The only reader here that resolves references such as "&amp;" in an attribute; QyXmlAttrTextPtr
// and the numeric and list readers work on the string as stored.
std::u16string QyXmlAttrText(const COXAttribute* attr) {
  if (!attr) return std::u16string();
  if (attr->GetType() == QyXmlAttrInteger) return plat::Format(u"%d", attr->GetIntValue());
  return QyXmlUnescape(attr->GetStringValue());
}

const char16_t* QyXmlAttrTextPtr(const COXAttribute* attr) {
  // Two integer attributes cannot be held through their pointers at the same time, since the
  // second call overwrites the text of the first. Copy the first result before asking for another.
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
  // A number outside the 64-bit range is clamped by strtoll to the nearest limit.
  return std::strtoll(narrow.c_str(), nullptr, 10);
}

// An attribute stored as an integer is not turned into a one-entry list: it returns 0 and adds
// nothing.
int QyXmlAttrStringList(const COXAttribute* attr, std::vector<std::u16string>& list) {
  if (!attr || attr->GetType() != QyXmlAttrQuoted) return 0;
  return QyParseStringList(attr->GetStringValue(), list);
}

int QyXmlAttrInt3(const COXAttribute* attr, int& a, int& b, int& c) {
  if (!attr || attr->GetType() != QyXmlAttrQuoted) return 0;
  return QyParseInt3(attr->GetStringValue(), a, b, c);
}

static std::u16string ExponentText(double value, int decimals) {
  // The longest result asked for here, with 14 decimals, a sign and a three-digit exponent, takes
  // 22 characters, so the buffer has ample room.
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", decimals, value);
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Picks the decimals from the size of the value so that about 16 significant digits are requested:
// 123.456 has e = 2 and asks for 13 decimals. Values below 0.1 or from about 1e13 up use the
// exponent form with 15 significant digits. Zero is handled first because log10 has no finite
// result for it.
std::u16string QyFormatDoubleCompact(double value) {
  double m = std::fabs(value);
  if (m == 0) return u"0";
  if (m < 0.1) return ExponentText(value, 14);
  int e = static_cast<int>(std::log10(m));
  if (e >= 13) return ExponentText(value, 14);
  return QyFormatDouble(value, 15 - e);
}

// Same scheme with about eight significant digits: 123.5 has e = 2 and asks for 5 decimals, and
// the exponent form takes over from about 1e7.
std::u16string QyFormatFloatCompact(float value) {
  double m = std::fabs(static_cast<double>(value));
  if (m == 0) return u"0";
  if (m < 0.1) return ExponentText(value, 7);
  int e = static_cast<int>(std::log10(m));
  if (e >= 7) return ExponentText(value, 7);
  return QyFormatDouble(value, 7 - e);
}

// Appends without clearing the list. The returned size includes earlier entries, and the flag
// makes text without any piece return 0 even when the list was already filled.
int QyParseDoubleList(const char16_t* text, QyArray<double>& list) {
  bool any = false;
  ForEachPiece(text, [&](const char16_t* piece) {
    list.Add(qy_text::ToDouble(piece));
    any = true;
  });
  return any ? static_cast<int>(list.GetSize()) : 0;
}

int QyParseIntList(const char16_t* text, QyArray<int>& list) {
  bool any = false;
  ForEachPiece(text, [&](const char16_t* piece) {
    list.Add(qy_text::ToInt(piece));
    any = true;
  });
  return any ? static_cast<int>(list.GetSize()) : 0;
}

template <class Point, class Read>
static int ParsePoints(const char16_t* text, QyArray<Point>& list, size_t group, Read read) {
  std::vector<std::u16string> pieces = Pieces(text);
  // Only complete groups become points: "1,2,3" read in pairs gives the point (1, 2) and the 3 is
  // dropped. In pairs z is set to 0.
  for (size_t i = 0; i + group <= pieces.size(); i += group) {
    Point p;
    p.x = read(pieces[i]);
    p.y = read(pieces[i + 1]);
    p.z = group == 3 ? read(pieces[i + 2]) : 0;
    list.Add(p);
  }
  // Unlike the number lists, this returns the list's size even when the text added no point, so a
  // caller with a filled list must compare sizes to see whether something was read.
  return static_cast<int>(list.GetSize());
}

static double ReadDouble(const std::u16string& s) { return qy_text::ToDouble(s.c_str()); }
static int32_t ReadInt(const std::u16string& s) { return qy_text::ToInt(s.c_str()); }

int QyParseDPointList(const char16_t* text, QyArray<_FPOINT>& list) {
  return ParsePoints(text, list, 2, ReadDouble);
}
int QyParseLPointList(const char16_t* text, QyArray<_LPOINT>& list) {
  return ParsePoints(text, list, 2, ReadInt);
}
int QyParseDPoint3List(const char16_t* text, QyArray<_FPOINT>& list) {
  return ParsePoints(text, list, 3, ReadDouble);
}
int QyParseLPoint3List(const char16_t* text, QyArray<_LPOINT>& list) {
  return ParsePoints(text, list, 3, ReadInt);
}

int QyParseDPoint(const char16_t* text, double& x, double& y) {
  std::vector<std::u16string> pieces = Pieces(text);
  if (pieces.size() < 2) return 0;
  x = ReadDouble(pieces[0]);
  y = ReadDouble(pieces[1]);
  return 1;
}

// The third coordinate may be missing and is then 0, but fewer than two numbers return 0 and leave
// all three outputs untouched.
int QyParseDPoint3(const char16_t* text, double& x, double& y, double& z) {
  std::vector<std::u16string> pieces = Pieces(text);
  if (pieces.size() < 2) return 0;
  x = ReadDouble(pieces[0]);
  y = ReadDouble(pieces[1]);
  z = pieces.size() > 2 ? ReadDouble(pieces[2]) : 0;
  return 1;
}

// Up to four integers, each taken as a byte.
static int ByteValues(const char16_t* text, uint32_t values[4]) {
  std::vector<std::u16string> pieces = Pieces(text);
  int count = pieces.size() < 4 ? static_cast<int>(pieces.size()) : 4;
  // The low eight bits are kept, with no clamping: 256 becomes 0 and -1 becomes 255. Missing
  // numbers are 0, so all four entries are set whatever the count.
  for (int i = 0; i < 4; ++i) values[i] = i < count ? static_cast<uint32_t>(ReadInt(pieces[i])) & 0xFF : 0;
  return count;
}

uint32_t QyParseColor(const char16_t* text) {
  if (!text) return 0;
  // The '#' form is recognised only as the very first unit; with a space before it the text goes
  // through the number list instead.
  if (text[0] == u'#') return QyParseHexColor(text);
  uint32_t v[4];
  int count = ByteValues(text, v);
  uint32_t color = v[0] | v[1] << 8 | v[2] << 16;
  // The top byte is filled only if a fourth number was given, which matches the three-number form
  // of QyColorToText.
  if (count >= 4) color += v[3] << 24;
  return color;
}

uint32_t QyParseArgb(const char16_t* text) {
  if (!text) return 0;
  if (text[0] == u'#') return QyParseHexArgb(text);
  uint32_t v[4];
  ByteValues(text, v);
  // a, r, g, b: with three numbers the third fills the green byte and blue is 0.
  return v[1] | v[2] << 8 | v[3] << 16 | v[0] << 24;
}

int QyXmlTextDPointList(const COXParserElement* e, QyArray<_FPOINT>& list) {
  return QyParseDPointList(QyXmlElementTextPtr(e), list);
}
int QyXmlTextLPointList(const COXParserElement* e, QyArray<_LPOINT>& list) {
  return QyParseLPointList(QyXmlElementTextPtr(e), list);
}
int QyXmlTextDPoint3List(const COXParserElement* e, QyArray<_FPOINT>& list) {
  return QyParseDPoint3List(QyXmlElementTextPtr(e), list);
}
int QyXmlTextLPoint3List(const COXParserElement* e, QyArray<_LPOINT>& list) {
  return QyParseLPoint3List(QyXmlElementTextPtr(e), list);
}
int QyXmlTextIntList(const COXParserElement* e, QyArray<int>& list) {
  return QyParseIntList(QyXmlElementTextPtr(e), list);
}
uint32_t QyXmlTextColor(const COXParserElement* e) { return QyParseColor(QyXmlElementTextPtr(e)); }
int QyXmlTextDPoint3(const COXParserElement* e, double& x, double& y, double& z) {
  return QyParseDPoint3(QyXmlElementTextPtr(e), x, y, z);
}

// Null stands for a missing attribute as well as for one stored as an integer, so the readers
// below can refuse both with one test and still let an empty quoted string reach the parser.
static const char16_t* QuotedText(const COXAttribute* attr) {
  return attr && attr->GetType() == QyXmlAttrQuoted ? attr->GetStringValue() : nullptr;
}

// Turns an integer attribute back into its decimal digits so that the hex readers can read those
// digits anew in base 16, instead of taking the value already parsed as decimal.
static std::u16string TextForm(const COXAttribute* attr) {
  if (!attr) return std::u16string();
  if (attr->GetType() == QyXmlAttrInteger) return plat::Format(u"%d", attr->GetIntValue());
  return attr->GetStringValue();
}

int QyXmlAttrHex(const COXAttribute* attr) { return QyParseHexInt(TextForm(attr).c_str()); }
int64_t QyXmlAttrHex64(const COXAttribute* attr) { return QyParseHexInt64(TextForm(attr).c_str()); }

int QyXmlAttrDPointList(const COXAttribute* attr, QyArray<_FPOINT>& list) {
  const char16_t* text = QuotedText(attr);
  return text ? QyParseDPointList(text, list) : 0;
}
int QyXmlAttrDPoint(const COXAttribute* attr, double& x, double& y) {
  const char16_t* text = QuotedText(attr);
  return text ? QyParseDPoint(text, x, y) : 0;
}
int QyXmlAttrDPoint3(const COXAttribute* attr, double& x, double& y, double& z) {
  const char16_t* text = QuotedText(attr);
  return text ? QyParseDPoint3(text, x, y, z) : 0;
}
uint32_t QyXmlAttrArgb(const COXAttribute* attr) {
  const char16_t* text = QuotedText(attr);
  return text ? QyParseArgb(text) : 0;
}
uint32_t QyXmlAttrColor(const COXAttribute* attr) {
  const char16_t* text = QuotedText(attr);
  return text ? QyParseColor(text) : 0;
}
// In contrast to the other list readers for attributes, a single number stored as an integer is
// accepted and appended directly.
int QyXmlAttrIntList(const COXAttribute* attr, QyArray<int>& list) {
  if (!attr) return 0;
  if (attr->GetType() == QyXmlAttrInteger) {
    list.Add(attr->GetIntValue());
    return 1;
  }
  return QyParseIntList(attr->GetStringValue(), list);
}

std::u16string QyFormatRect(const QyDRect& r) {
  return QyFormatDoubleCompact(r.x1) + u"," + QyFormatDoubleCompact(r.y1) + u"," +
         QyFormatDoubleCompact(r.x2) + u"," + QyFormatDoubleCompact(r.y2);
}

// Centre, size and angle are written in the same order in which QyParseRotRect assigns them;
// change both together.
std::u16string QyFormatRotRect(const QyRotRect& r) {
  return QyFormatDoubleCompact(r.cx) + u"," + QyFormatDoubleCompact(r.cy) + u"," +
         QyFormatDoubleCompact(r.width) + u"," + QyFormatDoubleCompact(r.height) + u"," +
         QyFormatDoubleCompact(r.angle);
}

// Fills all count entries, using 0 for missing numbers and ignoring extra ones. The rectangle
// parsers therefore cannot report short text: "1,2" gives a rectangle from the values 1, 2, 0, 0.
static void Doubles(const char16_t* text, double* out, size_t count) {
  std::vector<std::u16string> pieces = Pieces(text);
  for (size_t i = 0; i < count; ++i) out[i] = i < pieces.size() ? ReadDouble(pieces[i]) : 0;
}

QyDRect QyParseDRect(const char16_t* text) {
  double v[4];
  Doubles(text, v, 4);
  return QyDRect(v[0], v[1], v[2], v[3]);
}

QyRotRect QyParseRotRect(const char16_t* text) {
  double v[5];
  Doubles(text, v, 5);
  QyRotRect r;
  r.cx = v[0], r.cy = v[1], r.width = v[2], r.height = v[3], r.angle = v[4];
  return r;
}

QyDRect QyXmlTextDRect(const COXParserElement* e) { return QyParseDRect(QyXmlElementTextPtr(e)); }

QyDRect QyXmlAttrDRect(const COXAttribute* attr) {
  const char16_t* text = QuotedText(attr);
  return text ? QyParseDRect(text) : QyDRect();
}

QyRotRect QyXmlAttrRotRect(const COXAttribute* attr) {
  const char16_t* text = QuotedText(attr);
  return text ? QyParseRotRect(text) : QyRotRect();
}

// The compression setting and the key are given to the coder before Decode runs. On empty text or
// a failed decode the result is null and count is set to 0. Otherwise the buffer passes to the
// caller, who releases it with std::free as QyXmlReadBlobText does.
static uint8_t* DecodeBlob(const char16_t* text, int compress, const char16_t* key, int* count) {
  int got = 0;
  uint8_t* bytes = nullptr;
  if (text && *text) {
    QyTextCoder coder;
    coder.compress = compress;
    if (key && *key) coder.SetKey(key);
    bytes = coder.Decode(text, &got);
  }
  if (!bytes) got = 0;
  if (count) *count = got;
  return bytes;
}

// Takes the text of the node itself, not of a child, so it is meant to be given the text or CDATA
// node. The caller owns the returned bytes, and count may be null.
uint8_t* QyXmlReadBlob(const COXParserObject* node, int compress, const char16_t* key, int* count) {
  return DecodeBlob(node ? node->GetText() : nullptr, compress, key, count);
}

int QyXmlReadBlobText(const COXParserElement* element, int compress, const char16_t* key,
                      std::u16string& text) {
  int count = 0;
  uint8_t* bytes = DecodeBlob(QyXmlElementTextPtr(element), compress, key, &count);
  if (!bytes) return 0;
  text.assign(static_cast<size_t>(count / 2), u'\0');
  // Joins the bytes in pairs with the low byte first, so 0x41 0x00 gives 'A'. An odd last byte is
  // dropped: five bytes give two units. When decoding fails, text is left unchanged.
  for (int i = 0; i + 1 < count; i += 2)
    text[static_cast<size_t>(i / 2)] = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
  std::free(bytes);
  return 1;
}

// Starts from the default GUI font and replaces only the fields for which an attribute is present,
// so a null element yields the plain default. It returns 1 on every path, which means the result
// does not tell whether the element named a font.
int QyXmlReadFont(const COXParserElement* element, plat::LOGFONTW* font, uint32_t* color) {
  if (!font) return 1;
  plat::GetDefaultGuiFont(font);
  if (!element) return 1;
  for (int i = 0; i < element->NumAttributes(); ++i) {
    const COXAttribute* attr = element->GetAttribute(i);
    std::u16string_view name(attr->GetName());
    if (XmlEqualsNoCase(name, u"Name")) {
      // lfFaceName holds 32 units, so the name is cut to 31 to leave room for the terminator.
      // Clearing the array first removes the rest of a longer default name and supplies that
      // terminator.
      std::u16string face = QyXmlAttrText(attr).substr(0, 31);
      std::fill(std::begin(font->lfFaceName), std::end(font->lfFaceName), u'\0');
      std::copy(face.begin(), face.end(), font->lfFaceName);
    } else if (XmlEqualsNoCase(name, u"Height")) {
      // Converts points to pixels at 96 per inch and drops the fraction: 12 gives -16 and 10 gives
      // -13. The negative sign tells the platform that this is the character height and not the
      // cell height; the sign in the file is ignored.
      font->lfHeight = -static_cast<int32_t>(std::fabs(QyXmlAttrDouble(attr) * 96 / 72));
    } else if (XmlEqualsNoCase(name, u"Width")) {
      font->lfWidth = static_cast<int32_t>(std::fabs(QyXmlAttrDouble(attr) * 96 / 72));
    } else if (XmlEqualsNoCase(name, u"Escapement")) {
      font->lfEscapement = QyXmlAttrInt(attr);
    } else if (XmlEqualsNoCase(name, u"Orientation")) {
      font->lfOrientation = QyXmlAttrInt(attr);
    } else if (XmlEqualsNoCase(name, u"Weight")) {
      font->lfWeight = QyXmlAttrInt(attr);
    } else if (XmlEqualsNoCase(name, u"Italic")) {
      font->lfItalic = static_cast<uint8_t>(QyXmlAttrInt(attr));
    } else if (XmlEqualsNoCase(name, u"Underline")) {
      font->lfUnderline = static_cast<uint8_t>(QyXmlAttrInt(attr));
    } else if (XmlEqualsNoCase(name, u"Color") && color) {
      // Missing components stay 0, and red goes into the lowest byte: "255,128,0" gives 255 + 128
      // * 256 = 33023. Without a Color attribute the caller's variable is not written, so it must
      // be set beforehand.
      int r = 0, g = 0, b = 0;
      std::u16string text = QyXmlAttrText(attr);
      std::vector<std::u16string> pieces = Pieces(text.c_str());
      if (pieces.size() > 0) r = ReadInt(pieces[0]);
      if (pieces.size() > 1) g = ReadInt(pieces[1]);
      if (pieces.size() > 2) b = ReadInt(pieces[2]);
      *color = static_cast<uint32_t>(r + g * 256 + b * 65536);
    }
  }
  return 1;
}
