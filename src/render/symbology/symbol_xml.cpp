/*
 * Turns pen, brush and point-pattern records into XML elements and reads them back. Writers and
 * readers share the name tables below, so a written name maps back to its code. A vector symbol is
 * one flat byte block whose parts hold a compact style: WriteVSymbol expands a part into a
 * temporary record for WriteArcPen or WritePolBrush, which may lead back to WriteVSymbol one depth
 * further. ReadVSymbol goes the other way and packs what ReadArcPen and ReadPolBrush fill.
 * Attached blocks belong to the record that was read, so a record must be freed before it is read
 * into again.
 */
#include "render/symbology/symbol_xml.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/orv_base_parser.h"
#include "core/orv_le.h"
#include "core/orv_scale_disp_control.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_number_format.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "net/xml_node.h"
#include "net/xml_text_compare.h"
#include "platform/plat_wformat.h"
#include "render/symbology/symbol_blocks.h"
#include "render/symbology/symbol_items.h"
#include "render/symbology/symbol_record_copy.h"

using namespace orv_le;

namespace {

// The position is the value of style bits 0-3; 0 to 5 and 7 agree with the Win32 PS_ pen styles. A
// name put in the middle would shift the codes of those after it.
constexpr const char16_t* kPenStyles[] = {u"SOLID", u"DASH", u"DOT", u"DASHDOT",
                                          u"DASHDOTDOT", u"NULL", u"AURORA", u"USERSTYLE"};
// Positions are the cap codes of style bits 8-11: SQUARE at 1 gives 0x100, FLAT at 2 gives 0x200.
// ROUND is 0 and needs no bit, which is why the readers act only on codes above 0. The joins work
// the same way in bits 12-15.
constexpr const char16_t* kCaps[] = {u"ROUND", u"SQUARE", u"FLAT"};
constexpr const char16_t* kJoins[] = {u"ROUND", u"BEVEL", u"MITER"};
// Positions 0 to 7 carry the same codes as the same names in kBrushPatterns.
constexpr const char16_t* kPenPatterns[] = {u"SOLID",     u"BITMAP",    u"BDIAGONAL",  u"CROSS",
                                            u"DIAGCROSS", u"FDIAGONAL", u"HORIZONTAL", u"VERTICAL"};

struct NamedCode {
  const char16_t* name;
  int code;
};
// Codes stand beside the names because they jump from 9 to 63. The extended hatches 10 to 62 have
// no name and travel as a number in ExHatch.
constexpr NamedCode kBrushPatterns[] = {{u"SOLID", 0},     {u"BITMAP", 1},     {u"BDIAGONAL", 2}, {u"CROSS", 3},
                                        {u"DIAGCROSS", 4}, {u"FDIAGONAL", 5},  {u"HORIZONTAL", 6},
                                        {u"VERTICAL", 7},  {u"HOLLOW", 8},     {u"SYMBOL", 9},   {u"AURORA", 63}};
// Codes 6 to 9 have no name; a brush with such a mode is written without a Mode attribute.
constexpr NamedCode kBrushModes[] = {
    {u"NONE", 0},              {u"TRANSPARENT", 1},        {u"PATHGRADIENT", 2},
    {u"PATHGRADIENT_EC", 3},   {u"PATHGRADIENT_SURF", 4},  {u"PATHGRADIENT_SURF_EC", 5},
    {u"LINEARGRADIENT_0", 10}, {u"LINEARGRADIENT_45", 11}, {u"LINEARGRADIENT_90", 12},
    {u"LINEARGRADIENT_135", 13}, {u"LINEARGRADIENT_180", 14}, {u"LINEARGRADIENT_225", 15},
    {u"LINEARGRADIENT_270", 16}, {u"LINEARGRADIENT_315", 17}};

// The code of a name in a list of names (index order), or -1.
template <size_t N>
int IndexOf(const char16_t* const (&names)[N], const char16_t* name) {
  for (size_t i = 0; i < N; ++i) {
    if (XmlEqualsNoCase(names[i], name)) return static_cast<int>(i);
  }
  // Callers take -1 as "unknown name" and leave the field as it was, so an unfamiliar word in the
  // XML does not fail the read.
  return -1;
}
template <size_t N>
int CodeOf(const NamedCode (&codes)[N], const char16_t* name) {
  for (const NamedCode& c : codes) {
    if (XmlEqualsNoCase(c.name, name)) return c.code;
  }
  return -1;
}
template <size_t N>
const char16_t* NameOf(const NamedCode (&codes)[N], int code) {
  for (const NamedCode& c : codes) {
    if (c.code == code) return c.name;
  }
  // Null lets the writer leave the attribute out instead of writing a code without a name.
  return nullptr;
}

bool Is(const char16_t* name, const char16_t* want) { return XmlEqualsNoCase(name, want); }

std::u16string Escaped(const char16_t* caption) { return QyXmlEscape(caption, 1); }
std::u16string Compact(double value) { return QyFormatDoubleCompact(value); }

// Packs the colour with red in the lowest byte, as a Win32 COLORREF does: 255, 128, 0 becomes
// 0x000080FF. A component the parser does not fill stays 0, and one above 255 keeps only its low 8
// bits, so 256 becomes 0.
uint32_t ReadColor(const COXAttribute* attr) {
  int r = 0, g = 0, b = 0;
  QyXmlAttrInt3(attr, r, g, b);
  return static_cast<uint32_t>(r & 0xFF) | static_cast<uint32_t>(g & 0xFF) << 8 |
         static_cast<uint32_t>(b & 0xFF) << 16;
}

// Calls f(child) for each element child in document order.
template <class F>
void ForEachChild(const COXParserElement* element, F f) {
  for (int i = 0; i < element->NumObjects(); ++i) {
    // Other node types, such as text between the elements, are passed over, which also makes the
    // cast below valid.
    const COXParserObject* object = element->GetObject(i);
    if (object->GetType() == QyXmlNodeElement) f(static_cast<const COXParserElement*>(object));
  }
}

// Caption, Range0 and Range1, shared by the three records.
bool ReadCommonAttribute(const COXAttribute* attr, char16_t* caption, int32_t* range0, int32_t* range1) {
  const char16_t* name = attr->GetName();
  if (Is(name, u"Caption")) {
    SetRecordCaption(caption, QyXmlAttrText(attr).c_str());
  } else if (Is(name, u"Range0")) {
    *range0 = QyXmlAttrInt(attr);
  } else if (Is(name, u"Range1")) {
    *range1 = QyXmlAttrInt(attr);
  } else {
    // False tells the caller that the attribute is still unclaimed and must be matched against the
    // record's own names.
    return false;
  }
  return true;
}

// A bitmap or vector symbol of a brush or point pattern; a later one takes
// the place of an earlier one.
void ReadAttachedData(OrvBaseParser* parser, const COXParserElement* child, uint8_t** data, uint32_t* size) {
  if (Is(child->GetName(), u"BitmapFile")) {
    PackedDib* dib = parser ? parser->ReadBitmapFile(child) : nullptr;
    // The earlier block is freed only once the new one is there; when reading fails, the record
    // keeps what it had, with its matching size.
    if (dib) {
      SymbolBlockFree(*data);
      *data = reinterpret_cast<uint8_t*>(dib);
      *size = static_cast<uint32_t>(GetDibBlockSize(*data));
    }
  } else if (Is(child->GetName(), u"VSymbol")) {
    uint32_t length = 0;
    uint8_t* symbol = ReadVSymbol(parser, child, &length);
    if (symbol) {
      SymbolBlockFree(*data);
      *data = symbol;
      *size = length;
    }
  }
}

// The leading space lets the result be appended straight after another attribute. A code of 3 or
// more has no name and gives an empty text, so the table is never read past its end.
std::u16string CapText(unsigned cap) { return cap < 3 ? plat::Format(u" EndCap=\"%s\"", kCaps[cap]) : u""; }
std::u16string JoinText(unsigned join) { return join < 3 ? plat::Format(u" Join=\"%s\"", kJoins[join]) : u""; }

}  // namespace

