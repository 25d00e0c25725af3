// The quick shapes' XML document: the stored form and the element of the
// project's XML, written and read against each other.
#include <cstring>

#include "core/orv_base_parser.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_number_format.h"
#include "net/qy_xml_values.h"
#include "platform/plat_file.h"
#include "platform/plat_wformat.h"
#include "shapes/orv_qshape.h"
#include "shapes/shape_xml_document.h"
#include "shapes/shape_xml_support.h"

using shape_xml::ForEachAttr;
using shape_xml::ForEachChild;
using shape_xml::SameNoCase;

namespace {

// Unlike SameNoCase this tells "color" from "Color"; a null on either side answers false.
bool SameExact(const char16_t* a, const char16_t* b) { return a && b && std::u16string_view(a) == b; }

// "%d,%d,%d": red, green, blue of a colour word.
std::u16string Rgb(uint32_t c) {
  // Red sits in the lowest byte: 0x00ff8000 gives "0,128,255". The top byte is dropped, so
  // 0xffffffff and 0x00ffffff give the same text.
  return plat::Format(u"%d,%d,%d", static_cast<int>(c & 0xff), static_cast<int>((c >> 8) & 0xff),
                      static_cast<int>((c >> 16) & 0xff));
}

// Only x and y go into the Pos attribute; z is not written here, though the binary record keeps
// it.
std::u16string PosText(const _FPOINT& p) { return QyFormatDoubleCompact(p.x) + u" " + QyFormatDoubleCompact(p.y); }

// Adds to the points already there and never clears them, so several sources of one element end up
// in a single list, in the order they are read.
void AppendPoints(QyArray<_FPOINT>& list, std::vector<_FPOINT>* points) {
  for (int i = 0; i < list.GetSize(); ++i) points->push_back(list[i]);
}

// The writer prints uID and uTm with %I64X, so both have to be read as hexadecimal: "1F" is 31.
int64_t Hex64(const COXAttribute* a) { return QyXmlAttrHex64(a); }

// Attributes every element kind has.
bool ReadCommonAttr(const char16_t* name, const COXAttribute* a, QShapeElm* e) {
  // Answers true when the name was one of these, so that the caller stops there and tries its own
  // names only on false. Fix, Hide and Mark are cut to one byte: 256 would become 0.
  if (SameNoCase(name, u"Type")) e->Type = QyXmlAttrInt(a);
  else if (SameNoCase(name, u"uID")) e->uID = static_cast<uint64_t>(Hex64(a));
  else if (SameNoCase(name, u"uTm")) e->uTm = Hex64(a);
  else if (SameNoCase(name, u"Fix")) e->Fix = static_cast<uint8_t>(QyXmlAttrInt(a));
  else if (SameNoCase(name, u"Hide")) e->Hide = static_cast<uint8_t>(QyXmlAttrInt(a));
  else if (SameNoCase(name, u"Mark")) e->Mark = static_cast<uint8_t>(QyXmlAttrInt(a));
  else return false;
  return true;
}

// A colour attribute: the legacy lower-case name holds the colour word in
// hexadecimal; any other spelling "r,g,b" or "#rrggbb".
bool ReadColorAttr(const char16_t* name, const COXAttribute* a, const char16_t* legacy, const char16_t* current,
                   uint32_t* color) {
  // The exact test has to come first. SameNoCase would also accept "color" for "Color", and a
  // hexadecimal colour word would then be parsed as "r,g,b". A spelling such as "COLOR" fails the
  // exact test and takes the second branch.
  if (SameExact(name, legacy)) *color = static_cast<uint32_t>(QyXmlAttrHex(a));
  else if (SameNoCase(name, current)) *color = QyXmlAttrColor(a);
  else return false;
  return true;
}

void ReadPos(const COXAttribute* a, _FPOINT* p) {
  // Starting from 0 gives a coordinate that the call leaves untouched a defined value.
  double x = 0, y = 0, z = 0;
  QyXmlAttrDPoint3(a, x, y, z);
  *p = _FPOINT(x, y, z);
}

std::unique_ptr<QShapeElm> ReadLineArea(const COXParserElement* node) {
  auto e = std::make_unique<QShapeV>();
  // Each helper that recognises the name ends the handling of that attribute. A name nobody
  // recognises is passed over without failing the element, and a missing attribute leaves the
  // field as the constructor set it.
  ForEachAttr(node, [&](const char16_t* name, const COXAttribute* a) {
    if (ReadColorAttr(name, a, u"color", u"Color", &e->Color)) return;
    if (ReadColorAttr(name, a, u"fillcolor", u"FillColor", &e->FillColor)) return;
    if (ReadCommonAttr(name, a, e.get())) return;
    if (SameNoCase(name, u"LineType")) e->LineType = QyXmlAttrInt(a);
    else if (SameNoCase(name, u"Width")) e->Width = static_cast<float>(QyXmlAttrDouble(a));
    else if (SameNoCase(name, u"Arrow")) e->Arrow = static_cast<float>(QyXmlAttrDouble(a));
    else if (SameNoCase(name, u"ArrowFlag")) e->ArrowFlag = static_cast<uint32_t>(QyXmlAttrInt(a));
    else if (SameNoCase(name, u"FillType")) e->FillType = QyXmlAttrInt(a);
    else if (SameNoCase(name, u"Alpha")) e->Alpha = static_cast<float>(QyXmlAttrDouble(a));
    else if (SameNoCase(name, u"Points")) {
      // The parser fills a QyArray while the element keeps a vector, hence the temporary list and
      // the copy.
      QyArray<_FPOINT> list;
      QyXmlAttrDPointList(a, list);
      AppendPoints(list, &e->Points);
    }
  });
  // Children are read after the attributes, so points from a Points attribute stand before those
  // of the Pos children. Several Pos children are joined in document order. The comparison ignores
  // case, which is what lets the writer's "POS" be found.
  ForEachChild(node, [&](const COXParserElement* child) {
    if (OrvQShape::ReadMemoXml(child, &e->Memo)) return;
    if (SameNoCase(child->GetName(), u"Pos")) {
      QyArray<_FPOINT> list;
      QyXmlTextDPointList(child, list);
      AppendPoints(list, &e->Points);
    }
  });
  return e;
}

std::unique_ptr<QShapeElm> ReadSymbol(const COXParserElement* node) {
  auto e = std::make_unique<QShapeS>();
  ForEachAttr(node, [&](const char16_t* name, const COXAttribute* a) {
    if (ReadColorAttr(name, a, u"color", u"Color", &e->Color)) return;
    if (ReadCommonAttr(name, a, e.get())) return;
    if (SameNoCase(name, u"Size")) e->Size = static_cast<float>(QyXmlAttrDouble(a));
    else if (SameNoCase(name, u"Pos")) ReadPos(a, &e->Position);
    else if (SameNoCase(name, u"Open")) e->Open = QyXmlAttrInt(a);
  });
  // The answer is ignored because a symbol has no other child to try; anything but a memo is
  // skipped.
  ForEachChild(node, [&](const COXParserElement* child) { OrvQShape::ReadMemoXml(child, &e->Memo); });
  return e;
}

std::unique_ptr<QShapeElm> ReadText(const COXParserElement* node) {
  auto e = std::make_unique<QShapeT>();
  // Set before the attributes are read, so a Type attribute replaces it and a node without one
  // still carries a text type.
  e->Type = QShapeElm::kTextDefault;
  ForEachAttr(node, [&](const char16_t* name, const COXAttribute* a) {
    if (ReadColorAttr(name, a, u"color", u"Color", &e->Color)) return;
    if (ReadCommonAttr(name, a, e.get())) return;
    if (SameNoCase(name, u"Height")) e->Height = static_cast<float>(QyXmlAttrDouble(a));
    else if (SameNoCase(name, u"ColorBk")) e->ColorBk = QyXmlAttrColor(a);
    else if (SameNoCase(name, u"BkMode")) e->BkMode = static_cast<uint8_t>(QyXmlAttrInt(a));
    else if (SameNoCase(name, u"Pos")) ReadPos(a, &e->Position);
    else if (SameNoCase(name, u"Text")) e->Text = QShapeToCrlf(QyXmlAttrText(a));
    else if (SameNoCase(name, u"Align")) e->Align = QyXmlAttrInt(a);
  });
  // Runs after the attributes, so a QShapeText child replaces the text of a Text attribute. Both
  // forms are read, but the writer produces only the child.
  ForEachChild(node, [&](const COXParserElement* child) {
    if (SameNoCase(child->GetName(), u"QShapeText")) e->Text = QShapeToCrlf(QyXmlElementText(child));
    else OrvQShape::ReadMemoXml(child, &e->Memo);
  });
  return e;
}

std::unique_ptr<QShapeElm> ReadPattern(const COXParserElement* node) {
  auto e = std::make_unique<QShapePat>();
  // Same order as for texts: the default first, then a Type attribute may replace it.
  e->Type = QShapeElm::kPatternDefault;
  ForEachAttr(node, [&](const char16_t* name, const COXAttribute* a) {
    if (ReadCommonAttr(name, a, e.get())) return;
    if (SameNoCase(name, u"RenderID")) e->RenderID = QyXmlAttrInt(a);
    else if (SameNoCase(name, u"Pos")) ReadPos(a, &e->Position);
    else if (SameNoCase(name, u"Size")) e->Size = QyXmlAttrDouble(a);
  });
  ForEachChild(node, [&](const COXParserElement* child) { OrvQShape::ReadMemoXml(child, &e->Memo); });
  return e;
}

// Writes no line for a memo with type 0 and empty text. This condition must stay the exact
// opposite of HasMemo, which decides whether symbol and pattern tags are closed at once.
void WriteMemoLine(OrvXmlWrite* w, int level, const QShapeMemo& memo) {
  if (memo.Type == 0 && memo.Text.empty()) return;
  w->WriteLine(level, u"<QShapeMemo Type=\"%d\">%s</QShapeMemo>", memo.Type, QyXmlEscape(memo.Text, 1).c_str());
}

bool HasMemo(const QShapeMemo& memo) { return memo.Type != 0 || !memo.Text.empty(); }

}  // namespace

