// The XML form of a symbology table, <RenderParams>: its title, the five
// record lists through the record elements, the coordinate block of a
// picture's table and the palette window settings; saving by extension
// (".orpex" the XML form, ".htm"/".html" nothing, else the binary form) and
// cloning through the binary form. The palette window's attributes map to
// the record's members through one table per element, so that the writer and
// the reader cannot drift apart.
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_base_parser.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_split_path.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "net/xml_node.h"
#include "net/xml_text_compare.h"
#include "render/symbology/palette_window.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_record_copy.h"
#include "render/symbology/symbol_xml.h"

namespace {

bool Is(const char16_t* name, const char16_t* want) { return name != nullptr && XmlEqualsNoCase(name, want); }

std::u16string Number(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// An integer member of the palette window record and its attribute name.
struct PaletteAttr {
  const char16_t* name;
  int32_t PaletteWindow::*member;
};
struct PaletteByteAttr {
  const char16_t* name;
  uint8_t PaletteWindow::*member;
};

// <Mode>: the five list display modes on the first line, then the lines
// that follow it.
constexpr PaletteAttr kModeLists[] = {{u"ArcPen", &PaletteWindow::ShowArcPen},
                                      {u"PolBrush", &PaletteWindow::ShowPolBrush},
                                      {u"PntPat", &PaletteWindow::ShowPntPat},
                                      {u"ArcArrow", &PaletteWindow::ShowArcArrow},
                                      {u"TextBox", &PaletteWindow::ShowTextBox}};
constexpr PaletteAttr kModeCaption[] = {{u"Caption", &PaletteWindow::ShowCaption},
                                        {u"Range", &PaletteWindow::ShowRange}};
constexpr PaletteAttr kModeGrid[] = {{u"Dan", &PaletteWindow::Dan}, {u"Retsu", &PaletteWindow::Retsu}};
constexpr PaletteAttr kModeStretch[] = {{u"StretchText", &PaletteWindow::StretchText}};
constexpr PaletteByteAttr kModeHideNull[] = {{u"HideNullPen", &PaletteWindow::HideNullPen},
                                             {u"HideNullBrush", &PaletteWindow::HideNullBrush},
                                             {u"HideNullPat", &PaletteWindow::HideNullPat}};
constexpr PaletteByteAttr kModeHideDef[] = {{u"HideDefPen", &PaletteWindow::HideDefPen},
                                            {u"HideDefBrush", &PaletteWindow::HideDefBrush},
                                            {u"HideDefPat", &PaletteWindow::HideDefPat}};
// <Frame>: three integers and two widths.
constexpr PaletteAttr kFrameFlags[] = {{u"Title", &PaletteWindow::FrameTitle},
                                       {u"Frame", &PaletteWindow::Frame},
                                       {u"PolFrame", &PaletteWindow::PolFrame}};
struct PaletteWidthAttr {
  const char16_t* name;
  double PaletteWindow::*member;
};
constexpr PaletteWidthAttr kFrameWidths[] = {{u"FrameWidth", &PaletteWindow::FrameWidth},
                                             {u"PolFrameWidth", &PaletteWindow::PolFrameWidth}};
// <Window>.
constexpr PaletteAttr kWindow[] = {{u"NoFrame", &PaletteWindow::NoFrame},  {u"X", &PaletteWindow::WindowX},
                                   {u"Y", &PaletteWindow::WindowY},        {u"Width", &PaletteWindow::WindowWidth},
                                   {u"Height", &PaletteWindow::WindowHeight}, {u"Zoom", &PaletteWindow::WindowZoom}};

// The kind words of the palette ID list, in the order the reader tries them.
struct KindWord {
  const char16_t* word;
  PaletteId bit;
};
constexpr KindWord kKindWords[] = {{u"Pen", kPaletteArcPen},
                                   {u"Brush", kPalettePolBrush},
                                   {u"PntPat", kPalettePntPat},
                                   {u"ArcArrow", kPaletteArcArrow},
                                   {u"TextBox", kPaletteTextBox}};

template <class Attr>
std::u16string AttrText(const PaletteWindow& window, const Attr& attr) {
  return std::u16string(attr.name) + u"=\"" + Number(window.*(attr.member)) + u"\"";
}

template <class Attr, size_t N>
std::u16string AttrLine(const PaletteWindow& window, const Attr (&attrs)[N]) {
  std::u16string line;
  for (const Attr& attr : attrs) {
    if (!line.empty()) line += u" ";
    line += AttrText(window, attr);
  }
  return line;
}

// Sets the members of every attribute of the element that one of the tables
// names (names compared ignoring case); byte members keep the low 8 bits.
template <class Attr, size_t N>
void ReadAttrs(const COXParserElement* element, PaletteWindow* window, const Attr (&attrs)[N]) {
  for (const Attr& attr : attrs)
    if (const COXAttribute* a = element->FindAttributeNoCase(attr.name))
      window->*(attr.member) = static_cast<std::remove_reference_t<decltype(window->*(attr.member))>>(QyXmlAttrInt(a));
}

std::u16string PaletteIdText(PaletteId id) {
  for (const KindWord& kind : kKindWords)
    if (GetPaletteIdKindBits(id) == kind.bit) return std::u16string(kind.word) + u"(" + Number(GetPaletteIdIndex(id)) + u")";
  return {};
}

// The identifier a string of the ID list names, or 0 when it names none:
// the kind word at its start (exact), then the first decimal number after it
// between any of " ()[]".
bool ParsePaletteId(const std::u16string& text, PaletteId* id) {
  for (const KindWord& kind : kKindWords) {
    const size_t length = std::char_traits<char16_t>::length(kind.word);
    if (text.compare(0, length, kind.word) != 0) continue;
    size_t at = length;
    const std::u16string separators = u" ()[]";
    while (at < text.size() && separators.find(text[at]) != std::u16string::npos) ++at;
    size_t end = at;
    while (end < text.size() && separators.find(text[end]) == std::u16string::npos) ++end;
    const std::u16string piece = text.substr(at, end - at);
    std::string digits(piece.begin(), piece.end());
    char* stop = nullptr;
    const long n = std::strtol(digits.c_str(), &stop, 10);
    *id = MakePaletteId(static_cast<int>(n), kind.bit);
    return true;
  }
  return false;
}

template <class Visit>
void ForEachChild(const COXParserElement* element, Visit visit) {
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    if (object != nullptr && object->GetType() == QyXmlNodeElement) visit(static_cast<const COXParserElement*>(object));
  }
}

// One list of records: "<Name>", each record, "</Name>"; nothing when empty.
template <class Entry, class Write>
void WriteList(OrvXmlWrite* writer, int level, const char16_t* name, const std::vector<Entry>& list, Write write) {
  if (list.empty()) return;
  writer->WriteLine(level, u"<%s>", name);
  for (const Entry& entry : list) write(entry.Rec);
  writer->WriteLine(level, u"</%s>", name);
}

// Reads one record of a list into a zeroed temporary, appends a copy of it
// (the list re-sorted) and releases the temporary's blocks. Answers 1.
template <class Record, class Read, class Free>
int AppendReadRecord(RenderParams* table, OrvBaseParser* parser, const COXParserElement* element, Read read,
                     void (RenderParams::*append)(const Record*, int, int), Free release) {
  Record record{};
  read(parser, element, &record);
  (table->*append)(&record, 1, 1);
  release(&record);
  return 1;
}

}  // namespace