// Builds the attributes from the bit fields of the style. Style 0x12101 with pattern 0 gives kind
// 1, cap 1 and join 2, hence Style="DASH" Geometric="1" EndCap="SQUARE" Join="MITER"
// Pattern="SOLID". Without bit 0x10000 only the Style attribute is written; kinds 8 to 15 have no
// name and leave even that out.
std::u16string OrvPenStyleText(uint32_t style, int32_t pattern) {
  std::u16string text;
  const unsigned kind = style & 0xF;
  if (kind < 8) text = plat::Format(u"Style=\"%s\"", kPenStyles[kind]);
  if (style & 0x10000) {
    text += u" Geometric=\"1\"";
    text += CapText((style >> 8) & 0xF);
    text += JoinText((style >> 12) & 0xF);
    if (pattern >= 0 && pattern < 8) text += plat::Format(u" Pattern=\"%s\"", kPenPatterns[pattern]);
  }
  return text;
}

// Chooses one of two spellings for the pattern: 12 becomes ExHatch="12", while 7 becomes
// Pattern="VERTICAL". ReadPolBrush puts both back into the same Pattern byte. A value with neither
// form, such as 64, is left out.
std::u16string OrvBrushPatternText(int pattern, int mode) {
  std::u16string text;
  if (pattern >= 10 && pattern <= 62) {
    text = plat::Format(u" ExHatch=\"%d\"", pattern);
  } else if (const char16_t* name = NameOf(kBrushPatterns, pattern)) {
    text = plat::Format(u"Pattern=\"%s\"", name);
  }
  if (const char16_t* name = NameOf(kBrushModes, mode)) text += plat::Format(u" Mode=\"%s\"", name);
  return text;
}