// Answers 1 when the node was a memo, and 0 for null or another name, leaving the memo alone.
// Without a Type attribute the old type stays, whereas the text is always replaced, so the last of
// several memo nodes supplies the text.
int OrvQShape::ReadMemoXml(const COXParserElement* node, QShapeMemo* memo) {
  if (!node || !SameNoCase(node->GetName(), u"QShapeMemo")) return 0;
  if (const COXAttribute* a = node->FindAttributeNoCase(u"Type")) memo->Type = QyXmlAttrInt(a);
  memo->Text = QyXmlElementTextCrlf(node);
  return 1;
}

// Takes one node at a time and answers 1 when it was used, 0 when it has no name or an unknown
// one. The four element names choose the class; the Type attribute plays no part in that choice.
int OrvQShape::ReadXml(COXParserElement* node, OrvBaseParser* parser) {
  if (!node || !node->IsElement() || !node->GetName() || !*node->GetName()) return 0;
  const char16_t* name = node->GetName();
  // The container's own node adds no data; it is taken as the signal that reading has ended.
  if (SameNoCase(name, u"OrvQShape")) {
    OnXmlReadEnd(parser);
    return 1;
  }
  if (SameNoCase(name, u"Title")) {
    OrvBase::SetTitle(QyXmlElementText(node).c_str());
    return 1;
  }
  // Attributes that are missing leave their members unchanged. WriteXml leaves out the whole node
  // when Type is 0 or less, so nothing is reset here in that case.
  if (SameNoCase(name, u"Coord")) {
    ForEachAttr(node, [&](const char16_t* attr, const COXAttribute* a) {
      if (SameNoCase(attr, u"Std")) Std = QyXmlAttrInt(a);
      else if (SameNoCase(attr, u"Type")) Type = QyXmlAttrInt(a);
      else if (SameNoCase(attr, u"Kei")) Kei = QyXmlAttrInt(a);
      else if (SameNoCase(attr, u"Zone")) Zone = QyXmlAttrInt(a);
    });
    return 1;
  }
  std::unique_ptr<QShapeElm> element;
  if (SameNoCase(name, u"QShapeV")) element = ReadLineArea(node);
  else if (SameNoCase(name, u"QShapeS")) element = ReadSymbol(node);
  else if (SameNoCase(name, u"QShapeT")) element = ReadText(node);
  else if (SameNoCase(name, u"QShapePat")) element = ReadPattern(node);
  else return 0;
  // Ownership moves to the container; the local pointer must not be used afterwards.
  AppendElement(std::move(element));
  return 1;
}

