// Value texts of XML attributes and element texts: the formatters the
// writer uses, the parsers of number, point, rectangle, colour and string
// lists, and the accessors that read them from the nodes of a parsed tree.
// Every parser splits its text at runs of blank, comma, CR, LF and TAB and
// works on a copy; malformed input reads as 0 or empty, without a message.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "net/xml_node.h"

// Entity references back to characters: the five predefined entities and
// numeric references (a surrogate pair above U+FFFF); anything else copied.
std::u16string QyXmlUnescape(const char16_t* text);

// Colours: red in the low byte, then green, then blue; alpha in the top byte.
std::u16string QyColorToText(uint32_t color);
std::u16string QyArgbToText(uint32_t argb);

// Text parsers; list readers append and return the list's size.
int QyParseStringList(const char16_t* text, std::vector<std::u16string>& list);
int QyParseInt3(const char16_t* text, int& a, int& b, int& c);

// Element texts: the first child text or CDATA node; empty when none.
const char16_t* QyXmlElementTextPtr(const COXParserElement* element);
std::u16string QyXmlElementText(const COXParserElement* element);
int QyXmlElementInt(const COXParserElement* element);
double QyXmlElementDouble(const COXParserElement* element);
std::u16string QyXmlElementTextCrlf(const COXParserElement* element);
int QyXmlReadCDataText(const COXParserElement* element, std::u16string& text);
int QyXmlTextStringList(const COXParserElement* element, std::vector<std::u16string>& list);
int QyXmlTextInt3(const COXParserElement* element, int& a, int& b, int& c);

// Attributes.
std::u16string QyXmlAttrText(const COXAttribute* attr);
const char16_t* QyXmlAttrTextPtr(const COXAttribute* attr);
int QyXmlAttrInt(const COXAttribute* attr);
double QyXmlAttrDouble(const COXAttribute* attr);
int64_t QyXmlAttrInt64(const COXAttribute* attr);
int QyXmlAttrStringList(const COXAttribute* attr, std::vector<std::u16string>& list);
int QyXmlAttrInt3(const COXAttribute* attr, int& a, int& b, int& c);
