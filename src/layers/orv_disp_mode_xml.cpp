// The XML form of a display mode, <OrvDispMode>: its title, the switches of
// the mode record as attributes of <Mode>, the Foreground and Background
// kind flags, the per-layer records and the draw order. Attribute names map
// to the switch block's offsets through one table per element, so that the
// writer and the reader cannot drift apart.
#include <iterator>
#include <string>
#include <vector>

#include "core/orv_base_parser.h"
#include "core/orv_le.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_mem_file.h"
#include "layers/layer_disp_mode.h"
#include "layers/layer_disp_xml.h"
#include "layers/orv_disp_mode.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "net/xml_node.h"
#include "net/xml_text_compare.h"

namespace {

// Pairs an attribute name with the offset of its one-byte switch. WriteXml and ReadXml both walk
// these tables, so a switch added here is written and read without further code.
struct SwitchName {
  const char16_t* name;
  int offset;
};

// The switches of <Mode>, in the order they are written, line by line.
constexpr SwitchName kModeLine1[] = {{u"Grid", kDmGrid},       {u"GridCross", kDmGridCross},
                                     {u"GridCoord", kDmGridCoord}, {u"WaLine", kDmWaLine},
                                     {u"Wai", kDmWai},         {u"BkPicture", kDmBkPicture},
                                     {u"ChukiAlign", kDmChukiAlign}};
constexpr SwitchName kModeLine2[] = {{u"BkColor", kDmBkColor},         {u"IndirectDraw", kDmIndirectDraw},
                                     {u"Union", kDmUnion},             {u"SemiCoordConv", kDmSemiCoordConv},
                                     {u"HideBpos", kDmHideBpos},       {u"InScreenText", kDmInScreenText},
                                     {u"QuickShape", kDmQuickShape},   {u"BackProject", kDmBackProject},
                                     {u"ScaleBar2", kDmScaleBar2}};
// WriteXml appends the GridSpace attribute to this line; it is not in the table because it holds
// doubles and not a byte.
constexpr SwitchName kModeLine3[] = {{u"GridAuto", kDmGridAuto}, {u"GridType", kDmGridType}};
constexpr SwitchName kModeLine4[] = {{u"DrawLayerMode", kDmDrawLayerMode}};
// This array and kModeLineSizes run in parallel: a new line needs an entry in both, at the same
// index. WriteXml closes the start tag at kModeLine4, so that one has to stay last.
constexpr const SwitchName* kModeLines[] = {kModeLine1, kModeLine2, kModeLine3, kModeLine4};
constexpr size_t kModeLineSizes[] = {std::size(kModeLine1), std::size(kModeLine2), std::size(kModeLine3),
                                     std::size(kModeLine4)};
constexpr const char16_t* kGridSpace = u"GridSpace";
// Three 8-byte doubles, x, y and z, at 48, 56 and 64.
constexpr int kGridSpaceAt = 48;

// The kind flags, line by line; `gap` puts a second space before the name.
struct KindFlag {
  const char16_t* name;
  int offset;
  bool gap;
};
// Offsets count from the start of an 84-byte flag block, so one table serves both Foreground and
// Background. Names must fill a row from the left, because the writer stops at the first null.
// Bytes without a name here, such as 6 or 9, are not carried by the XML.
constexpr KindFlag kKindFlags[][4] = {
    {{u"ArcLine", 0, false}, {u"ArcVertex", 1, false}, {u"ArcArrow", 2, false}, {u"ArcAttrib", 3, false}},
    {{u"TNode", 4, false}, {u"JNode", 5, false}, {u"NodeAttrib", 7, true}, {nullptr, 0, false}},
    {{u"PolFill", 12, false}, {u"PolAttrib", 15, false}, {nullptr, 0, false}, {nullptr, 0, false}},
    {{u"Pnt", 8, false}, {u"PntAttrib", 11, false}, {nullptr, 0, false}, {nullptr, 0, false}},
    {{u"Frame", 16, false}, {u"Image", 17, false}, {u"ScaleCtrl", 18, true}, {nullptr, 0, false}},
};

// The render-title and field-list elements by slot, in the order written.
struct SlotName {
  const char16_t* renderTitle;
  const char16_t* fieldList;
  int slot;
};
// The row order is the order of the elements in the XML; slot is the index into renderTitles and
// fields, so the two orders may differ.
constexpr SlotName kSlots[] = {{u"ArcRenderTitle", u"ArcField", kSlotArc},
                               {u"NodeRenderTitle", u"NodeField", kSlotNode},
                               {u"PolRenderTitle", u"PolField", kSlotPolygon},
                               {u"PntRenderTitle", u"PntField", kSlotPoint}};

// A null element name matches nothing, so callers can pass GetName() unchecked. Case is ignored.
bool Is(const char16_t* name, const char16_t* want) { return name != nullptr && XmlEqualsNoCase(name, want); }

std::u16string Esc(const std::u16string& text) { return QyXmlEscape(text, 1); }

// Widening character by character is enough, since the text holds only digits and perhaps a minus
// sign.
std::u16string Number(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// The value goes in as it is, without escaping, so it suits numbers; free text has to pass through
// Esc first.
std::u16string Attribute(const char16_t* name, const std::u16string& value) {
  return std::u16string(name) + u"=\"" + value + u"\"";
}

// The element children of an element, in document order.
template <class Visit>
void ForEachChild(const COXParserElement* element, Visit visit) {
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    // The type test must come before the static_cast, which checks nothing itself; text and other
    // node kinds are passed over.
    if (object != nullptr && object->GetType() == QyXmlNodeElement) visit(static_cast<const COXParserElement*>(object));
  }
}

// The low byte of an integer attribute; 0 when absent.
template <class T>
void ReadInt(const COXParserElement* element, const char16_t* name, T* field) {
  // An absent attribute leaves the field untouched, so defaults or earlier values survive. A
  // present one is cut to the field's own type: 300 read into a uint8_t becomes 44.
  if (const COXAttribute* a = element->FindAttributeNoCase(name)) *field = static_cast<T>(QyXmlAttrInt(a));
}

// Writes one empty element over several lines: the name first, then one line of attributes per
// table row. The tag stays open until the last row adds the closing mark.
void WriteKindFlags(OrvXmlWrite* writer, int level, const char16_t* name, const uint8_t* flags) {
  writer->WriteLine(level, u"<%s ", name);
  const size_t lines = std::size(kKindFlags);
  for (size_t line = 0; line < lines; ++line) {
    std::u16string text = u"   ";
    for (const KindFlag& flag : kKindFlags[line]) {
      if (flag.name == nullptr) break;
      text += flag.gap ? u"  " : u" ";
      text += Attribute(flag.name, Number(flags[flag.offset]));
    }
    if (line + 1 == lines) text += u" />";
    writer->WriteLineAt(level, text);
  }
}

// Each row is scanned in full and null names are skipped. Flags without an attribute, and bytes
// the table does not name, keep their values.
void ReadKindFlags(const COXParserElement* element, uint8_t* flags) {
  for (const auto& line : kKindFlags)
    for (const KindFlag& flag : line)
      if (flag.name != nullptr) ReadInt(element, flag.name, &flags[flag.offset]);
}

void WriteLayerDispMode(OrvXmlWrite* writer, int level, const LayerDispMode& r) {
  writer->WriteLine(level, u"<LayerDispMode>");
  const int inner = level + 1;
  // The escaped string is a temporary that lives until the end of the statement, so its c_str() is
  // valid during the call but must not be kept.
  writer->WriteLine(inner, u"<LayerTitle>%s</LayerTitle>", Esc(r.LayerTitle).c_str());
  writer->WriteLine(inner, u"<LayerStatus>%d</LayerStatus>", r.LayerStatus);
  for (const SlotName& s : kSlots)
    writer->WriteLine(inner, u"<%s>%s</%s>", s.renderTitle, Esc(r.renderTitles[s.slot]).c_str(), s.renderTitle);
  WriteLayerDisps(writer, inner, r.displays);
  writer->WriteLine(inner,
                    u"<Flags ImageDisp=\"%d\" ImageDispLevel=\"%d\" PolFillLevel=\"%d\" NoTextAlign=\"%d\" "
                    u"TextInScreen=\"%d\" />",
                    r.backgroundImage.Disp, r.backgroundImage.Level, r.PolFillLevel, r.NoTextAlign, r.TextInScreen);
  writer->WriteScaleDispControl(inner, r.scaleControl);
  // Each list element is written even when the slot has no fields, and the Field lines keep the
  // order of the vector.
  for (const SlotName& s : kSlots) {
    writer->WriteLine(inner, u"<%s>", s.fieldList);
    for (const LayerDispField& f : r.fields[s.slot])
      writer->WriteLine(inner + 1,
                        u"<Field Name=\"%s\" DispKeyF=\"%d\" DispKeyB=\"%d\" RenderKey=\"%d\" RenderSubKey=\"%d\" "
                        u"Type=\"%d\" Order=\"%d\" />",
                        Esc(f.Name).c_str(), f.DispKeyF, f.DispKeyB, f.RenderKey, f.RenderSubKey, f.Type, f.Order);
    writer->WriteLine(inner, u"</%s>", s.fieldList);
  }
  writer->WriteLine(level, u"</LayerDispMode>");
}

// Appends to the list it is given, so a second list element for the same slot would add to the
// first. Children other than Field are ignored.
void ReadFieldList(const COXParserElement* element, std::vector<LayerDispField>* fields) {
  ForEachChild(element, [&](const COXParserElement* child) {
    if (!Is(child->GetName(), u"Field")) return;
    LayerDispField field;
    if (const COXAttribute* a = child->FindAttributeNoCase(u"Name")) field.Name = QyXmlAttrText(a);
    ReadInt(child, u"DispKeyF", &field.DispKeyF);
    ReadInt(child, u"DispKeyB", &field.DispKeyB);
    ReadInt(child, u"RenderKey", &field.RenderKey);
    ReadInt(child, u"RenderSubKey", &field.RenderSubKey);
    ReadInt(child, u"Type", &field.Type);
    ReadInt(child, u"Order", &field.Order);
    fields->push_back(field);
  });
}

// Starts from a default record and overwrites what the children supply, in whatever order they
// come. Unknown children are ignored, so a partial element still gives a usable record.
LayerDispMode ReadLayerDispMode(const COXParserElement* element) {
  LayerDispMode r;
  ForEachChild(element, [&](const COXParserElement* child) {
    const char16_t* name = child->GetName();
    if (Is(name, u"LayerTitle")) r.LayerTitle = QyXmlElementText(child);
    else if (Is(name, u"LayerStatus")) r.LayerStatus = QyXmlElementInt(child);
    else if (Is(name, u"LayerDisp")) ReadLayerDisp(child, r.displays);
    else if (Is(name, u"ScaleDispControl")) ScaleDispControl::ReadXml(child, &r.scaleControl);
    else if (Is(name, u"Flags")) {
      ReadInt(child, u"ImageDisp", &r.backgroundImage.Disp);
      ReadInt(child, u"ImageDispLevel", &r.backgroundImage.Level);
      ReadInt(child, u"PolFillLevel", &r.PolFillLevel);
      ReadInt(child, u"NoTextAlign", &r.NoTextAlign);
      ReadInt(child, u"TextInScreen", &r.TextInScreen);
    } else {
      // No fixed name matched, so the name is compared with both names of every slot. The eight
      // names differ, so at most one of them takes the child.
      for (const SlotName& s : kSlots) {
        if (Is(name, s.renderTitle)) r.renderTitles[s.slot] = QyXmlElementText(child);
        if (Is(name, s.fieldList)) ReadFieldList(child, &r.fields[s.slot]);
      }
    }
  });
  return r;
}

}  // namespace

