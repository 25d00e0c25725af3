#include "core/orv_xml_write.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/orv_scale_disp_control.h"
#include "net/qy_xml_values.h"
#include "net/xml_node.h"
#include "platform/plat_wformat.h"

void OrvXmlWrite::WriteFontEx(int level, const plat::LOGFONTW& font, int32_t color,
                              const FontExParams& params) {
  std::u16string face(font.lfFaceName, std::char_traits<char16_t>::length(font.lfFaceName) < 32
                                           ? std::char_traits<char16_t>::length(font.lfFaceName)
                                           : 32);
  std::u16string colorText;
  if (color >= 0) {
    colorText = plat::Format(u"Color=\"%d,%d,%d\"", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  }
  WriteLine(level,
            u"<FontEx Name=\"%s\" Height=\"%.2f\" Width=\"%.2f\" Escapement=\"%d\" Orientation=\"%d\" "
            u"Weight=\"%d\" Italic=\"%d\" Underline=\"%d\" %s FontSize=\"%d\" FontFlag=\"%d\" "
            u"FontHeight=\"%s\" FontWidth=\"%s\" FontPitch=\"%s\"/>",
            QyXmlEscape(face, 1).c_str(), std::abs(font.lfHeight) * 72.0 / 96.0,
            std::abs(font.lfWidth) * 72.0 / 96.0, font.lfEscapement, font.lfOrientation, font.lfWeight,
            font.lfItalic, font.lfUnderline, colorText.c_str(), params.size == 40 ? 1 : 0, params.FontFlag,
            QyFormatDoubleCompact(params.FontHeight).c_str(), QyFormatDoubleCompact(params.FontWidth).c_str(),
            QyFormatDoubleCompact(params.FontPitch).c_str());
}

void OrvXmlWrite::WriteScaleDispControl(int level, const ScaleDispControl& control) {
  WriteLine(level, u"<ScaleDispControl Ctrl=\"%d\" MinDenomi=\"%s\" MaxDenomi=\"%s\"/>", control.Ctrl,
            QyFormatDoubleCompact(control.MinDenomi).c_str(), QyFormatDoubleCompact(control.MaxDenomi).c_str());
}

void OrvXmlWrite::WriteMemo(int level, const std::u16string& memo) {
  WriteLine(level, u"<Memo>");
  WriteLine(0, u"<!--  Memo Data -->");
  WriteCData(level + 1, memo);
  WriteLine(0, u"<!--  Memo Data -->");
  WriteLine(level, u"</Memo>");
}

int OrvXmlWrite::NextNameNumber(const std::u16string& namePart) {
  const int number = GetOption(namePart) + 1;
  SetOption(namePart, number);
  return number;
}

int OrvMakeFileNamePart(const std::u16string& text, std::u16string* out) {
  out->clear();
  int replaced = 0;
  for (char16_t c : text) {
    if (out->size() >= 1022) break;
    const bool printable = c >= 0x20 && c != 0x7F;
    if (printable && c != u':' && c != u'/' && c != u'\\' && c != u'.') {
      out->push_back(c);
    } else {
      out->push_back(u'_');
      replaced = 1;
    }
  }
  return replaced;
}

plat::LOGFONTW OrvDefaultGuiFont() {
  plat::LOGFONTW font{};
  font.lfHeight = -12;
  font.lfWeight = 400;
  font.lfCharSet = 128;  // the Japanese character set
  const std::u16string face = u"MS UI Gothic";
  std::memcpy(font.lfFaceName, face.c_str(), (face.size() + 1) * sizeof(char16_t));
  return font;
}

int OrvXmlReadFontEx(const COXParserElement* element, plat::LOGFONTW* font, int32_t* color,
                     FontExParams* params) {
  if (font) *font = OrvDefaultGuiFont();
  if (params) *params = FontExParams();
  if (element == nullptr) return 1;
  for (int i = 0; i < element->NumAttributes(); ++i) {
    const COXAttribute* attr = element->GetAttribute(i);
    const std::u16string name = attr->GetName();
    auto is = [&name](const char16_t* key) {
      if (name.size() != std::char_traits<char16_t>::length(key)) return false;
      for (size_t k = 0; k < name.size(); ++k) {
        char16_t a = name[k], b = key[k];
        if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a + 32);
        if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b + 32);
        if (a != b) return false;
      }
      return true;
    };
    if (font) {
      if (is(u"Name")) {
        const std::u16string face = QyXmlAttrText(attr);
        const size_t n = face.size() < 31 ? face.size() : 31;
        std::memset(font->lfFaceName, 0, sizeof font->lfFaceName);
        std::memcpy(font->lfFaceName, face.data(), n * sizeof(char16_t));
      } else if (is(u"Height")) {
        font->lfHeight = -static_cast<int32_t>(std::trunc(std::fabs(QyXmlAttrDouble(attr) * 96.0 / 72.0)));
      } else if (is(u"Width")) {
        font->lfWidth = static_cast<int32_t>(std::trunc(std::fabs(QyXmlAttrDouble(attr) * 96.0 / 72.0)));
      } else if (is(u"Escapement")) {
        font->lfEscapement = QyXmlAttrInt(attr);
      } else if (is(u"Orientation")) {
        font->lfOrientation = QyXmlAttrInt(attr);
      } else if (is(u"Weight")) {
        font->lfWeight = QyXmlAttrInt(attr);
      } else if (is(u"Italic")) {
        font->lfItalic = static_cast<uint8_t>(QyXmlAttrInt(attr));
      } else if (is(u"Underline")) {
        font->lfUnderline = static_cast<uint8_t>(QyXmlAttrInt(attr));
      }
    }
    if (color && is(u"Color")) {
      int r = 0, g = 0, b = 0;
      QyXmlAttrInt3(attr, r, g, b);
      *color = (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
    }
    if (params) {
      if (is(u"FontSize")) params->size = QyXmlAttrInt(attr) ? 40 : 0;
      else if (is(u"FontFlag")) params->FontFlag = QyXmlAttrInt(attr);
      else if (is(u"FontHeight")) params->FontHeight = QyXmlAttrDouble(attr);
      else if (is(u"FontWidth")) params->FontWidth = QyXmlAttrDouble(attr);
      else if (is(u"FontPitch")) params->FontPitch = QyXmlAttrDouble(attr);
    }
  }
  return 1;
}

int OrvXmlReadCDataBlock(const COXParserElement* element, std::u16string* out) {
  if (element == nullptr || out == nullptr) return 0;
  std::u16string text;
  if (!QyXmlReadCDataText(element, text)) {
    out->clear();
    return 0;
  }
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.pop_back();
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0) text.resize(text.size() - 2);
  else if (!text.empty() && text.back() == u'\n') text.pop_back();
  *out = text;
  return 1;
}