// The start tag is spread over several lines and is closed by the ">" after GdiplusFlag, so a new
// attribute has to go before that. Depth is 0 for a record of its own and higher for one inside a
// vector symbol. Width and dashes keep two decimals, so a width of 0.254 comes back as 0.25.
void WriteArcPen(OrvXmlWrite* w, int level, const ArcPen& pen, int depth) {
  const int noData = w->GetOption(u"NoData");
  w->WriteLine(level, u"<ArcPen Caption=\"%s\" Range0=\"%d\" Range1=\"%d\"", Escaped(pen.Caption).c_str(), pen.Range0,
               pen.Range1);
  w->WriteLine(level, u"  %s Color=\"%s\" Width=\"%.2f\"", OrvPenStyleText(pen.Style, pen.Pattern).c_str(),
               QyColorToText(pen.Color).c_str(), static_cast<double>(pen.Width));
  w->WriteLine(level, u"  Color2=\"%s\" Alpha2=\"%d\" Gamma=\"%d\" AuroraFlag=\"%d\"", QyColorToText(pen.Color2).c_str(),
               pen.Alpha2, pen.Gamma, pen.AuroraFlag);
  w->WriteLine(level, u"  Alpha=\"%d\" Line2D=\"%d\" GdiplusFlag=\"%d\">", pen.Alpha, pen.Line2D, pen.GdiplusFlag);
  if (pen.DashCount != 0) {
    std::u16string dashes;
    // DashCount is a byte and may exceed the array; the clamp keeps the loop within the 12 entries
    // of DashStyle.
    const int count = std::min<int>(pen.DashCount, kDashStyleCount);
    for (int i = 0; i < count; ++i) {
      // The separator follows each value but the last: two dashes of 3 and 1 give "3.00, 1.00".
      dashes += plat::Format(i + 1 < count ? u"%.2f, " : u"%.2f", static_cast<double>(pen.DashStyle[i]));
    }
    w->WriteLine(level + 1, u"<DashStyle>%s</DashStyle>", dashes.c_str());
  }
  if (pen.PatternDib && !noData) {
    const std::u16string path = w->WritePatternBitmap(reinterpret_cast<const PackedDib*>(pen.PatternDib), u"ArcPenPat");
    w->WriteLine(level + 1, u"<BitmapFile>%s</BitmapFile>", QyXmlEscape(path, 1).c_str());
  }
  if (IsVectorLinePen(&pen)) {
    std::u16string text;
    // VpatFlags holds the cap in bits 0-3, the join in bits 4-7 and the fit in bits 8-11. For
    // 0x10000112 that is cap 2 (FLAT), join 1 (BEVEL) and fit SEGMENT. Any other fit value is
    // written as no Fit attribute.
    const uint32_t flags = pen.VpatFlags;
    if ((flags & 0xF00) == 0x100) text = u"Fit=\"SEGMENT\"";
    else if ((flags & 0xF00) == 0x200) text = u"Fit=\"POLYLINE\"";
    text += CapText(flags & 0xF);
    text += JoinText((flags & 0xF0) >> 4);
    w->WriteLine(level + 1, u"<VpatPen Factor=\"%s\" FixSize=\"%d\" WidthCtrl=\"%d\" %s>",
                 Compact(pen.Factor).c_str(), pen.FixSize, pen.WidthCtrl, text.c_str());
    WriteVSymbol(w, level + 2, pen.VSymbol, pen.VSymbolSize, depth + 1);
    w->WriteLine(level + 1, u"</VpatPen>");
  }
  // A scale range belongs to the outermost record; the pens and brushes inside a vector symbol go
  // without one.
  if (depth <= 0) w->WriteScaleDispControl(level + 1, pen.ScaleDispControl);
  w->WriteLine(level, u"</ArcPen>");
}