int RenderParams::WriteXml(OrvXmlWrite* writer, int level, int) {
  if (writer == nullptr) return 0;
  const int L = level;
  const int sysPal = writer->GetOption(u"SysPal") ? 1 : 0;
  writer->WriteLine(L, u"<RenderParams>");
  if (!sysPal) writer->WriteLine(L + 1, u"<Title>%s</Title>", QyXmlEscape(GetTitle(), 1).c_str());
  WriteList(writer, L + 1, u"ArcPens", m_arcPens, [&](const ArcPen& r) { WriteArcPen(writer, L + 2, r, sysPal); });
  WriteList(writer, L + 1, u"PolBrushes", m_polBrushes,
            [&](const PolBrush& r) { WritePolBrush(writer, L + 2, r, sysPal); });
  WriteList(writer, L + 1, u"PntPats", m_pntPats, [&](const PntPat& r) { WritePntPat(writer, L + 2, r, sysPal); });
  if (!sysPal) {
    WriteList(writer, L + 1, u"ArcArrows", m_arcArrows, [&](const PntPat& r) { WritePntPat(writer, L + 2, r, 0); });
    WriteList(writer, L + 1, u"TexBoxes", m_textBoxes, [&](const PntPat& r) { WritePntPat(writer, L + 2, r, 0); });
    if (writer->GetOption(u"Picture")) CoordInfo::WriteXml(writer, L + 1);
    writer->WriteLine(L + 1, u"<PaletteWindow>");
    if (!writer->GetOption(u"NoData")) {
      const PaletteWindow& w = m_paletteWindow;
      const int inner = L + 2;
      if (!m_paletteIds.IsEmpty()) {
        std::vector<std::u16string> ids;
        for (ptrdiff_t i = 0; i < m_paletteIds.GetSize(); ++i) {
          std::u16string text = PaletteIdText(m_paletteIds.GetAt(i));
          if (!text.empty()) ids.push_back(std::move(text));
        }
        writer->WriteLine(inner, u"<IDList>");
        writer->WriteStringList(inner, ids);
        writer->WriteLine(inner, u"</IDList>");
      }
      if (!m_columnWidths.IsEmpty()) {
        std::vector<int> widths;
        for (ptrdiff_t i = 0; i < m_columnWidths.GetSize(); ++i) widths.push_back(m_columnWidths.GetAt(i));
        writer->WriteLine(inner, u"<ColumnWidth>");
        writer->WriteIntList(inner, widths.data(), static_cast<int>(widths.size()));
        writer->WriteLine(inner, u"</ColumnWidth>");
      }
      const std::u16string more = u"      ";
      writer->WriteLineAt(inner, u"<Mode " + AttrLine(w, kModeLists));
      writer->WriteLineAt(inner, more + AttrLine(w, kModeCaption));
      writer->WriteLineAt(inner, more + AttrLine(w, kModeGrid));
      writer->WriteLineAt(inner, more + AttrLine(w, kModeStretch));
      writer->WriteLineAt(inner, more + AttrLine(w, kModeHideNull));
      writer->WriteLineAt(inner, more + AttrLine(w, kModeHideDef) + u" />");
      writer->WriteFont(inner, w.Font, w.FontColor);
      std::u16string frame = u"<Frame " + AttrLine(w, kFrameFlags);
      for (const PaletteWidthAttr& a : kFrameWidths)
        frame += std::u16string(u" ") + a.name + u"=\"" + QyFormatDoubleCompact(w.*(a.member)) + u"\"";
      writer->WriteLineAt(inner, frame + u" />");
      writer->WriteLineAt(inner, u"<Window " + AttrLine(w, kWindow) + u" />");
    }
    writer->WriteLine(L + 1, u"</PaletteWindow>");
  }
  writer->WriteLine(L, u"</RenderParams>");
  return 1;
}

