// The <NoteDef> element of a note definition.
#include <cstring>

#include "attrdb/orv_db_field.h"
#include "attrdb/orv_note_def.h"
#include "attrdb/orv_value_text.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_number_format.h"
#include "net/qy_xml_values.h"
#include "net/xml_node.h"
#include "platform/plat_wformat.h"

namespace {

bool SameNoCase(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    char16_t x = *a, y = *b;
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
    if (!x) return true;
  }
}

// The value text of a structured value as a cell of the given type shows it.
std::u16string ValueTextOf(int32_t type, const uint8_t* value) {
  OrvDbField field(type);
  return field.ValueTextStr(value);
}

// Element texts are stored as written; entity references are replaced here.
std::u16string ElementText(const COXParserElement* element) {
  return QyXmlUnescape(QyXmlElementTextPtr(element));
}

std::u16string Esc(const std::u16string& text) { return QyXmlEscape(text, 1); }

// The three numbers inside the parentheses of "RGB(r,g,b)".
void ParseRgb(const std::u16string& text, uint32_t* colour) {
  const size_t open = text.find(u'(');
  if (open == std::u16string::npos) return;
  const size_t close = text.find(u')', open);
  const std::u16string inside = text.substr(open + 1, close == std::u16string::npos ? std::u16string::npos : close - open - 1);
  int r = 0, g = 0, b = 0;
  QyParseInt3(inside.c_str(), r, g, b);
  *colour = static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
            (static_cast<uint32_t>(b & 0xFF) << 16);
}

}  // namespace

void OrvNoteDef::WriteXml(OrvXmlWrite* writer, int level) const {
  writer->WriteLineAt(level, plat::Format(u"<NoteDef  N=\"%d\">", kOrvNoteBindings));
  for (int i = 0; i < kOrvNoteBindings; ++i)
    writer->WriteLineAt(level + 1, plat::Format(u"<NoteField  id=\"%d\" Index=\"%d\" Name=\"", i, Index[i]) +
                                       Esc(Name[i]) + u"\" />");
  auto element = [&](const char16_t* name, const std::u16string& text) {
    writer->WriteLineAt(level + 1, std::u16string(u"<") + name + u">" + Esc(text) + u"</" + name + u">");
  };
  element(u"NoteFontFace", ValueTextOf(11, NoteFontFace));
  element(u"NoteTextColor", plat::Format(u"RGB(%d,%d,%d)", NoteTextColor & 0xFF, (NoteTextColor >> 8) & 0xFF,
                                         (NoteTextColor >> 16) & 0xFF));
  element(u"NoteFontSize", ValueTextOf(13, NoteFontSize));
  element(u"NoteRot", QyFormatDouble(NoteRot, 1));
  element(u"NoteTextAlign", plat::Format(u"%d", NoteTextAlign));
  element(u"NoteTextMask", plat::Format(u"%d", NoteTextMask));
  element(u"NoteScaleCtrl", ValueTextOf(24, NoteScaleCtrl));
  element(u"NoteTextBox", ValueTextOf(22, NoteTextBox));
  element(u"NoteDispHide", plat::Format(u"%d", NoteDispHide));
  writer->WriteLineAt(level, u"</NoteDef>");
}

int OrvNoteDef::ReadXml(const COXParserElement* element) {
  if (element == nullptr || !element->IsElement() || !SameNoCase(element->GetName(), u"NoteDef")) return 0;
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    if (object == nullptr || !object->IsElement()) continue;
    const auto* child = static_cast<const COXParserElement*>(object);
    const char16_t* name = child->GetName();
    if (SameNoCase(name, u"NoteField")) {
      int id = 0;
      for (int a = 0; a < child->NumAttributes(); ++a) {
        const COXAttribute* attr = child->GetAttribute(a);
        if (SameNoCase(attr->GetName(), u"id")) {
          id = QyXmlAttrInt(attr);
          if (id < 0 || id >= kOrvNoteBindings) break;
        } else if (SameNoCase(attr->GetName(), u"Index")) {
          Index[id] = QyXmlAttrInt(attr);
        } else if (SameNoCase(attr->GetName(), u"Name")) {
          Name[id] = QyXmlAttrText(attr);
        }
      }
    } else if (SameNoCase(name, u"NoteFontFace")) {
      OrvParseFontText(ElementText(child).c_str(), NoteFontFace);
    } else if (SameNoCase(name, u"NoteFontSize")) {
      OrvParseTextSizeText(ElementText(child).c_str(), NoteFontSize);
    } else if (SameNoCase(name, u"NoteScaleCtrl")) {
      OrvParseScaleCtrlText(ElementText(child).c_str(), NoteScaleCtrl);
    } else if (SameNoCase(name, u"NoteTextBox")) {
      OrvParseTextBoxText(ElementText(child).c_str(), NoteTextBox);
    } else if (SameNoCase(name, u"NoteTextColor")) {
      ParseRgb(ElementText(child), &NoteTextColor);
    } else if (SameNoCase(name, u"NoteRot")) {
      NoteRot = QyXmlElementDouble(child);
    } else if (SameNoCase(name, u"NoteTextAlign")) {
      NoteTextAlign = QyXmlElementInt(child);
    } else if (SameNoCase(name, u"NoteTextMask")) {
      NoteTextMask = QyXmlElementInt(child);
    } else if (SameNoCase(name, u"NoteDispHide")) {
      NoteDispHide = QyXmlElementInt(child);
    }
  }
  return 1;
}