void WritePolBrush(OrvXmlWrite* w, int level, const PolBrush& brush, int depth) {
  // A symbol brush can hold polygons whose brushes hold symbols again. Stopping past depth 3 ends
  // that recursion; the segment around it then holds its points but no PolBrush element.
  if (depth > 3) return;
  const int noData = w->GetOption(u"NoData");
  w->WriteLine(level, u"<PolBrush Caption=\"%s\" Range0=\"%d\" Range1=\"%d\"", Escaped(brush.Caption).c_str(),
               brush.Range0, brush.Range1);
  w->WriteLine(level, u"  %s Color=\"%s\" ColorTP=\"%s\"", OrvBrushPatternText(brush.Pattern, brush.Mode).c_str(),
               QyColorToText(brush.Color).c_str(), QyColorToText(brush.ColorTP).c_str());
  w->WriteLine(level,
               u"  Alpha=\"%d\" Alpha2=\"%d\" Gamma=\"%d\" ExBrush=\"%d\" GdiplusFlag=\"%d\" AuroraFlag=\"%d\" "
               u"AuroraWidth=\"%.2f\"",
               brush.Alpha, brush.Alpha2, brush.Gamma, brush.ExBrush, brush.GdiplusFlag, brush.AuroraFlag,
               static_cast<double>(brush.AuroraWidth));
  // The start tag is still open here, and each branch below must close it exactly once. The symbol
  // branch adds Factor and SizeFix first, so those two appear only together with a written symbol.
  const int kind = GetBrushKind(&brush);
  if (noData) {
    w->WriteLine(level, u">");
  } else if (brush.Pattern == 1 && kind == 1) {
    w->WriteLine(level, u">");
    const std::u16string path =
        w->WritePatternBitmap(reinterpret_cast<const PackedDib*>(brush.PatternData), u"PolBrushPat");
    w->WriteLine(level + 1, u"<BitmapFile>%s</BitmapFile>", QyXmlEscape(path, 1).c_str());
  } else if (brush.Pattern == 9 && kind == 2) {
    w->WriteLine(level, u"  Factor=\"%s\" SizeFix=\"%d\">", Compact(brush.Factor).c_str(), brush.SizeFix);
    WriteVSymbol(w, level + 1, brush.PatternData, brush.PatternSize, depth + 1);
  } else {
    w->WriteLine(level, u">");
  }
  if (depth <= 0) w->WriteScaleDispControl(level + 1, brush.ScaleDispControl);
  w->WriteLine(level, u"</PolBrush>");
}

void WritePntPat(OrvXmlWrite* w, int level, const PntPat& pattern, int depth) {
  const int noData = w->GetOption(u"NoData");
  // The 0x20 bit marks line-symbol patterns and says nothing about the block. Without it, 0x22
  // compares equal to 2 and the symbol is written like any other.
  const int kind = GetPntPatKind(&pattern) & ~0x20;
  std::u16string text = plat::Format(u"Caption=\"%s\" Range0=\"%d\" Range1=\"%d\"", Escaped(pattern.Caption).c_str(),
                                     pattern.Range0, pattern.Range1);
  // Transparency settings are written only with a bitmap and Factor only with a vector symbol;
  // ReadPntPat leaves the missing ones at 0.
  if (kind == 1) text += plat::Format(u" tpMode=\"%d\" ColorTP=\"%s\"", pattern.tpMode, QyColorToText(pattern.ColorTP).c_str());
  if (kind == 2) text += plat::Format(u" Factor=\"%s\"", Compact(pattern.Factor).c_str());
  text += plat::Format(u"  Spot=\"%s,%s\"", Compact(pattern.Spot.x).c_str(), Compact(pattern.Spot.y).c_str());
  text += plat::Format(u"  Alpha=\"%d\" ExPat=\"%d\" GdiplusFlag=\"%d\"", pattern.Alpha, pattern.ExPat,
                       pattern.GdiplusFlag);
  w->WriteLine(level, u"<PntPat %s>", text.c_str());
  if (!noData) {
    if (kind == 1) {
      const std::u16string path = w->WritePatternBitmap(reinterpret_cast<const PackedDib*>(pattern.PatternData), u"PntPat");
      w->WriteLine(level + 1, u"<BitmapFile>%s</BitmapFile>", QyXmlEscape(path, 1).c_str());
    } else if (kind == 2) {
      WriteVSymbol(w, level + 1, pattern.PatternData, pattern.PatternSize, 1);
    }
  }
  if (depth <= 0) w->WriteScaleDispControl(level + 1, pattern.ScaleDispControl);
  w->WriteLine(level, u"</PntPat>");
}

