// The XML form of the line-symbol library: one SYMLIST element per symbol
// list, with its definitions, line definitions, parts and user phases.
#include <cstring>
#include <string>
#include <vector>

#include "core/orv_xml_write.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_number_parse.h"
#include "net/qy_xml_values.h"
#include "net/xml_node.h"
#include "net/xml_text_compare.h"
#include "render/symbology/line_symbol.h"

namespace {

// The XML names of a list type's part functions and of their values.
struct PartName {
  // The entries of values stand for p1 to p6 in that order, and the first null ends the list. Both
  // reader and writer go by this position.
  int32_t code;
  const char16_t* func;
  const char16_t* values[6];
};

// The order of the names in a row decides which field a value lands in: for LIN, W is p1 and L is
// p2. ReadPart requires each listed name, so adding one to a row makes it refuse documents that
// lack it.
const PartName kArcParts[] = {
    {kArcNew, u"NEW", {}},
    {kArcSpc, u"SPC", {u"L"}},
    {kArcCtp, u"CTP", {u"L"}},
    {kArcStp, u"STP", {u"L"}},
    {kArcEdp, u"EDP", {u"L"}},
    {kArcNsp, u"NSP", {}},
    {kArcRpt, u"RPT", {}},
    {kArcEnd, u"END", {}},
    {kArcChk, u"CHK", {u"LN", u"PN", u"CN"}},
    {kArcLin, u"LIN", {u"W", u"L"}},
    {kArcVln, u"VLN", {u"W", u"L", u"ANG", u"POS"}},
    {kArcCrs, u"CRS", {u"HL", u"VL", u"W", u"ANG"}},
    {kArcCir, u"CIR", {u"RL", u"W"}},
    {kArcTri, u"TRI", {u"HL", u"VL", u"W", u"ANG", u"FLAG2"}},
    {kArcBox, u"BOX", {u"HL", u"VL", u"W", u"ANG", u"FLAG2"}},
    {kArcSwv, u"SWV", {u"VL", u"CICLE", u"HL", u"W", u"SANG"}},
    {kArcVwv, u"VWV", {u"VL", u"CICLE", u"HL", u"W", u"SANG"}},
    {kArcArc, u"ARC", {u"L", u"W", u"SANG", u"EANG"}},
    {kArcUsr, u"USR", {u"CNT", u"CAP"}},
    {kArcNln, u"NLN", {u"W", u"L", u"DIR"}},
};

// Serves point and polygon lists alike. A function can share its name with an arc part and still
// carry other values: LIN has an ANG here, so the list's type must be known before a part is read.
const PartName kPointParts[] = {
    {kPntNew, u"NEW", {}},
    {kPntOff, u"OFF", {u"XOFF", u"YOFF"}},
    {kPntLin, u"LIN", {u"W", u"L", u"ANG"}},
    {kPntCir, u"CIR", {u"RL", u"W"}},
    {kPntTri, u"TRI", {u"HL", u"VL", u"W", u"ANG"}},
    {kPntBox, u"BOX", {u"HL", u"VL", u"W", u"ANG"}},
    {kPntSwv, u"SWV", {u"VL", u"CICLE", u"HL", u"W", u"SANG", u"ANG"}},
    {kPntVwv, u"VWV", {u"VL", u"CICLE", u"HL", u"W", u"SANG", u"ANG"}},
    {kPntArc, u"ARC", {u"L", u"W", u"SANG", u"EANG"}},
    {kPntUsr, u"USR", {u"SEC"}},
    {kPntCln, u"CLN", {u"RL", u"W", u"L", u"DANG", u"SANG"}},
    {kPntTln, u"TLN", {u"HL", u"VL", u"W", u"L", u"ANG"}},
    {kPntBln, u"BLN", {u"HL", u"VL", u"W", u"L", u"ANG"}},
    {kPntElp, u"ELP", {u"VL", u"L", u"W", u"SANG", u"EANG", u"ANG"}},
};

// Answers null for an unlisted code, which makes WritePart leave the part out.
template <size_t N>
const PartName* ByCode(const PartName (&table)[N], int32_t code) {
  for (const PartName& p : table)
    if (p.code == code) return &p;
  return nullptr;
}

// Function names are compared exactly, case included, while attribute and element names are not.
template <size_t N>
const PartName* ByName(const PartName (&table)[N], const std::u16string& name) {
  for (const PartName& p : table)
    if (name == p.func) return &p;
  return nullptr;
}

const PartName* PartByCode(uint32_t type, int32_t code) {
  return type == kLineSymbolArc ? ByCode(kArcParts, code) : ByCode(kPointParts, code);
}

const PartName* PartByName(uint32_t type, const std::u16string& name) {
  return type == kLineSymbolArc ? ByName(kArcParts, name) : ByName(kPointParts, name);
}

// The value is either a whole value, looked up with NameOf, or a single bit, joined with BitNames.
// The table's use decides which.
struct Keyword {
  uint32_t value;
  const char16_t* name;
};
// ReadSymList uses 0 for an unknown type, so no type in this table may have that value.
const Keyword kTypes[] = {{kLineSymbolArc, u"ARC"}, {kLineSymbolPoint, u"PNT"}, {kLineSymbolPolygon, u"POL"}};
// ReadSLine takes 0 as no direction found, so 0 cannot stand for a direction here.
const Keyword kDirs[] = {{kDirRight, u"RIGHT"}, {kDirCenter, u"CENTER"}, {kDirLeft, u"LEFT"},
                         {kDirRightLeft, u"RIGHT_LEFT"}};
// These are bits and may be combined in one attribute.
const Keyword kDrawModes[] = {{kDrawBp, u"BP"},         {kDrawKahen, u"KAHEN"},   {kDrawKoteiS, u"KOTEI_S"},
                              {kDrawKoteiC, u"KOTEI_C"}, {kDrawKoteiE, u"KOTEI_E"}, {kDrawYohaku, u"YOHAKU"},
                              {kDrawCCalc, u"C_CALC"}};
const Keyword kMaskModes[] = {{0x2, u"RCT"}, {0x4, u"ORG"}, {0x8, u"USR"}, {0x10, u"LINE"}};
// Zero is a proper value here, so the mode is written with NameOf; a bit test would never find it.
const Keyword kMatModes[] = {{0, u"STD"}, {1, u"CRS"}, {2, u"RND"}};

// Compares the whole value, so a combination of bits finds nothing and gives an empty text.
template <size_t N>
const char16_t* NameOf(const Keyword (&table)[N], uint32_t value) {
  for (const Keyword& k : table)
    if (k.value == value) return k.name;
  return u"";
}

// Joins the names of the bits that are set, in table order: 0x2 and 0x8 give "RCT | USR", which
// Tokens splits again at the blanks and the bar. Bits without a name are left out.
template <size_t N>
std::u16string BitNames(const Keyword (&table)[N], uint32_t bits) {
  std::u16string out;
  for (const Keyword& k : table) {
    if (!(bits & k.value)) continue;
    if (!out.empty()) out += u" | ";
    out += k.name;
  }
  return out;
}

// Splits a keyword or number text at blanks, tabs, commas, semicolons,
// vertical bars and line breaks; double quotes round the text are dropped.
// Texts are looked at up to 1024 characters.
std::vector<std::u16string> Tokens(const char16_t* text) {
  std::vector<std::u16string> out;
  std::u16string cur;
  int seen = 0;
  for (const char16_t* p = text; p != nullptr && *p != 0 && seen < 1024; ++p, ++seen) {
    const char16_t c = *p;
    if (c == u' ' || c == u'\t' || c == u',' || c == u';' || c == u'|' || c == u'\r' || c == u'\n' || c == u'"') {
      // Separators in a row make no empty token, so a left-out number does not keep its place:
      // "1,,2" gives two tokens, not three.
      if (!cur.empty()) out.push_back(cur), cur.clear();
    } else {
      cur += c;
    }
  }
  // The last token has no separator behind it and is added here.
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// The element text without the double quotes the writer puts round it.
std::u16string Unquoted(const COXParserElement* e) {
  // Unescaping comes first, so quotes written as entities are dropped as well.
  std::u16string t = QyXmlUnescape(QyXmlElementTextPtr(e));
  std::u16string out;
  for (char16_t c : t)
    if (c != u'"') out += c;
  return out;
}

// Narrowing character by character is enough for the ASCII of a number. strtod stops at the first
// character that does not fit and gives 0 when there is no number at all; its decimal sign follows
// the C locale.
double ToDouble(const std::u16string& s) {
  std::string narrow(s.begin(), s.end());
  return std::strtod(narrow.c_str(), nullptr);
}

bool Is(const char16_t* name, const char16_t* want) { return XmlEqualsNoCase(name, want); }

const COXAttribute* Attr(const COXParserElement* e, const char16_t* name) { return e->FindAttributeNoCase(name); }

// Fails only when the attribute is missing, and then leaves the target as it was. Callers rely on
// this for their defaults, as ReadGroup does with its 0.
bool AttrInt(const COXParserElement* e, const char16_t* name, int32_t* out) {
  const COXAttribute* a = Attr(e, name);
  if (a == nullptr) return false;
  *out = QyXmlAttrInt(a);
  return true;
}

bool AttrDouble(const COXParserElement* e, const char16_t* name, double* out) {
  const COXAttribute* a = Attr(e, name);
  if (a == nullptr) return false;
  *out = QyXmlAttrDouble(a);
  return true;
}

// A narrow text field from an attribute, in at most capacity - 1 bytes and
// its terminator; empty when it needs more.
bool AttrNarrow(const COXParserElement* e, const char16_t* name, char* field, int capacity) {
  const COXAttribute* a = Attr(e, name);
  if (a == nullptr) return false;
  // The whole field is cleared so that no old bytes remain behind a shorter text.
  std::memset(field, 0, static_cast<size_t>(capacity));
  const std::u16string text = QyXmlAttrText(a);
  QyWideToAnsiBuf(text.c_str(), field, capacity);
  return true;
}

// The text is widened before escaping, because the escape works on wide characters.
std::u16string Escaped(const char* narrow) {
  std::u16string wide;
  QyAnsiToCString(wide, narrow);
  return QyXmlEscape(wide, 1);
}

std::u16string Num(double v) { return QyFormatDoubleCompact(v); }

// to_string yields only ASCII digits and a minus sign, so widening them one by one is right.
std::u16string Int(int v) {
  const std::string digits = std::to_string(v);
  return std::u16string(digits.begin(), digits.end());
}

// Visits the direct children only and passes over texts and other objects. The cast relies on the
// IsElement test before it.
template <class F>
void ForEachElement(const COXParserElement* e, F f) {
  for (int i = 0; i < e->NumObjects(); ++i) {
    const COXParserObject* o = e->GetObject(i);
    if (o != nullptr && o->IsElement()) f(static_cast<const COXParserElement*>(o));
  }
}

// Reads the children of a group element into at most N records; the count
// of records taken.
template <class T, class Reader>
int ReadGroup(const COXParserElement* group, const char16_t* childName, std::vector<T>& out, Reader read) {
  // A missing N counts as 0, so such a group is read as empty.
  int32_t n = 0;
  AttrInt(group, u"N", &n);
  // The old records go even when N is 0, so a second group of the same name replaces the first
  // instead of adding to it.
  out.clear();
  if (n <= 0) return 0;
  out.reserve(static_cast<size_t>(n));
  ForEachElement(group, [&](const COXParserElement* child) {
    // N is an upper limit on records taken, not on children looked at. With N at 3 and four
    // children of which the second is refused, the first, third and fourth are taken.
    if (static_cast<int>(out.size()) >= n || !Is(child->GetName(), childName)) return;
    T record{};
    // A record that cannot be read is dropped alone; the group goes on with the next child.
    if (read(child, &record)) out.push_back(std::move(record));
  });
  return static_cast<int>(out.size());
}

// Takes both element names, though the writer uses only POS. Several lists are joined in document
// order, and the third coordinate is set to 0.
int ReadUsrPoints(const COXParserElement* e, std::vector<_SYMPOINT>& points) {
  points.clear();
  ForEachElement(e, [&](const COXParserElement* child) {
    if (!Is(child->GetName(), u"POINTS") && !Is(child->GetName(), u"POS")) return;
    QyArray<_FPOINT> list;
    QyXmlTextDPointList(child, list);
    for (int i = 0; i < list.GetSize(); ++i) points.push_back(_SYMPOINT{list[i].x, list[i].y, 0});
  });
  return static_cast<int>(points.size());
}

}  // namespace

// ---- Writing ------------------------------------------------------------------------

int CLineSymbol::WriteXml(OrvXmlWrite* writer, int level, int) {
  // A table of several lists stays one document under the library's element.
  writer->WriteLineAt(level, u"<CLineSymbol>");
  // Empty slots are passed over. A list that fails ends the loop, but the closing tag still
  // follows, so the element stays balanced.
  for (int i = 0; i < listCount; ++i)
    if (lists[i] != nullptr && !WriteSymList(writer, level + 1, *lists[i])) break;
  writer->WriteLineAt(level, u"</CLineSymbol>");
  return 1;
}

int CLineSymbol::WriteSymList(OrvXmlWrite* w, int level, const _SYMLIST& list) {
  // WriteSymDef and WritePart choose their fields and names by this member, so it has to be set
  // before they run. The reader uses the same member.
  readType = list.type;
  w->WriteLineAt(level, u"<SYMLIST TITLE=\"" + Escaped(list.title) + u"\" KEY=\"" + Int(list.key) + u"\" TYPE=\"" +
                            NameOf(kTypes, list.type) + u"\" ID=\"" + Int(list.id) + u"\" EDIT=\"" + Int(list.edit) +
                            u"\" TIME=\"" + Int(list.time) + u"\">");
  if (list.defCount > 0) {
    w->WriteLine(level + 1, u"<SYMDEF_DEF N=\"%d\">", list.defCount);
    // N is written from the stored count, while the loop is also held to the vector's size so that
    // a larger count cannot run past it.
    for (int i = 0; i < list.defCount && i < static_cast<int>(list.defs.size()); ++i)
      if (!WriteSymDef(w, level + 2, list.defs[static_cast<size_t>(i)])) return 0;
    w->WriteLineAt(level + 1, u"</SYMDEF_DEF>");
  }
  if (list.phaseCount > 0) {
    w->WriteLine(level + 1, u"<USRPHASE_DEF N=\"%d\">", list.phaseCount);
    for (int i = 0; i < list.phaseCount && i < static_cast<int>(list.phases.size()); ++i)
      if (!WriteUsrPhase(w, level + 2, list.phases[static_cast<size_t>(i)])) return 0;
    w->WriteLineAt(level + 1, u"</USRPHASE_DEF>");
  }
  w->WriteLineAt(level, u"</SYMLIST>");
  return 1;
}

// The set of elements grows with the list's type: an arc writes only the draw colour, a point adds
// the mask and rectangle values, and a polygon also DXY and MATMODE. Line and part groups follow
// for any type.
int CLineSymbol::WriteSymDef(OrvXmlWrite* w, int level, const _SYMDEF& def) {
  w->WriteLineAt(level, u"<SYMDEF ID=\"" + Int(def.id) + u"\" ATTR=\"" + Int(def.attr) + u"\" NAME=\"" +
                            Escaped(def.name) + u"\">");
  const int in = level + 1;
  // Puts double quotes round the text, which Unquoted takes off again on reading. The blank before
  // the closing tag is only for the colours.
  auto value = [&](const char16_t* name, const std::u16string& text, bool blankAfter) {
    w->WriteLineAt(in, u"<" + std::u16string(name) + u"> \"" + text + u"\"" + (blankAfter ? u" " : u"") + u"</" +
                           name + u">");
  };
  value(u"DRAWCOLOR", QyColorToText(def.drawColor), true);
  if (readType != kLineSymbolArc) {
    value(u"MASKCOLOR", QyColorToText(def.maskColor), true);
    value(u"RECT", Num(def.rect[0]) + u"," + Num(def.rect[1]) + u"," + Num(def.rect[2]) + u"," + Num(def.rect[3]),
          false);
    if (readType == kLineSymbolPolygon) {
      value(u"DXY", Num(def.dxy[0]) + u"," + Num(def.dxy[1]), false);
      value(u"MATMODE", NameOf(kMatModes, static_cast<uint32_t>(def.matMode)), false);
    }
    value(u"MASKMODE", BitNames(kMaskModes, def.maskMode), false);
    value(u"MASKWIDTH", Num(def.maskWidth[0]) + u"," + Num(def.maskWidth[1]), false);
  }
  if (def.lineCount > 0) {
    w->WriteLine(in, u"<LINE_DEF N=\"%d\">", def.lineCount);
    for (int i = 0; i < def.lineCount && i < static_cast<int>(def.lines.size()); ++i)
      WriteSLine(w, in + 1, def.lines[static_cast<size_t>(i)]);
    w->WriteLineAt(in, u"</LINE_DEF>");
  }
  if (def.partCount > 0) {
    w->WriteLine(in, u"<PART_DEF N=\"%d\">", def.partCount);
    for (int i = 0; i < def.partCount && i < static_cast<int>(def.parts.size()); ++i)
      WritePart(w, in + 1, def.parts[static_cast<size_t>(i)]);
    w->WriteLineAt(in, u"</PART_DEF>");
  }
  w->WriteLineAt(level, u"</SYMDEF>");
  return 1;
}

int CLineSymbol::WriteSLine(OrvXmlWrite* w, int level, const _SLINE& s) {
  w->WriteLineAt(level, u"<SLINE DIR=\"" + std::u16string(NameOf(kDirs, static_cast<uint32_t>(s.dir))) +
                            u"\" LEN=\"" + Num(s.len) + u"\" DRAWMODE=\"" + BitNames(kDrawModes, s.drawMode) +
                            u"\" CHK_F=\"" + Int(s.chkF) + u"\" RPT_LEN=\"" + Num(s.rptLen) + u"\" STP_LEN=\"" +
                            Num(s.stpLen) + u"\" EDP_LEN=\"" + Num(s.edpLen) + u"\">");
  const int in = level + 1;
  if (s.partCount > 0) {
    w->WriteLine(in, u"<PART_DEF N=\"%d\">", s.partCount);
    for (int i = 0; i < s.partCount && i < static_cast<int>(s.parts.size()); ++i)
      WritePart(w, in + 1, s.parts[static_cast<size_t>(i)]);
    w->WriteLineAt(in, u"</PART_DEF>");
  }
  // Ties each element name to its index list. ReadSLine keeps the same pairs, so a new group has
  // to be added in both places.
  const std::pair<const char16_t*, const std::vector<int32_t>*> groups[] = {
      {u"STP", &s.stp}, {u"EDP", &s.edp}, {u"RPT", &s.rpt}, {u"LIN", &s.lin}, {u"ETC", &s.etc}};
  for (const auto& [name, list] : groups) {
    // An empty group is left out, and the reader then finds an empty list just the same.
    if (list->empty()) continue;
    // N must equal the number of indices that follow, because ReadSLine refuses the whole strand
    // otherwise.
    w->WriteLineAt(in, u"<" + std::u16string(name) + u" N=\"" + Int(static_cast<int>(list->size())) + u"\">");
    w->WriteIntList(in + 1, list->data(), static_cast<int>(list->size()));
    w->WriteLineAt(in, u"</" + std::u16string(name) + u">");
  }
  w->WriteLineAt(level, u"</SLINE>");
  return 1;
}

// A function unknown to the list's type writes nothing and answers 0. The callers go on with the
// next part.
int CLineSymbol::WritePart(OrvXmlWrite* w, int level, const _SYMPART& part) {
  const PartName* name = PartByCode(readType, part.func);
  if (name == nullptr) return 0;
  std::u16string line = u"<PART FUNC=\"" + std::u16string(name->func) + u"\" FLAG=\"" + Int(part.flag) + u"\"";
  // The order has to match the names in the PartName rows.
  const double values[6] = {part.p1, part.p2, part.p3, part.p4, part.p5, part.p6};
  const bool pointList = readType != kLineSymbolArc;
  // Stops at the first missing name, so only the values a function uses are written: an arc SPC
  // gets L from p1 and nothing more.
  for (int i = 0; i < 6 && name->values[i] != nullptr; ++i) {
    // These two point functions have a tab before SANG. To an XML reader a tab and a blank between
    // attributes are the same.
    const bool tab = pointList && (part.func == kPntVwv || part.func == kPntCln) &&
                     std::u16string(name->values[i]) == u"SANG";
    line += (tab ? u"\t" : u" ") + std::u16string(name->values[i]) + u"=\"" + Num(values[i]) + u"\"";
  }
  w->WriteLineAt(level, line + u"/>");
  return 1;
}

// The counts decide whether a group is written and give its N, but the loops run over the whole
// vectors, so count and vector have to agree.
int CLineSymbol::WriteUsrPhase(OrvXmlWrite* w, int level, const _USRPHASE& phase) {
  w->WriteLine(level, u"<USRPHASE ID=\"%d\">", phase.id);
  if (phase.lineCount > 0) {
    w->WriteLine(level + 1, u"<USRLINE_DEF N=\"%d\">", phase.lineCount);
    for (const _USRLINE& l : phase.lines) WriteUsrLine(w, level + 2, l);
    w->WriteLineAt(level + 1, u"</USRLINE_DEF>");
  }
  if (phase.circleCount > 0) {
    w->WriteLine(level + 1, u"<USRCIRCLE_DEF N=\"%d\">", phase.circleCount);
    for (const _USRCIRCLE& c : phase.circles) WriteUsrCircle(w, level + 2, c);
    w->WriteLineAt(level + 1, u"</USRCIRCLE_DEF>");
  }
  w->WriteLineAt(level, u"</USRPHASE>");
  return 1;
}

// The points are copied into _FPOINT because WritePointList takes an array of that type.
static void WriteUsrPointList(OrvXmlWrite* w, int level, const std::vector<_SYMPOINT>& points) {
  std::vector<_FPOINT> p;
  for (const _SYMPOINT& s : points) p.emplace_back(s.x, s.y, s.z);
  w->WriteLineAt(level, u"<POS>");
  w->WritePointList(level + 1, p.data(), static_cast<int>(p.size()));
  w->WriteLineAt(level, u"</POS>");
}

// The stored n goes out as N, but the reader sets n from the points it finds.
int CLineSymbol::WriteUsrLine(OrvXmlWrite* w, int level, const _USRLINE& line) {
  w->WriteLineAt(level, u"<USRLINE N=\"" + Int(line.n) + u"\" W=\"" + Num(line.w) + u"\">");
  WriteUsrPointList(w, level + 1, line.points);
  w->WriteLineAt(level, u"</USRLINE>");
  return 1;
}

int CLineSymbol::WriteUsrCircle(OrvXmlWrite* w, int level, const _USRCIRCLE& circle) {
  w->WriteLineAt(level, u"<USRCIRCLE N=\"" + Int(circle.n) + u"\" W=\"" + Num(circle.w) + u"\" L=\"" +
                            Num(circle.l) + u"\">");
  WriteUsrPointList(w, level + 1, circle.points);
  w->WriteLineAt(level, u"</USRCIRCLE>");
  return 1;
}

// ---- Reading ------------------------------------------------------------------------

int CLineSymbol::ReadXml(COXParserElement* element, OrvBaseParser*) {
  // A 0 means the element is not a symbol list or the table has no room left. From here on the
  // answer is 1, even when the content is refused.
  if (element == nullptr || !Is(element->GetName(), u"SYMLIST") || listCount >= kLineSymbolMaxLists - 1) return 0;
  auto list = std::make_unique<_SYMLIST>();
  // A refused list is freed with its unique_ptr and the table stays as it was.
  if (!ReadSymList(element, list.get())) return 1;
  AppendList(std::move(list));
  return 1;
}

// All the attributes checked here are required. The type has to be settled before the children,
// and a list that ends up with neither definitions nor user phases is refused.
int CLineSymbol::ReadSymList(const COXParserElement* e, _SYMLIST* list) {
  if (!Is(e->GetName(), u"SYMLIST")) return 0;
  const COXAttribute* type = Attr(e, u"TYPE");
  // The title takes up to 42 bytes and its terminator. AttrNarrow fails only for a missing
  // attribute; a longer title is left empty and the list is still read.
  if (type == nullptr || !AttrNarrow(e, u"TITLE", list->title, 43) ||
      !AttrInt(e, u"KEY", &list->key) || !AttrInt(e, u"ID", &list->id) || !AttrInt(e, u"EDIT", &list->edit) ||
      !AttrInt(e, u"TIME", &list->time))
    return 0;
  const std::u16string typeName = QyXmlAttrText(type);
  list->type = 0;
  // The type name must match exactly, case included, unlike the keywords for directions and modes.
  for (const Keyword& k : kTypes)
    if (typeName == k.name) list->type = k.value;
  if (list->type == 0) return 0;
  // ReadPart picks its name table by this, so it has to be set before any child is read.
  readType = list->type;
  ForEachElement(e, [&](const COXParserElement* child) {
    if (Is(child->GetName(), u"SYMDEF_DEF")) {
      ReadGroup(child, u"SYMDEF", list->defs, [&](const COXParserElement* c, _SYMDEF* d) { return ReadSymDef(c, d); });
      list->defCount = static_cast<int32_t>(list->defs.size());
      int32_t n = 0;
      AttrInt(child, u"N", &n);
      // The capacity keeps the N of the document while the count holds the records taken: with N
      // at 5 and one definition refused, the capacity is 5 and the count 4.
      list->defCapacity = n > 0 ? n : 0;
    } else if (Is(child->GetName(), u"USRPHASE_DEF")) {
      ReadGroup(child, u"USRPHASE", list->phases,
                [&](const COXParserElement* c, _USRPHASE* p) { return ReadUsrPhase(c, p); });
      list->phaseCount = static_cast<int32_t>(list->phases.size());
      int32_t n = 0;
      AttrInt(child, u"N", &n);
      list->phaseCapacity = n > 0 ? n : 0;
    }
  });
  return list->defCount > 0 || list->phaseCount > 0 ? 1 : 0;
}

// ID, ATTR and NAME are required. The children may come in any order or be missing, in which case
// their fields keep the values of a fresh record; unknown children are ignored.
int CLineSymbol::ReadSymDef(const COXParserElement* e, _SYMDEF* def) {
  if (!AttrInt(e, u"ID", &def->id) || !AttrInt(e, u"ATTR", &def->attr) ||
      !AttrNarrow(e, u"NAME", def->name, sizeof def->name))
    return 0;
  ForEachElement(e, [&](const COXParserElement* c) {
    const char16_t* name = c->GetName();
    const std::u16string text = Unquoted(c);
    if (Is(name, u"DRAWCOLOR") || Is(name, u"MASKCOLOR")) {
      // A number sign anywhere in the text selects the hexadecimal form; other texts go to the
      // general colour parser.
      const uint32_t colour = text.find(u'#') != std::u16string::npos ? QyParseHexColor(text.c_str())
                                                                        : QyParseColor(text.c_str());
      (Is(name, u"DRAWCOLOR") ? def->drawColor : def->maskColor) = colour;
    } else if (Is(name, u"RECT")) {
      const std::vector<std::u16string> t = Tokens(text.c_str());
      // Missing numbers become 0 and surplus ones are ignored, so "1,2" gives 1, 2, 0, 0.
      for (int i = 0; i < 4; ++i) def->rect[i] = i < static_cast<int>(t.size()) ? ToDouble(t[static_cast<size_t>(i)]) : 0;
    } else if (Is(name, u"DXY") || Is(name, u"MASKWIDTH")) {
      const std::vector<std::u16string> t = Tokens(text.c_str());
      // Both elements hold two numbers, so one branch fills either field.
      double* pair = Is(name, u"DXY") ? def->dxy : def->maskWidth;
      for (int i = 0; i < 2; ++i) pair[i] = i < static_cast<int>(t.size()) ? ToDouble(t[static_cast<size_t>(i)]) : 0;
    } else if (Is(name, u"MATMODE")) {
      const std::vector<std::u16string> t = Tokens(text.c_str());
      // Only the first token counts, and an unknown word leaves the mode unchanged.
      for (const Keyword& k : kMatModes)
        if (!t.empty() && XmlEqualsNoCase(t[0], k.name)) def->matMode = static_cast<int32_t>(k.value);
    } else if (Is(name, u"MASKMODE")) {
      // Cleared first, so the mask ends up with just the named bits: "RCT | USR" gives 0x2 | 0x8,
      // that is 0xA. Unknown words add nothing.
      def->maskMode = 0;
      for (const std::u16string& token : Tokens(text.c_str()))
        for (const Keyword& k : kMaskModes)
          if (XmlEqualsNoCase(token, k.name)) def->maskMode |= k.value;
    } else if (Is(name, u"LINE_DEF")) {
      // The count is that of the lines taken, not the N of the document, so it matches the vector.
      def->lineCount =
          ReadGroup(c, u"SLINE", def->lines, [&](const COXParserElement* s, _SLINE* l) { return ReadSLine(s, l); });
    } else if (Is(name, u"PART_DEF")) {
      def->partCount =
          ReadGroup(c, u"PART", def->parts, [&](const COXParserElement* p, _SYMPART* r) { return ReadPart(p, r); });
    }
  });
  return 1;
}

// Reads one strand. Its parts and index groups may come in any order; a missing required
// attribute, an unknown direction or a wrong index count refuses it, and ReadGroup then drops it.
int CLineSymbol::ReadSLine(const COXParserElement* e, _SLINE* s) {
  const COXAttribute* dir = Attr(e, u"DIR");
  const COXAttribute* mode = Attr(e, u"DRAWMODE");
  if (dir == nullptr || mode == nullptr || !AttrDouble(e, u"LEN", &s->len) || !AttrInt(e, u"CHK_F", &s->chkF) ||
      !AttrDouble(e, u"RPT_LEN", &s->rptLen) || !AttrDouble(e, u"STP_LEN", &s->stpLen))
    return 0;
  const std::u16string dirName = QyXmlAttrText(dir);
  s->dir = 0;
  for (const Keyword& k : kDirs)
    if (XmlEqualsNoCase(dirName, k.name)) s->dir = static_cast<int32_t>(k.value);
  // A strand needs a known direction, while unknown draw modes below are merely ignored.
  if (s->dir == 0) return 0;
  s->drawMode = 0;
  const std::u16string modes = QyXmlAttrText(mode);
  for (const std::u16string& token : Tokens(modes.c_str()))
    for (const Keyword& k : kDrawModes)
      if (XmlEqualsNoCase(token, k.name)) s->drawMode |= k.value;
  // The end length is optional: without the attribute the field stays as it was.
  AttrDouble(e, u"EDP_LEN", &s->edpLen);
  // A return inside the lambda leaves only that child, so a failure is noted here and checked
  // after the loop.
  bool ok = true;
  ForEachElement(e, [&](const COXParserElement* c) {
    const char16_t* name = c->GetName();
    if (Is(name, u"PART_DEF")) {
      s->partCount =
          ReadGroup(c, u"PART", s->parts, [&](const COXParserElement* p, _SYMPART* r) { return ReadPart(p, r); });
      return;
    }
    const std::pair<const char16_t*, std::vector<int32_t>*> groups[] = {
        {u"STP", &s->stp}, {u"EDP", &s->edp}, {u"RPT", &s->rpt}, {u"LIN", &s->lin}, {u"ETC", &s->etc}};
    for (const auto& [group, list] : groups) {
      if (!Is(name, group)) continue;
      int32_t n = 0;
      AttrInt(c, u"N", &n);
      list->clear();
      // A group with N missing or 0 leaves its list empty and is no error.
      if (n <= 0) continue;
      QyArray<int> values;
      QyXmlTextIntList(c, values);
      // The indices must be as many as announced: N at 3 with two numbers refuses the whole
      // strand.
      if (values.GetSize() != n) ok = false;
      for (int i = 0; i < values.GetSize(); ++i) list->push_back(values[i]);
    }
  });
  if (!ok) return 0;
  // The counts are taken once all children are read, which keeps them equal to the lists even when
  // a group is missing or appears twice.
  s->stpCount = static_cast<int32_t>(s->stp.size());
  s->edpCount = static_cast<int32_t>(s->edp.size());
  s->rptCount = static_cast<int32_t>(s->rpt.size());
  s->linCount = static_cast<int32_t>(s->lin.size());
  s->etcCount = static_cast<int32_t>(s->etc.size());
  return 1;
}

// Depends on readType, set by ReadSymList, to tell arc functions from the others.
int CLineSymbol::ReadPart(const COXParserElement* e, _SYMPART* part) {
  const COXAttribute* func = Attr(e, u"FUNC");
  if (func == nullptr) return 0;
  const PartName* name = PartByName(readType, QyXmlAttrText(func));
  if (name == nullptr || !AttrInt(e, u"FLAG", &part->flag)) return 0;
  double* values[6] = {&part->p1, &part->p2, &part->p3, &part->p4, &part->p5, &part->p6};
  // Each value the function names has to be present, or the part is refused. Fields beyond its
  // names keep the values of a fresh record.
  for (int i = 0; i < 6 && name->values[i] != nullptr; ++i)
    if (!AttrDouble(e, name->values[i], values[i])) return 0;
  // The code comes from the table row, so the part holds a function its list type knows.
  part->func = name->code;
  return 1;
}

// Only the ID is required. Either group may be missing, which leaves its count as it was in the
// fresh record.
int CLineSymbol::ReadUsrPhase(const COXParserElement* e, _USRPHASE* phase) {
  if (!AttrInt(e, u"ID", &phase->id)) return 0;
  ForEachElement(e, [&](const COXParserElement* c) {
    if (Is(c->GetName(), u"USRLINE_DEF"))
      phase->lineCount = ReadGroup(c, u"USRLINE", phase->lines,
                                   [&](const COXParserElement* l, _USRLINE* r) { return ReadUsrLine(l, r); });
    else if (Is(c->GetName(), u"USRCIRCLE_DEF"))
      phase->circleCount = ReadGroup(c, u"USRCIRCLE", phase->circles,
                                     [&](const COXParserElement* l, _USRCIRCLE* r) { return ReadUsrCircle(l, r); });
  });
  return 1;
}

// N must be present, but n is set from the points actually read, so the two cannot disagree in
// memory.
int CLineSymbol::ReadUsrLine(const COXParserElement* e, _USRLINE* line) {
  int32_t n = 0;
  if (!AttrInt(e, u"N", &n) || !AttrDouble(e, u"W", &line->w)) return 0;
  line->n = ReadUsrPoints(e, line->points);
  // A line without points is refused and left out of its phase.
  return line->n > 0 ? 1 : 0;
}

// Works like ReadUsrLine, with L required as well. The point list may hold several points, and n
// tells how many.
int CLineSymbol::ReadUsrCircle(const COXParserElement* e, _USRCIRCLE* circle) {
  int32_t n = 0;
  if (!AttrInt(e, u"N", &n) || !AttrDouble(e, u"W", &circle->w) || !AttrDouble(e, u"L", &circle->l)) return 0;
  circle->n = ReadUsrPoints(e, circle->points);
  return circle->n > 0 ? 1 : 0;
}
