// The stored form of the fakes of a project's members from higher modules: a
// record of a few 32-bit values and a text, and the same as the attributes
// and text of one XML element, so that a member goes through the project's
// sections and its XML form and comes back with what it held.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/orv_base_parser.h"
#include "core/orv_xml_write.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "net/xml_node.h"
#include "net/xml_text_compare.h"
#include "platform/plat_file.h"

struct FakeMemberRecord {
  std::vector<int32_t> values;
  std::u16string text;

  // The values, the text's length and its UTF-16 units.
  void Save(CFile* file) const {
    for (const int32_t value : values) file->Write(&value, 4);
    const auto length = static_cast<int32_t>(text.size());
    file->Write(&length, 4);
    if (length > 0) file->Write(text.data(), static_cast<unsigned>(2 * text.size()));
  }
  // 0 when the record is cut or its length is not a text's.
  int Load(CFile* file) {
    for (int32_t& value : values)
      if (file->Read(&value, 4) != 4) return 0;
    int32_t length = 0;
    if (file->Read(&length, 4) != 4 || length < 0 || length > 65536) return 0;
    text.assign(static_cast<size_t>(length), u'\0');
    const unsigned bytes = static_cast<unsigned>(2 * length);
    return length == 0 || file->Read(text.data(), bytes) == bytes ? 1 : 0;
  }
  // <name><Record V0="..." V1="...">text</Record></name>: the object reads
  // the child element within its own.
  void WriteXml(OrvXmlWrite* writer, int level, const char16_t* name) const {
    std::u16string line = u"<Record";
    for (size_t i = 0; i < values.size(); ++i) line += u" " + Attribute(i) + u"=\"" + Number(values[i]) + u"\"";
    line += u">" + QyXmlEscape(text, 1) + u"</Record>";
    writer->WriteLineAt(level, u"<" + std::u16string(name) + u">");
    writer->WriteLineAt(level + 1, line);
    writer->WriteLineAt(level, u"</" + std::u16string(name) + u">");
  }
  // Reads the child element written above; 0 for another element.
  int ReadXml(COXParserElement* element) {
    if (element == nullptr || !XmlEqualsNoCase(element->GetName(), u"Record")) return 0;
    for (size_t i = 0; i < values.size(); ++i)
      if (const COXAttribute* a = element->FindAttributeNoCase(Attribute(i).c_str())) values[i] = QyXmlAttrInt(a);
    text = QyXmlElementText(element);
    return 1;
  }

 private:
  static std::u16string Attribute(size_t index) { return u"V" + std::u16string(1, static_cast<char16_t>(u'0' + index)); }
  static std::u16string Number(int32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
  }
};