// Walks the block part after part. The header has the rectangle as four doubles from offset 8, the
// rotation as a float at 40 and the part count at 44. A part starts with its flags and point
// count, followed by the compact style at offset 8 and the points after the part head. A null
// block or one shorter than the header writes nothing.
void WriteVSymbol(OrvXmlWrite* w, int level, const uint8_t* block, uint32_t size, int depth) {
  if (block == nullptr || size < static_cast<uint32_t>(kVSymbolHeaderSize)) return;
  const std::u16string attributes =
      plat::Format(u" Rotation=\"%s\" Rect=\"%s,%s,%s,%s\"", QyFormatDouble(GetF32(block + 40), 6).c_str(),
                   Compact(GetF64(block + 8)).c_str(), Compact(GetF64(block + 16)).c_str(),
                   Compact(GetF64(block + 24)).c_str(), Compact(GetF64(block + 32)).c_str());
  w->WriteLine(level, u"<VSymbol %s>", attributes.c_str());
  const int32_t count = GetI32(block + 44);
  // Offsets are 64-bit so that a large point count cannot wrap the sums compared with size.
  uint64_t at = kVSymbolHeaderSize;
  for (int32_t i = 0; i < count; ++i) {
    // The count in the header is not relied on alone: the part head must fit before its fields are
    // read.
    if (at + kVSymbolPartHead > size) break;
    const int32_t flags = GetI32(block + at);
    const int32_t points = GetI32(block + at + 4);
    const uint64_t partSize = kVSymbolPartHead + static_cast<uint64_t>(std::max(points, 0)) * kVSymbolPointSize;
    // A negative count or a part reaching past the end stops the walk. Parts already written stay,
    // and the closing tag still follows, so the XML remains well formed.
    if (points < 0 || at + partSize > size) break;
    const uint8_t* style = block + at + 8;
    const int circle = (flags & 0x10) ? 1 : 0;
    // The low four bits give the kind, 1 for a polyline; any other value is written as a polygon.
    // Bit 0x10 is separate and only sets Circle.
    if ((flags & 0xF) == 1) {
      w->WriteLine(level + 1, u"<VPatSegment Type=\"Polyline\" Circle=\"%d\">", circle);
      ArcPen pen;
      ArcPenFromSymbolItem(style, &pen);
      WriteArcPen(w, level + 2, pen, depth);
    } else {
      w->WriteLine(level + 1, u"<VPatSegment Type=\"Polygon\" Circle=\"%d\">", circle);
      PolBrush brush;
      PolBrushFromSymbolItem(style, &brush);
      WritePolBrush(w, level + 2, brush, depth);
    }
    std::vector<_FPOINT> list(static_cast<size_t>(points));
    for (int32_t p = 0; p < points; ++p) {
      const uint8_t* point = block + at + kVSymbolPartHead + static_cast<uint64_t>(p) * kVSymbolPointSize;
      list[static_cast<size_t>(p)] = _FPOINT(GetF64(point), GetF64(point + 8), GetF64(point + 16));
    }
    w->WriteLine(level + 2, u"<POS>");
    w->WritePointList(level + 3, list.data(), points);
    w->WriteLine(level + 2, u"</POS>");
    w->WriteLine(level + 1, u"</VPatSegment>");
    at += partSize;
  }
  w->WriteLine(level, u"</VSymbol>");
}