int RenderParams::ReadXml(COXParserElement* element, OrvBaseParser* parser) {
  if (element == nullptr || parser == nullptr) return 0;
  const char16_t* name = element->GetName();
  if (name == nullptr || *name == 0) return 0;
  if (Is(name, u"RenderParams")) {
    OnXmlReadEnd(parser);
    return 1;
  }
  if (Is(name, u"Title") && parser->IsInside(u"RenderParams", 1)) {
    OrvBase::SetTitle(QyXmlElementText(element).c_str());
    return 1;
  }
  if (Is(name, u"ArcPen")) {
    if (!parser->IsInside(u"ArcPens", 1)) return 0;
    return AppendReadRecord(this, parser, element, ReadArcPen, &RenderParams::AppendArcPens, FreeArcPenData);
  }
  if (Is(name, u"PolBrush")) {
    if (!parser->IsInside(u"PolBrushes", 1)) return 0;
    return AppendReadRecord(this, parser, element, ReadPolBrush, &RenderParams::AppendPolBrushes, FreePolBrushData);
  }
  if (Is(name, u"PntPat")) {
    void (RenderParams::*append)(const PntPat*, int, int) = nullptr;
    if (parser->IsInside(u"PntPats", 1)) append = &RenderParams::AppendPntPats;
    else if (parser->IsInside(u"ArcArrows", 1)) append = &RenderParams::AppendArcArrows;
    else if (parser->IsInside(u"TextBoxes", 1) || parser->IsInside(u"TexBoxes", 1)) append = &RenderParams::AppendTextBoxes;
    if (append == nullptr) return 0;
    return AppendReadRecord(this, parser, element, ReadPntPat, append, FreePntPatData);
  }
  if (Is(name, u"PaletteWindow")) {
    PaletteWindow& w = m_paletteWindow;
    ForEachChild(element, [&](const COXParserElement* child) {
      const char16_t* childName = child->GetName();
      if (Is(childName, u"IDList")) {
        m_paletteIds.RemoveAll();
        std::vector<std::u16string> strings;
        QyXmlTextStringList(child, strings);
        for (const std::u16string& text : strings) {
          PaletteId id = 0;
          if (ParsePaletteId(text, &id)) m_paletteIds.Add(id);
        }
      } else if (Is(childName, u"ColumnWidth")) {
        QyArray<int> widths;
        QyXmlTextIntList(child, widths);
        for (ptrdiff_t i = 0; i < widths.GetSize(); ++i) m_columnWidths.Add(widths.GetAt(i));
      } else if (Is(childName, u"Mode")) {
        ReadAttrs(child, &w, kModeLists);
        ReadAttrs(child, &w, kModeCaption);
        ReadAttrs(child, &w, kModeGrid);
        ReadAttrs(child, &w, kModeStretch);
        ReadAttrs(child, &w, kModeHideNull);
        ReadAttrs(child, &w, kModeHideDef);
      } else if (Is(childName, u"Font")) {
        QyXmlReadFont(child, w.Font.get(), &w.FontColor);
      } else if (Is(childName, u"Frame")) {
        // Read back as well, so that a table keeps its frame through the
        // XML form.
        ReadAttrs(child, &w, kFrameFlags);
        for (const PaletteWidthAttr& a : kFrameWidths)
          if (const COXAttribute* attr = child->FindAttributeNoCase(a.name)) w.*(a.member) = QyXmlAttrDouble(attr);
      } else if (Is(childName, u"Window")) {
        ReadAttrs(child, &w, kWindow);
      }
    });
    return 1;
  }
  return 0;
}

