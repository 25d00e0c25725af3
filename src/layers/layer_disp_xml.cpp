/*
 * Turns display records into LayerDisp XML elements and back. Writing emits two elements for each
 * of four kinds; reading takes one element at a time and finds the record to change from its Type
 * and BK attributes. Both sides share one table of kind names and the index kind x 2 + BK, so the
 * order of the elements does not matter to the reader. Reading overlays the record: settings the
 * element lacks stay as they were.
 */
#include "layers/layer_disp_xml.h"

#include "core/orv_xml_write.h"
#include "foundation/qy_array.h"
#include "layers/layer_disp.h"
#include "net/qy_xml_values.h"
#include "net/xml_node.h"
#include "net/xml_text_compare.h"

namespace {

struct KindName {
  const char16_t* name;
  int kind;
};
// The order in which the records are written.
constexpr KindName kKinds[] = {{u"ARC", 1}, {u"NODE", 0}, {u"POL", 2}, {u"PNT", 3}};

// The first eight values of the element's integer list, each cut to its low
// byte; bytes without a value keep theirs.
void ReadByteList(const COXParserElement* element, uint8_t* bytes) {
  // A list of 1,2,300 sets the first three bytes to 1, 2 and 44 and leaves the other five.
  QyArray<int> values;
  QyXmlTextIntList(element, values);
  for (int i = 0; i < 8 && i < values.GetSize(); ++i) bytes[i] = static_cast<uint8_t>(values[i]);
}

}  // namespace

void WriteLayerDisps(OrvXmlWrite* writer, int level, const LayerDisp* records) {
  // The array must hold at least eight records. They go out in the order 2, 3, 0, 1, 4, 5, 6, 7.
  for (const KindName& kind : kKinds) {
    for (int bk = 0; bk < 2; ++bk) {
      writer->WriteLine(level, u"<LayerDisp Type=\"%s\" BK=\"%d\">", kind.name, bk);
      WriteLayerDisp(writer, level + 1, records[kind.kind * 2 + bk]);
      writer->WriteLine(level, u"</LayerDisp>");
    }
  }
}

void WriteLayerDisp(OrvXmlWrite* writer, int level, const LayerDisp& r) {
  writer->WriteLine(level, u"<LDShape>%d,%d,%d,%d,%d,%d,%d,%d</LDShape>", r.LDShape[0], r.LDShape[1],
                    r.LDShape[2], r.LDShape[3], r.LDShape[4], r.LDShape[5], r.LDShape[6], r.LDShape[7]);
  writer->WriteLine(level, u"<LDAttrib>%d,%d,%d,%d,%d,%d,%d,%d</LDAttrib>", r.LDAttrib[0], r.LDAttrib[1],
                    r.LDAttrib[2], r.LDAttrib[3], r.LDAttrib[4], r.LDAttrib[5], r.LDAttrib[6], r.LDAttrib[7]);
  writer->WriteLine(level, u"<LDOptions Horzontal=\"%d\" SizeFix=\"%d\" NoGdiplus=\"%d\" NoMark=\"%d\"/>",
                    r.Horzontal, r.SizeFix, r.NoGdiplus, r.NoMark);
  writer->WriteFont(level, r.Font, r.FontColor);
}

int ReadLayerDisp(const COXParserElement* element, LayerDisp* records) {
  if (element == nullptr || records == nullptr || !XmlEqualsNoCase(element->GetName(), u"LayerDisp")) return 0;
  const COXAttribute* type = element->FindAttributeNoCase(u"Type");
  const COXAttribute* bk = element->FindAttributeNoCase(u"BK");
  if (type == nullptr || bk == nullptr) return 0;
  int kind = -1;
  for (const KindName& k : kKinds) {
    if (XmlEqualsNoCase(QyXmlAttrTextPtr(type), k.name)) kind = k.kind;
  }
  // The refusals all come before a record is touched, so 0 means nothing changed.
  if (kind < 0) return 0;
  // POL with BK 1 gives 2 * 2 + 1 = 5; any nonzero BK counts as 1.
  LayerDisp& record = records[kind * 2 + (QyXmlAttrInt(bk) != 0 ? 1 : 0)];
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    // The children can include nodes that are not elements, and the cast below is valid only for
    // elements.
    if (object->GetType() != QyXmlNodeElement) continue;
    const auto* child = static_cast<const COXParserElement*>(object);
    const char16_t* name = child->GetName();
    if (XmlEqualsNoCase(name, u"LDShape")) {
      ReadByteList(child, record.LDShape);
    } else if (XmlEqualsNoCase(name, u"LDAttrib")) {
      ReadByteList(child, record.LDAttrib);
    } else if (XmlEqualsNoCase(name, u"LDOptions")) {
      struct Option {
        const char16_t* name;
        uint8_t* field;
      } options[] = {{u"Horzontal", &record.Horzontal},
                     {u"SizeFix", &record.SizeFix},
                     {u"NoGdiplus", &record.NoGdiplus},
                     {u"NoMark", &record.NoMark}};
      // An absent attribute leaves its byte alone; a present one is cut to its low byte.
      for (const Option& option : options) {
        if (const COXAttribute* a = child->FindAttributeNoCase(option.name)) {
          *option.field = static_cast<uint8_t>(QyXmlAttrInt(a));
        }
      }
    } else if (XmlEqualsNoCase(name, u"Font")) {
      QyXmlReadFont(child, record.Font.get(), &record.FontColor);
    }
  }
  return 1;
}