// Clears the pen first, without freeing what it pointed to, so the caller must have released an
// earlier pen's blocks. Absent attributes thus stay 0. Unknown names are ignored and the answer is
// always 1. The caller owns the blocks the pen has afterwards.
int ReadArcPen(OrvBaseParser* parser, const COXParserElement* element, ArcPen* pen) {
  *pen = ArcPen{};
  for (int i = 0; i < element->NumAttributes(); ++i) {
    const COXAttribute* attr = element->GetAttribute(i);
    if (ReadCommonAttribute(attr, pen->Caption, &pen->Range0, &pen->Range1)) continue;
    const char16_t* name = attr->GetName();
    const char16_t* value = QyXmlAttrTextPtr(attr);
    if (Is(name, u"Style")) {
      const int code = IndexOf(kPenStyles, value);
      // The style starts at 0 and is put together by OR, so Style, Geometric, EndCap and Join may
      // come in any order.
      if (code >= 0) pen->Style |= static_cast<uint32_t>(code);
    } else if (Is(name, u"Geometric")) {
      if (QyXmlAttrInt(attr) == 1) pen->Style |= 0x10000;
    } else if (Is(name, u"EndCap")) {
      const int code = IndexOf(kCaps, value);
      if (code > 0) pen->Style |= static_cast<uint32_t>(code) << 8;
    } else if (Is(name, u"Join")) {
      const int code = IndexOf(kJoins, value);
      if (code > 0) pen->Style |= static_cast<uint32_t>(code) << 12;
    } else if (Is(name, u"Pattern")) {
      const int code = IndexOf(kPenPatterns, value);
      if (code >= 0) pen->Pattern = code;
    } else if (Is(name, u"Color")) {
      pen->Color = ReadColor(attr);
    } else if (Is(name, u"Color2")) {
      pen->Color2 = ReadColor(attr);
    } else if (Is(name, u"Width")) {
      pen->Width = static_cast<float>(QyXmlAttrDouble(attr));
    } else if (Is(name, u"Alpha")) {
      pen->Alpha = static_cast<uint8_t>(QyXmlAttrInt(attr));
    } else if (Is(name, u"GdiplusFlag")) {
      pen->GdiplusFlag = static_cast<uint8_t>(QyXmlAttrInt(attr));
    } else if (Is(name, u"Alpha2")) {
      pen->Alpha2 = static_cast<uint8_t>(QyXmlAttrInt(attr));
    } else if (Is(name, u"Gamma")) {
      pen->Gamma = static_cast<uint8_t>(QyXmlAttrInt(attr));
    } else if (Is(name, u"AuroraFlag")) {
      pen->AuroraFlag = static_cast<uint8_t>(QyXmlAttrInt(attr));
    } else if (Is(name, u"Line2D")) {
      pen->Line2D = QyXmlAttrInt(attr);
    }
  }
  // Taken once all attributes are in, since Geometric may come after the others, and before
  // VpatPen can add cap and join bits to the style.
  const bool geometric = (pen->Style & 0x10000) != 0;
  ForEachChild(element, [&](const COXParserElement* child) {
    const char16_t* name = child->GetName();
    if (Is(name, u"DashStyle")) {
      QyArray<double> values;
      QyParseDoubleList(QyXmlElementTextPtr(child), values);
      // The number of values decides DashCount: "3.00, 1.00" gives 2, and a list of 14 is cut to
      // 12.
      const int count = std::min<int>(static_cast<int>(values.GetSize()), kDashStyleCount);
      pen->DashCount = static_cast<uint8_t>(count);
      for (int i = 0; i < count; ++i) pen->DashStyle[i] = static_cast<float>(values[i]);
    } else if (Is(name, u"BitmapFile")) {
      // Without a parser the bitmap is skipped and the rest of the pen is still read.
      if (PackedDib* dib = parser ? parser->ReadBitmapFile(child) : nullptr) {
        SymbolBlockFree(pen->PatternDib);
        pen->PatternDib = reinterpret_cast<uint8_t*>(dib);
      }
    } else if (Is(name, u"ScaleDispControl")) {
      ScaleDispControl::ReadXml(child, &pen->ScaleDispControl);
    } else if (Is(name, u"VpatPen")) {
      // ReadVSymbol answers null for an element of another name, so other children of VpatPen do
      // no harm, and a later good symbol replaces an earlier one.
      ForEachChild(child, [&](const COXParserElement* inner) {
        uint32_t length = 0;
        uint8_t* symbol = ReadVSymbol(parser, inner, &length);
        if (symbol) {
          SymbolBlockFree(pen->VSymbol);
          pen->VSymbol = symbol;
          pen->VSymbolSize = length;
        }
      });
      for (int i = 0; i < child->NumAttributes(); ++i) {
        const COXAttribute* attr = child->GetAttribute(i);
        const char16_t* attrName = attr->GetName();
        const char16_t* value = QyXmlAttrTextPtr(attr);
        if (Is(attrName, u"Factor")) {
          pen->Factor = static_cast<float>(QyXmlAttrDouble(attr));
        } else if (Is(attrName, u"FixSize")) {
          pen->FixSize = static_cast<uint8_t>(QyXmlAttrInt(attr));
        } else if (Is(attrName, u"WidthCtrl")) {
          pen->WidthCtrl = static_cast<uint8_t>(QyXmlAttrInt(attr));
        } else if (Is(attrName, u"EndCap")) {
          const int code = IndexOf(kCaps, value);
          if (code > 0) {
            pen->VpatFlags |= static_cast<uint32_t>(code);
            // OrvPenStyleText writes caps and joins only for a geometric pen. Another pen takes
            // them from its symbol, while a geometric one keeps its own and the symbol's stay in
            // VpatFlags alone.
            if (!geometric) pen->Style |= static_cast<uint32_t>(code) << 8;
          }
        } else if (Is(attrName, u"Join")) {
          const int code = IndexOf(kJoins, value);
          if (code > 0) {
            pen->VpatFlags |= static_cast<uint32_t>(code) << 4;
            if (!geometric) pen->Style |= static_cast<uint32_t>(code) << 12;
          }
        } else if (Is(attrName, u"Fit")) {
          if (Is(value, u"SEGMENT")) pen->VpatFlags |= 0x100;
          else if (Is(value, u"POLYLINE")) pen->VpatFlags |= 0x200;
        }
      }
      // The mark follows from the block that was really read, not from the presence of the VpatPen
      // element, so a symbol that failed to load leaves the bit unset.
      if (pen->VSymbol && pen->VSymbolSize) pen->VpatFlags |= kVpatHasSymbol;
    }
  });
  return 1;
}

