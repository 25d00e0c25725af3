// Small readers shared by the XML forms of the map clients.
#pragma once
#include <string>

class COXParserElement;
struct ScaleDispControl;

// Element names compared without regard to ASCII letter case.
bool WebMapNamed(const COXParserElement* element, const char16_t* name);
std::u16string WebMapUpper(std::u16string text);
// "ScaleDispControl": all three values cleared, then the attributes present
// ("Ctrl", "MinDenomi", "MaxDenomi", any letter case).
void WebMapReadScaleControl(const COXParserElement* element, ScaleDispControl& control);