// Records are held as bytes, so each call decodes one anew and changes made to out do not reach
// the stored record. To alter a record it has to be appended again. The result of the read is
// passed on, and callers that need valid contents must test it.
int OrvDispMode::GetLayerDispMode(int index, LayerDispMode* out) const {
  if (out == nullptr || index < 0 || index >= GetLayerRecordCount()) return 0;
  const std::vector<uint8_t>& bytes = m_layerRecords[static_cast<size_t>(index)];
  QyMemFile memory;
  if (!bytes.empty()) memory.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  // The write above left the position at the end; without this the read would start behind the
  // data.
  memory.Seek(0, CFile::begin);
  return out->Read(&memory, bytes.size());
}

// The reverse of GetLayerDispMode: the record is written to a memory file and its bytes are kept.
// Both directions go through LayerDispMode's own Write and Read, so the stored form is defined in
// one place.
void OrvDispMode::AppendLayerDispMode(const LayerDispMode& record) {
  QyMemFile memory;
  record.Write(&memory);
  const uint64_t length = memory.GetLength();
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  memory.Seek(0, CFile::begin);
  if (!bytes.empty()) memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  m_layerRecords.push_back(std::move(bytes));
}

// Only a null writer gives 0. The options are ignored, and the object is not changed.
int OrvDispMode::WriteXml(OrvXmlWrite* writer, int level, int) {
  if (writer == nullptr) return 0;
  const uint8_t* b = m_switches.bytes;
  writer->WriteLine(level, u"<OrvDispMode>");
  const int inner = level + 1;
  writer->WriteLine(inner, u"<Title>%s</Title>", Esc(GetTitle()).c_str());
  writer->WriteLine(inner, u"<Mode ");
  for (size_t line = 0; line < std::size(kModeLines); ++line) {
    std::u16string text = u"   ";
    for (size_t i = 0; i < kModeLineSizes[line]; ++i)
      text += u" " + Attribute(kModeLines[line][i].name, Number(b[kModeLines[line][i].offset]));
    // Compares addresses, not contents, to recognise the third line. Only x and y are written; the
    // z of the spacing is left out. A spacing of 10 by 20 has the form "10,20".
    if (kModeLines[line] == kModeLine3) {
      const double x = orv_le::GetF64(b + kGridSpaceAt), y = orv_le::GetF64(b + kGridSpaceAt + 8);
      text += u" " + Attribute(kGridSpace, QyFormatDoubleCompact(x) + u"," + QyFormatDoubleCompact(y));
    }
    // The tag is ended but not closed, because Foreground and Background follow as children of
    // Mode.
    if (kModeLines[line] == kModeLine4) text += u">";
    writer->WriteLineAt(inner, text);
  }
  WriteKindFlags(writer, inner + 1, u"Foreground", b + kDmForeground);
  WriteKindFlags(writer, inner + 1, u"Background", b + kDmBackground);
  writer->WriteLine(inner, u"</Mode>");
  // Without records the whole element is left out, while DrawOrder below is written even when it
  // is empty.
  if (!m_layerRecords.empty()) {
    writer->WriteLine(inner, u"<LayerDispModes>");
    for (int i = 0; i < GetLayerRecordCount(); ++i) {
      LayerDispMode record;
      // The result is not tested, so a record that does not read still produces an element and the
      // number of elements equals the number of records.
      GetLayerDispMode(i, &record);
      WriteLayerDispMode(writer, inner + 1, record);
    }
    writer->WriteLine(inner, u"</LayerDispModes>");
  }
  writer->WriteLine(inner, u"<DrawOrder>");
  // Any nonzero skip value is written as 1, and the spare byte is not written.
  for (const DrawStep& step : m_drawOrder)
    writer->WriteLine(inner + 1, u"<DOE ID=\"%d\" Skip=\"%d\"/>", step.code, step.skip != 0 ? 1 : 0);
  writer->WriteLine(inner, u"</DrawOrder>");
  writer->WriteLine(level, u"</OrvDispMode>\r\n");
  return 1;
}