// Like ReadArcPen, it clears the record without freeing, ignores unknown names and always answers
// 1. PatternSize has no attribute; it is set together with the attached block.
int ReadPolBrush(OrvBaseParser* parser, const COXParserElement* element, PolBrush* brush) {
  *brush = PolBrush{};
  for (int i = 0; i < element->NumAttributes(); ++i) {
    const COXAttribute* attr = element->GetAttribute(i);
    if (ReadCommonAttribute(attr, brush->Caption, &brush->Range0, &brush->Range1)) continue;
    const char16_t* name = attr->GetName();
    const char16_t* value = QyXmlAttrTextPtr(attr);
    // The attributes that fill a single byte, paired with their targets. ExHatch lands in Pattern,
    // so when both ExHatch and Pattern are given, the later attribute wins. Values are cut to 8
    // bits.
    struct ByteField {
      const char16_t* name;
      uint8_t* field;
    } bytes[] = {{u"Alpha", &brush->Alpha},           {u"Alpha2", &brush->Alpha2},
                 {u"Gamma", &brush->Gamma},           {u"GdiplusFlag", &brush->GdiplusFlag},
                 {u"AuroraFlag", &brush->AuroraFlag}, {u"SizeFix", &brush->SizeFix},
                 {u"ExHatch", &brush->Pattern}};
    bool taken = false;
    for (const ByteField& b : bytes) {
      if (Is(name, b.name)) {
        *b.field = static_cast<uint8_t>(QyXmlAttrInt(attr));
        taken = true;
      }
    }
    // A continue inside the table loop would only move on to the next table row, hence the flag.
    if (taken) continue;
    if (Is(name, u"Pattern")) {
      const int code = CodeOf(kBrushPatterns, value);
      if (code >= 0) brush->Pattern = static_cast<uint8_t>(code);
    } else if (Is(name, u"Mode")) {
      const int code = CodeOf(kBrushModes, value);
      if (code >= 0) brush->Mode = static_cast<uint8_t>(code);
    } else if (Is(name, u"Color")) {
      brush->Color = ReadColor(attr);
    } else if (Is(name, u"ColorTP")) {
      brush->ColorTP = ReadColor(attr);
    } else if (Is(name, u"ExBrush")) {
      brush->ExBrush = QyXmlAttrInt(attr);
    } else if (Is(name, u"Factor")) {
      brush->Factor = static_cast<float>(QyXmlAttrDouble(attr));
    } else if (Is(name, u"AuroraWidth")) {
      brush->AuroraWidth = static_cast<float>(QyXmlAttrDouble(attr));
    }
  }
  ForEachChild(element, [&](const COXParserElement* child) {
    if (Is(child->GetName(), u"ScaleDispControl")) {
      ScaleDispControl::ReadXml(child, &brush->ScaleDispControl);
    } else {
      ReadAttachedData(parser, child, &brush->PatternData, &brush->PatternSize);
    }
  });
  return 1;
}

// Works as ReadPolBrush does, with the same need to free an earlier record first. Fields that have
// no attribute here, such as HeightFactor and RotationMode, come back as 0.
int ReadPntPat(OrvBaseParser* parser, const COXParserElement* element, PntPat* pattern) {
  *pattern = PntPat{};
  for (int i = 0; i < element->NumAttributes(); ++i) {
    const COXAttribute* attr = element->GetAttribute(i);
    if (ReadCommonAttribute(attr, pattern->Caption, &pattern->Range0, &pattern->Range1)) continue;
    const char16_t* name = attr->GetName();
    if (Is(name, u"tpMode")) {
      pattern->tpMode = QyXmlAttrInt(attr);
    } else if (Is(name, u"ExPat")) {
      pattern->ExPat = QyXmlAttrInt(attr);
    } else if (Is(name, u"ColorTP")) {
      pattern->ColorTP = ReadColor(attr);
    } else if (Is(name, u"Spot")) {
      QyXmlAttrDPoint(attr, pattern->Spot.x, pattern->Spot.y);
    } else if (Is(name, u"Alpha")) {
      pattern->Alpha = static_cast<uint8_t>(QyXmlAttrInt(attr));
    } else if (Is(name, u"GdiplusFlag")) {
      pattern->GdiplusFlag = static_cast<uint8_t>(QyXmlAttrInt(attr));
    } else if (Is(name, u"Factor")) {
      pattern->Factor = static_cast<float>(QyXmlAttrDouble(attr));
    }
  }
  ForEachChild(element, [&](const COXParserElement* child) {
    if (Is(child->GetName(), u"ScaleDispControl")) {
      ScaleDispControl::ReadXml(child, &pattern->ScaleDispControl);
    } else {
      ReadAttachedData(parser, child, &pattern->PatternData, &pattern->PatternSize);
    }
  });
  return 1;
}