void OrvQShape::OnXmlReadEnd(OrvBaseParser*) { ClearModified(); }

// The kind tests are tried in order and the first match writes the element; one that matches none
// writes nothing. Sizes, widths and alpha are rounded to two decimals, so a Width of 0.126 is
// stored as "0.13", while the binary record keeps the full float.
void OrvQShape::WriteElementXml(OrvXmlWrite* w, int level, const QShapeElm& element) const {
  const int in = level + 1;
  const auto id = static_cast<unsigned long long>(element.uID);
  // The cast fits the unsigned %I64X: a uTm of -1 is printed as sixteen F digits.
  const auto tm = static_cast<unsigned long long>(element.uTm);
  if (element.IsLineArea()) {
    const auto& e = static_cast<const QShapeV&>(element);
    // ArrowFlag is stored only together with a positive Arrow; with Arrow at 0 the flag is lost
    // from the XML.
    const std::u16string arrow =
        e.Arrow > 0.0f ? plat::Format(u"Arrow=\"%.2f\" ArrowFlag=\"%u\"", static_cast<double>(e.Arrow), e.ArrowFlag)
                       : std::u16string();
    // FillType 0 counts as a fill and is written; a negative one drops the fill colour as well.
    const std::u16string fill =
        e.FillType >= 0 ? plat::Format(u"FillColor=\"%s\" FillType=\"%d\"", Rgb(e.FillColor).c_str(), e.FillType)
                        : std::u16string();
    w->WriteLine(level,
                 u"<QShapeV Type=\"%d\" uID=\"%I64X\" uTm=\"%I64X\" LineType=\"%d\" Width=\"%.2f\" Color=\"%s\" "
                 u"Fix=\"%d\" Hide=\"%d\" Alpha=\"%.2f\" Mark=\"%d\" %s %s>",
                 e.Type, id, tm, e.LineType, static_cast<double>(e.Width), Rgb(e.Color).c_str(), e.Fix, e.Hide,
                 static_cast<double>(e.Alpha), e.Mark, arrow.c_str(), fill.c_str());
    // The POS block is written even for an element without points, so this tag always has a body
    // and is never self-closing.
    w->WriteLine(in, u"<POS>");
    w->WritePointList(in + 1, e.Points.data(), static_cast<int>(e.Points.size()));
    w->WriteLine(in, u"</POS>");
    WriteMemoLine(w, in, e.Memo);
    w->WriteLine(level, u"</QShapeV>");
  } else if (element.IsSymbol()) {
    const auto& e = static_cast<const QShapeS&>(element);
    // The last argument ends the tag with " /" when there is no memo. The closing tag below
    // depends on the same test; if the two differed, the XML would be malformed.
    w->WriteLine(level,
                 u"<QShapeS Type=\"%d\" uID=\"%I64X\" uTm=\"%I64X\" Pos=\"%s\" Color=\"%s\" Fix=\"%d\" Hide=\"%d\" "
                 u"Mark=\"%d\" Open=\"%d\" Size=\"%.2f\"%s>",
                 e.Type, id, tm, PosText(e.Position).c_str(), Rgb(e.Color).c_str(), e.Fix, e.Hide, e.Mark, e.Open,
                 static_cast<double>(e.Size), HasMemo(e.Memo) ? u"" : u" /");
    if (HasMemo(e.Memo)) {
      WriteMemoLine(w, in, e.Memo);
      w->WriteLine(level, u"</QShapeS>");
    }
  } else if (element.IsText()) {
    const auto& e = static_cast<const QShapeT&>(element);
    // 0xffffffff cannot be expressed as "r,g,b": it would come out as "255,255,255", the same as
    // plain white. The attribute is left out instead.
    const std::u16string background =
        e.ColorBk != 0xffffffffu ? u" ColorBk=\"" + Rgb(e.ColorBk) + u"\"" : std::u16string();
    w->WriteLine(level,
                 u"<QShapeT Type=\"%d\" uID=\"%I64X\" uTm=\"%I64X\" Pos=\"%s\" Color=\"%s\"%s Fix=\"%d\" Hide=\"%d\" "
                 u"Height=\"%.2f\" BkMode=\"%d\" Align=\"%d\" Mark=\"%d\" >",
                 e.Type, id, tm, PosText(e.Position).c_str(), Rgb(e.Color).c_str(), background.c_str(), e.Fix,
                 e.Hide, static_cast<double>(e.Height), e.BkMode, e.Align, e.Mark);
    // An empty text produces no child at all.
    if (!e.Text.empty()) w->WriteLine(in, u"<QShapeText>%s</QShapeText>", QyXmlEscape(e.Text, 1).c_str());
    WriteMemoLine(w, in, e.Memo);
    w->WriteLine(level, u"</QShapeT>");
  } else if (element.IsPattern()) {
    const auto& e = static_cast<const QShapePat&>(element);
    w->WriteLine(level,
                 u"<QShapePat Type=\"%d\" uID=\"%I64X\" uTm=\"%I64X\" Pos=\"%s\" Fix=\"%d\" Hide=\"%d\" Mark=\"%d\" "
                 u"RenderID=\"%d\" Size=\"%s\"%s>",
                 e.Type, id, tm, PosText(e.Position).c_str(), e.Fix, e.Hide, e.Mark, e.RenderID,
                 QyFormatDouble(e.Size, 2).c_str(), HasMemo(e.Memo) ? u"" : u" /");
    if (HasMemo(e.Memo)) {
      WriteMemoLine(w, in, e.Memo);
      w->WriteLine(level, u"</QShapePat>");
    }
  }
}