// Called once per completed element, so it works as a dispatcher on the element name, and each
// branch changes only its own part of the object. An inner element completes before the one around
// it, which is why the OrvDispMode branch can act as the end of the read.
int OrvDispMode::ReadXml(COXParserElement* element, OrvBaseParser* parser) {
  if (element == nullptr) return 0;
  const char16_t* name = element->GetName();
  uint8_t* b = m_switches.bytes;
  if (Is(name, u"[Root]")) {
    // Hands each direct child back to this method. The const_cast is needed because ForEachChild
    // passes const elements while this method takes a non-const one.
    ForEachChild(element, [&](const COXParserElement* child) { ReadXml(const_cast<COXParserElement*>(child), parser); });
    return 1;
  }
  if (Is(name, u"OrvDispMode")) {
    // Clears the modified flag that setting the title or other parts may have raised during the
    // read.
    OnXmlReadEnd(parser);
    return 1;
  }
  if (Is(name, u"Title")) {
    OrvBase::SetTitle(QyXmlElementText(element).c_str());
    return 1;
  }
  if (Is(name, u"Mode")) {
    // Mode takes only its own attributes here; its two children arrive as elements of their own in
    // the branch below.
    for (size_t line = 0; line < std::size(kModeLines); ++line)
      for (size_t i = 0; i < kModeLineSizes[line]; ++i) ReadInt(element, kModeLines[line][i].name, &b[kModeLines[line][i].offset]);
    if (const COXAttribute* a = element->FindAttributeNoCase(kGridSpace)) {
      // A value of fewer than two numbers keeps the spacing it had.
      double x = 0, y = 0, z = 0;
      // All three numbers are stored together, and only after the value has parsed. Since z starts
      // at 0 and not at the stored value, a successful read always replaces the old z.
      if (QyXmlAttrDPoint3(a, x, y, z)) {
        orv_le::PutF64(b + kGridSpaceAt, x);
        orv_le::PutF64(b + kGridSpaceAt + 8, y);
        orv_le::PutF64(b + kGridSpaceAt + 16, z);
      }
    }
    return 1;
  }
  if (Is(name, u"Foreground") || Is(name, u"Background")) {
    // The name is compared again to pick the block: offset 96 for the current layer, 180 for the
    // other layers.
    ReadKindFlags(element, b + (Is(name, u"Foreground") ? kDmForeground : kDmBackground));
    return 1;
  }
  if (Is(name, u"LayerDispMode")) {
    // Records are added in the order their elements complete, which becomes their index order.
    AppendLayerDispMode(ReadLayerDispMode(element));
    return 1;
  }
  if (Is(name, u"DrawOrder")) {
    // The element replaces the draw order as a whole, so an empty DrawOrder leaves no steps, while
    // a missing one leaves the old order in place.
    m_drawOrder.clear();
    ForEachChild(element, [&](const COXParserElement* child) {
      if (!Is(child->GetName(), u"DOE")) return;
      int id = 0, skip = 0;
      ReadInt(child, u"ID", &id);
      ReadInt(child, u"Skip", &skip);
      DrawStep step;
      // The id is read as an int and then cut to 16 bits, so 65537 would be stored as 1.
      step.code = static_cast<uint16_t>(id);
      step.skip = static_cast<uint8_t>(skip);
      m_drawOrder.push_back(step);
    });
    return 1;
  }
  // Tells the parser that the element was not consumed. This includes the LayerDispModes
  // container, whose records are taken one by one above.
  return 0;
}

// Calls the base directly, so that finishing a load is not reported to the change hook as an edit.
void OrvDispMode::OnXmlReadEnd(OrvBaseParser*) { OrvBase::SetModified(0); }