// Builds the block that WriteVSymbol walks and hands it to the caller, who must free it. Null
// means a missing element, one of another name or a failed first allocation, and length is then 0.
// A symbol without usable segments still gives a block, holding just the header.
uint8_t* ReadVSymbol(OrvBaseParser* parser, const COXParserElement* element, uint32_t* length) {
  if (length) *length = 0;
  if (element == nullptr || !Is(element->GetName(), u"VSymbol")) return nullptr;
  uint64_t capacity = 6344;
  uint64_t used = kVSymbolHeaderSize;
  uint8_t* block = SymbolBlockAlloc(capacity);
  if (block == nullptr) return nullptr;
  if (const COXAttribute* attr = element->FindAttributeNoCase(u"Rotation")) {
    PutF32(block + 40, static_cast<float>(QyXmlAttrDouble(attr)));
  }
  if (const COXAttribute* attr = element->FindAttributeNoCase(u"Rect")) {
    QyArray<_FPOINT> corners;
    QyXmlAttrDPointList(attr, corners);
    // Rect comes as two corner points filling offsets 8 to 39; with fewer than two, the rectangle
    // is left untouched.
    if (corners.GetSize() >= 2) {
      PutF64(block + 8, corners[0].x);
      PutF64(block + 16, corners[0].y);
      PutF64(block + 24, corners[1].x);
      PutF64(block + 32, corners[1].y);
    }
  }
  ForEachChild(element, [&](const COXParserElement* segment) {
    // Returning from the callback skips just this child; the loop goes on with the next.
    if (!Is(segment->GetName(), u"VPatSegment")) return;
    int32_t flags = 0;
    if (const COXAttribute* type = segment->FindAttributeNoCase(u"Type")) {
      if (Is(QyXmlAttrTextPtr(type), u"Polyline")) flags |= 1;
      else if (Is(QyXmlAttrTextPtr(type), u"Polygon")) flags |= 2;
    }
    if (const COXAttribute* circle = segment->FindAttributeNoCase(u"Circle")) {
      if (QyXmlAttrInt(circle) != 0) flags |= 0x10;
    }
    // Neither a known Type nor a Circle was given, so the segment is dropped before anything is
    // allocated for it.
    if (flags == 0) return;
    ArcPen pen{};
    PolBrush brush{};
    QyArray<_FPOINT> points;
    ForEachChild(segment, [&](const COXParserElement* child) {
      if (Is(child->GetName(), u"PolBrush")) {
        // The style element found overrides the Type attribute, while bit 0x10 is kept: 0x11
        // becomes 0x12.
        flags = (flags & ~0xF) | 2;
        // ReadPolBrush zeroes the record, so a second PolBrush in one segment would lose the first
        // one's blocks unless they are freed here.
        FreePolBrushData(&brush);
        ReadPolBrush(parser, child, &brush);
      } else if (Is(child->GetName(), u"ArcPen")) {
        flags = (flags & ~0xF) | 1;
        FreeArcPenData(&pen);
        ReadArcPen(parser, child, &pen);
      } else if (Is(child->GetName(), u"POS")) {
        points.RemoveAll();
        QyXmlTextDPointList(child, points);
      }
    });
    const int32_t n = static_cast<int32_t>(points.GetSize());
    // A segment with fewer than two points adds no part, whatever its style.
    if (n > 1) {
      const uint64_t partSize = kVSymbolPartHead + static_cast<uint64_t>(n) * kVSymbolPointSize;
      if (used + partSize > capacity) {
        // The sum is always enough for the new part and more than doubles the room, which keeps
        // copies rare: capacity 6344 with 6000 used and a part of 500 grows to 12844.
        const uint64_t grown = capacity + used + partSize;
        uint8_t* larger = SymbolBlockAlloc(grown);
        if (larger != nullptr) {
          std::memcpy(larger, block, static_cast<size_t>(used));
          SymbolBlockFree(block);
          block = larger;
          capacity = grown;
        }
      }
      // Checked again because growing may have failed. The segment is then left out, and the parts
      // already packed remain valid.
      if (used + partSize <= capacity) {
        uint8_t* part = block + used;
        PutI32(part, flags);
        PutI32(part + 4, n);
        if ((flags & 0xF) == 2) PolBrushToSymbolItem(brush, part + 8);
        else ArcPenToSymbolItem(pen, part + 8);
        for (int32_t p = 0; p < n; ++p) {
          uint8_t* point = part + kVSymbolPartHead + static_cast<uint64_t>(p) * kVSymbolPointSize;
          PutF64(point, points[p].x);
          PutF64(point + 8, points[p].y);
          // The third coordinate is stored as 0, whatever the text gave.
          PutF64(point + 16, 0);
        }
        // Count and byte total grow only after the part is complete, in step with used. Both add
        // to what the header already holds, so they need it to start at 0.
        PutI32(block + 44, GetI32(block + 44) + 1);
        PutI32(block + 48, GetI32(block + 48) + static_cast<int32_t>(partSize));
        used += partSize;
      }
    }
    // The segment keeps only the compact style: its pen's or brush's blocks go.
    FreeArcPenData(&pen);
    FreePolBrushData(&brush);
  });
  // Trims the spare room by copying into a block of the exact size. If that allocation fails, the
  // roomier block is returned instead, and length still tells the bytes in use.
  uint8_t* exact = SymbolBlockAlloc(used);
  if (exact != nullptr) {
    std::memcpy(exact, block, static_cast<size_t>(used));
    SymbolBlockFree(block);
    block = exact;
  }
  PutI32(block, kVSymbolHeaderSize);
  if (length) *length = static_cast<uint32_t>(used);
  return block;
}