void RenderParams::OnXmlChildElement(COXParserElement*, OrvBaseParser*) {}
void RenderParams::OnXmlChildBegin(COXParserElement*, OrvBaseParser*) {}

int RenderParams::SaveFile(const std::u16string& path, int* error, QyProgress* progress) {
  const std::u16string extension = QySplitPath(path).Ext();
  if (Is(extension.c_str(), u".htm") || Is(extension.c_str(), u".html")) return SaveHtml(path);
  if (Is(extension.c_str(), u".orpex")) return SaveXmlFile(path, error, 0, 0);
  return OrvBase::SaveFile(path, error, progress);
}

RenderParams* RenderParams::Clone() {
  auto clone = std::make_unique<RenderParams>();
  const int modified = IsModified();
  const uint64_t changeCount = m_changeCount;
  const int64_t timeStamp = m_timeStamp;
  QyMemFile memory;
  int code = 0;
  SaveBinary(&memory, &code, nullptr);
  memory.Seek(0, CFile::begin);
  const int loaded = clone->LoadBinary(&memory, &code, nullptr);
  // The save cleared the flag: it is put back, and with it the stamps it
  // would renew, so that a copy leaves its source as it was.
  SetModified(modified);
  m_changeCount = changeCount & 0xFFFFFFFFu;
  m_timeStamp = timeStamp;
  // A copy that did not load whole is no copy.
  if (!loaded) return nullptr;
  clone->SetUntitled(1);
  return clone.release();
}