// The last parameter is unused and the answer is always 1. The Type tested for Coord is the
// container's own, not that of an element.
int OrvQShape::WriteXml(OrvXmlWrite* w, int level, int) {
  w->WriteLine(level, u"<OrvQShape>");
  w->WriteLine(level + 1, u"<Title>%s</Title>", QyXmlEscape(GetTitle(), 1).c_str());
  if (Type > 0)
    w->WriteLine(level + 1, u"<Coord Std=\"%d\" Type=\"%d\" Kei=\"%d\" Zone=\"%d\"/>", Std, Type, Kei, Zone);
  // Element numbers start at 1, and a number for which GetValidElement gives null is skipped.
  for (int n = 1; n <= GetCount(); ++n)
    if (const QShapeElm* e = GetValidElement(n)) WriteElementXml(w, level + 1, *e);
  w->WriteLine(level, u"</OrvQShape>");
  return 1;
}

// Despite the name, the stored form is the XML document, with its root at level 0. The position
// and progress arguments are not used.
int OrvQShape::SaveBinary(CFile* file, int*, QyProgress*) {
  return ShapeWriteXmlDocument(*this, file, [this](OrvXmlWrite* w) { return WriteXml(w, 0, 0); });
}

// Expects the document written by SaveBinary, not the little-endian records of QShapeElm::Save.
int OrvQShape::LoadBinary(CFile* file, int*, QyProgress*) { return ShapeReadXmlDocument(*this, file); }
