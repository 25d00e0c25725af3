// Value texts of XML attributes and element texts: the formatters the
// writer uses, the parsers of number, point, rectangle, colour and string
// lists, and the accessors that read them from the nodes of a parsed tree.
// Every parser splits its text at runs of blank, comma, CR, LF and TAB and
// works on a copy; malformed input reads as 0 or empty, without a message.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/qy_array.h"
#include "foundation/qy_point.h"
#include "foundation/qy_rect.h"
#include "net/xml_node.h"
#include "platform/plat_logfont_fwd.h"

// Entity references back to characters: the five predefined entities and
// numeric references (a surrogate pair above U+FFFF); anything else copied.
std::u16string QyXmlUnescape(const char16_t* text);

// Compact number texts: "0"; "%.14e" below 0.1 and from 1e13 on; else at
// most 15 significant places, trailing zeros removed. The float form keeps 7
// places and uses "%.7e" from 1e7 on.
std::u16string QyFormatDoubleCompact(double value);
std::u16string QyFormatFloatCompact(float value);

// "x1,y1,x2,y2" and "cx,cy,width,height,angle" in compact text.
std::u16string QyFormatRect(const QyDRect& rect);
std::u16string QyFormatRotRect(const QyRotRect& rect);

// Colours: red in the low byte, then green, then blue; alpha in the top byte.
std::u16string QyColorToText(uint32_t color);
std::u16string QyArgbToText(uint32_t argb);

// Text parsers; list readers append and return the list's size.
int QyParseStringList(const char16_t* text, std::vector<std::u16string>& list);
int QyParseInt3(const char16_t* text, int& a, int& b, int& c);
int QyParseDoubleList(const char16_t* text, QyArray<double>& list);
int QyParseIntList(const char16_t* text, QyArray<int>& list);
int QyParseDPointList(const char16_t* text, QyArray<_FPOINT>& list);   // pairs, z 0
int QyParseLPointList(const char16_t* text, QyArray<_LPOINT>& list);   // pairs, z 0
int QyParseDPoint3List(const char16_t* text, QyArray<_FPOINT>& list);  // triples
int QyParseLPoint3List(const char16_t* text, QyArray<_LPOINT>& list);  // triples
int QyParseDPoint(const char16_t* text, double& x, double& y);
int QyParseDPoint3(const char16_t* text, double& x, double& y, double& z);
// Up to four (five) doubles in field order; missing ones 0.
QyDRect QyParseDRect(const char16_t* text);
QyRotRect QyParseRotRect(const char16_t* text);
// "#rrggbb" or up to four integers r, g, b, a.
uint32_t QyParseColor(const char16_t* text);
// "#aarrggbb" or up to four integers a, r, g, b.
uint32_t QyParseArgb(const char16_t* text);

// Element texts: the first child text or CDATA node; empty when none.
const char16_t* QyXmlElementTextPtr(const COXParserElement* element);
std::u16string QyXmlElementText(const COXParserElement* element);
int QyXmlElementInt(const COXParserElement* element);
double QyXmlElementDouble(const COXParserElement* element);
std::u16string QyXmlElementTextCrlf(const COXParserElement* element);
int QyXmlReadCDataText(const COXParserElement* element, std::u16string& text);
// The text of a section as QyXmlReadCDataText gives it: a line end at its
// start dropped, "\\]\\]" read as "]]", line feeds as CR LF (a CR LF left as
// it is).
std::u16string QyXmlCDataText(std::u16string_view source);
int QyXmlTextStringList(const COXParserElement* element, std::vector<std::u16string>& list);
int QyXmlTextInt3(const COXParserElement* element, int& a, int& b, int& c);
int QyXmlTextDPointList(const COXParserElement* element, QyArray<_FPOINT>& list);
int QyXmlTextLPointList(const COXParserElement* element, QyArray<_LPOINT>& list);
int QyXmlTextDPoint3List(const COXParserElement* element, QyArray<_FPOINT>& list);
int QyXmlTextLPoint3List(const COXParserElement* element, QyArray<_LPOINT>& list);
int QyXmlTextIntList(const COXParserElement* element, QyArray<int>& list);
QyDRect QyXmlTextDRect(const COXParserElement* element);
uint32_t QyXmlTextColor(const COXParserElement* element);
int QyXmlTextDPoint3(const COXParserElement* element, double& x, double& y, double& z);

// A font element (Name, Height and Width in points, Escapement,
// Orientation, Weight, Italic, Underline, Color) over the default GUI font;
// the colour is set only when a Color attribute is present. Returns 1.
int QyXmlReadFont(const COXParserElement* element, plat::LOGFONTW* font, uint32_t* color);

// Letter-coded data (the writer's WriteBlob): the node's own text decoded
// into a new buffer the caller frees with free(); null and a count of 0
// when nothing decodes.
uint8_t* QyXmlReadBlob(const COXParserObject* node, int compress, const char16_t* key, int* count);
// The element text decoded the same way, as UTF-16 text of count / 2 units.
int QyXmlReadBlobText(const COXParserElement* element, int compress, const char16_t* key,
                      std::u16string& text);

// Attributes.
std::u16string QyXmlAttrText(const COXAttribute* attr);
const char16_t* QyXmlAttrTextPtr(const COXAttribute* attr);
int QyXmlAttrInt(const COXAttribute* attr);
double QyXmlAttrDouble(const COXAttribute* attr);
int64_t QyXmlAttrInt64(const COXAttribute* attr);
int QyXmlAttrStringList(const COXAttribute* attr, std::vector<std::u16string>& list);
int QyXmlAttrInt3(const COXAttribute* attr, int& a, int& b, int& c);
int QyXmlAttrHex(const COXAttribute* attr);
int64_t QyXmlAttrHex64(const COXAttribute* attr);
int QyXmlAttrDPointList(const COXAttribute* attr, QyArray<_FPOINT>& list);
int QyXmlAttrDPoint(const COXAttribute* attr, double& x, double& y);
int QyXmlAttrDPoint3(const COXAttribute* attr, double& x, double& y, double& z);
QyDRect QyXmlAttrDRect(const COXAttribute* attr);
QyRotRect QyXmlAttrRotRect(const COXAttribute* attr);
uint32_t QyXmlAttrArgb(const COXAttribute* attr);
uint32_t QyXmlAttrColor(const COXAttribute* attr);
int QyXmlAttrIntList(const COXAttribute* attr, QyArray<int>& list);
