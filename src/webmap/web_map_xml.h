// Small readers shared by the XML forms of the map clients.
#pragma once
#include <functional>
#include <string>

class COXParserElement;
class COXParserObject;
class QyXmlWrite;
struct ScaleDispControl;

// Element names compared without regard to ASCII letter case.
bool WebMapNamed(const COXParserElement* element, const char16_t* name);
std::u16string WebMapUpper(std::u16string text);
// "ScaleDispControl": all three values cleared, then the attributes present
// ("Ctrl", "MinDenomi", "MaxDenomi", any letter case).
void WebMapReadScaleControl(const COXParserElement* element, ScaleDispControl& control);
// Each element child of the node, in order.
void WebMapEachChild(const COXParserElement* element, const std::function<void(const COXParserElement*)>& visit);
// "Pass": the first child's letter text decoded under the key (deflated
// when compress is set) into the password; unchanged without a child.
void WebMapReadPassword(const COXParserElement* element, const std::u16string& key, int compress,
                        std::u16string& password);
// "<Pass>", the password's UTF-16LE bytes as letter lines of 60 and "</Pass>".
void WebMapWritePassword(QyXmlWrite& writer, int level, const std::u16string& key, int compress,
                         const std::u16string& password);
// "<name>text</name>" on a line of its own, the text escaped.
void WebMapWriteText(QyXmlWrite& writer, int level, const char16_t* name, const std::u16string& text);
