// The table's XML form: <OrvDb> with the title, status and display
// settings, the font, the external link, the field definitions, the special
// rows, the records and the search settings; one line per element.
#include "attrdb/orv_db_xml.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_note_def.h"
#include "core/orv_base_parser.h"
#include "core/orv_xml_write.h"
#include "net/qy_xml_values.h"
#include "net/xml_node.h"
#include "platform/plat_fs.h"
#include "platform/plat_logfont.h"
#include "platform/plat_utf8.h"
#include "platform/plat_wformat.h"

namespace {

constexpr int kAlignCentre = 1, kAlignRight = 2;
constexpr int kCellUnits = 16384;
constexpr size_t kNameLimit = 255, kHeadTailLimit = 31, kFaceLimit = 31;
constexpr int kRankedMode = 2;
constexpr uint8_t kDateTimeType = 23;
constexpr size_t kRankRefUnits = 256;
constexpr int kSpecialRows = 3;  // rows 0, -1 and -2

struct FlagName {
  int32_t bit;
  const char16_t* name;
};
constexpr FlagName kFlags[] = {{kOrvDispRelation, u"Relation"},
                               {kOrvDispExponent, u"Exponent"},
                               {kOrvDispIgc, u"IGC"},
                               {kOrvDispHex, u"HEX"},
                               {kOrvDispCurrency, u"Currency"}};

bool Is(const char16_t* a, const char16_t* b) { return a && b && plat::EqualIgnoreCase(a, b); }

std::u16string Esc(const std::u16string& text) { return QyXmlEscape(text, 1); }
std::u16string Num(int64_t v) { return plat::Format(u"%lld", static_cast<long long>(v)); }

// A cell text escaped, its carriage returns as character references: a
// reader turns a bare CR LF into LF, and the cell reads back as it was.
std::u16string CellEsc(const std::u16string& text) {
  const std::u16string escaped = Esc(text);
  if (escaped.find(u'\r') == std::u16string::npos) return escaped;
  std::u16string out;
  for (char16_t c : escaped) {
    if (c == u'\r') out += u"&#13;";
    else out += c;
  }
  return out;
}

void Element(OrvXmlWrite* w, int level, const char16_t* name, const std::u16string& text) {
  w->WriteLineAt(level, std::u16string(u"<") + name + u">" + Esc(text) + u"</" + name + u">");
}

std::u16string Text(const COXParserElement* e) { return QyXmlUnescape(QyXmlElementTextPtr(e)); }

std::u16string Cut(std::u16string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

void CopyInto(char16_t* target, size_t units, const std::u16string& text) {
  std::memset(target, 0, units * sizeof(char16_t));
  std::memcpy(target, text.data(), std::min(text.size(), units - 1) * sizeof(char16_t));
}

// A connection text without its password entries ("PWD=...;",
// "Password=...;"), which never go into the XML form.
std::u16string WithoutPassword(const std::u16string& connect) {
  std::u16string out;
  size_t at = 0;
  while (at <= connect.size()) {
    size_t end = connect.find(u';', at);
    if (end == std::u16string::npos) end = connect.size();
    const std::u16string part = connect.substr(at, end - at);
    const size_t eq = part.find(u'=');
    std::u16string key = part.substr(0, eq);
    while (!key.empty() && key.front() == u' ') key.erase(key.begin());
    while (!key.empty() && key.back() == u' ') key.pop_back();
    if (!(eq != std::u16string::npos && (Is(key.c_str(), u"PWD") || Is(key.c_str(), u"Password")))) {
      if (!out.empty()) out += u';';
      out += part;
    }
    at = end + 1;
  }
  while (!out.empty() && out.back() == u';') out.pop_back();
  if (!connect.empty() && connect.back() == u';' && !out.empty()) out += u';';
  return out;
}

template <class Visit>
void ForChildren(const COXParserElement* element, Visit visit) {
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    if (object && object->IsElement()) visit(static_cast<const COXParserElement*>(object));
  }
}

int AttrInt(const COXParserElement* e, const char16_t* name, int fallback = 0) {
  const COXAttribute* a = e->FindAttributeNoCase(name);
  return a ? QyXmlAttrInt(a) : fallback;
}

// A reader of one element (or attribute) of a name, as rows of the tables
// that dispatch on names; names compare ignoring case, the first row of the
// name reads.
template <class Target, class Node>
struct NamedReader {
  const char16_t* name;
  void (*read)(Target& target, const Node* node);
};

template <class Target, class Node, size_t N>
bool ReadNamed(const NamedReader<Target, Node> (&table)[N], const char16_t* name, Target& target, const Node* node) {
  for (const NamedReader<Target, Node>& row : table)
    if (Is(name, row.name)) {
      row.read(target, node);
      return true;
    }
  return false;
}

// A link's texts by the names of their elements; its Mode is a number.
template <class Link>
struct LinkText {
  const char16_t* name;
  std::u16string Link::*field;
};
const LinkText<OrvDaoLink> kDaoLinkTexts[] = {
    {u"Title", &OrvDaoLink::Title},  {u"Path", &OrvDaoLink::Path},           {u"Connect", &OrvDaoLink::Connect},
    {u"SQL", &OrvDaoLink::SQL},      {u"TableName", &OrvDaoLink::TableName}, {u"QueryName", &OrvDaoLink::QueryName},
};
const LinkText<OrvAdoLink> kAdoLinkTexts[] = {
    {u"Connect", &OrvAdoLink::Connect},     {u"User", &OrvAdoLink::User},         {u"SQL", &OrvAdoLink::SQL},
    {u"TableName", &OrvAdoLink::TableName}, {u"ProcName", &OrvAdoLink::ProcName},
};

template <class Link, size_t N>
Link ReadLink(const COXParserElement* e, const LinkText<Link> (&texts)[N]) {
  Link link;
  ForChildren(e, [&](const COXParserElement* c) {
    const char16_t* n = c->GetName();
    if (Is(n, u"Mode")) {
      link.Mode = QyXmlElementInt(c);
      return;
    }
    for (const LinkText<Link>& text : texts)
      if (Is(n, text.name)) {
        link.*text.field = Text(c);
        return;
      }
  });
  return link;
}

std::u16string RankRef(const OrvRankDef& rank) {
  const auto* units = reinterpret_cast<const char16_t*>(rank.head);
  size_t n = 0;
  while (n < kRankRefUnits && units[n]) ++n;
  return std::u16string(units, n);
}

struct RankEntry {
  int32_t rank = 0;
  double range0 = 0, range1 = 0;
};

RankEntry RankAt(const OrvRankDef& def, size_t i) {
  RankEntry e;
  std::memcpy(&e.rank, def.ranks[i].data(), 4);
  std::memcpy(&e.range0, def.ranks[i].data() + 8, 8);
  std::memcpy(&e.range1, def.ranks[i].data() + 16, 8);
  return e;
}

void WriteFieldDef(OrvXmlWrite* w, int level, const OrvDbField& f) {
  std::u16string flags;
  for (const FlagName& flag : kFlags)
    if (f.DispFlags & flag.bit) flags += std::u16string(u" ") + flag.name + u"=\"1\"";
  w->WriteLineAt(level, u"<FieldDef Name=\"" + Esc(f.Name) + u"\" Type=\"" + OrvDbTypeName(f.Type) + u"\" Align=\"" +
                            OrvDbAlignName(f.Align) + u"\"" + flags);
  w->WriteLineAt(level, plat::Format(u"  FieldSize=\"%d\" Disp1=\"%d\" Disp2=\"%d\"", f.FieldSize, f.Disp1, f.Disp2));
  w->WriteLineAt(level, plat::Format(u"  DispKeyF=\"%d\" DispKeyB=\"%d\" RenderKey=\"%d\" RenderMainKey=\"%d\" "
                                     u"RenderSubKey=\"%d\" AttachKey=\"%d\" SearchKey=\"%d\"",
                                     f.DispKeyF, f.DispKeyB, f.RenderKey, f.RenderKey, f.RenderSubKey, f.AttachKey,
                                     f.SearchKey));
  const std::u16string dateForms =
      f.Type == kDateTimeType
          ? plat::Format(u" DateTimeType=\"%02X\" DateTimeTypeEx=\"%02X\"", f.DateTimeType, f.DateTimeTypeEx)
          : u"";
  w->WriteLineAt(level, plat::Format(u"  HideWin=\"%d\" HideInq=\"%d\" HideMenu=\"%d\" HideSrch=\"%d\" Qdisp=\"%d\" ",
                                     f.Hide[0], f.Hide[1], f.Hide[2], f.Hide[3], f.Qdisp) +
                            dateForms + u">");
  const int in = level + 1;
  w->WriteLineAt(in, plat::Format(u"<Head Hide=\"%d\">", f.HeadHide) + Esc(Cut(f.Head, kHeadTailLimit)) + u"</Head>");
  w->WriteLineAt(in, plat::Format(u"<Tail Hide=\"%d\">", f.TailHide) + Esc(Cut(f.Tail, kHeadTailLimit)) + u"</Tail>");
  if (static_cast<uint32_t>(f.DbLinkStatus) > 0) {
    w->WriteLineAt(in, plat::Format(u"<DataBaseLink Status=\"%d\" Mode=\"%d\">", f.DbLinkStatus, f.DbLinkMode));
    Element(w, in + 1, u"DbName", f.DbName);
    if (f.RefField[0]) Element(w, in + 1, u"RefField", f.RefField);
    Element(w, in + 1, u"KeyField", f.KeyField);
    Element(w, in + 1, u"MapField", f.MapField);
    w->WriteLineAt(in, u"</DataBaseLink>");
  }
  const char16_t* calc = f.GetCalcText();
  if (calc && calc[0]) {
    const int active = (f.CalcMode == 1 || f.CalcMode == 3) && f.Stored == 0;
    w->WriteLineAt(in, plat::Format(u"<FieldCalc Flag=\"%d\">", active) + Esc(calc) + u"</FieldCalc>");
  }
  if (f.rankDef && !f.rankDef->ranks.empty()) {
    w->WriteLineAt(in, plat::Format(u"<FieldRank  Flag=\"%d\" Ref=\"", f.CalcMode == kRankedMode ? 1 : 0) +
                           Esc(Cut(RankRef(*f.rankDef), kNameLimit)) + u"\">");
    for (size_t i = 0; i < f.rankDef->ranks.size(); ++i) {
      const RankEntry e = RankAt(*f.rankDef, i);
      w->WriteLineAt(in + 1, plat::Format(u"<RankDef Rank=\"%d\" Range0=\"", e.rank) + QyFormatDoubleCompact(e.range0) +
                                 u"\" Range1=\"" + QyFormatDoubleCompact(e.range1) + u"\"/>");
    }
    w->WriteLineAt(in, u"</FieldRank>");
  }
  if (f.GetNoteDef()) f.GetNoteDef()->WriteXml(w, in);
  w->WriteLineAt(level, u"</FieldDef>");
}

uint8_t AttrByte(const COXAttribute* a) { return static_cast<uint8_t>(QyXmlAttrInt(a)); }

uint8_t AttrHexByte(const COXAttribute* a) {
  return static_cast<uint8_t>(std::strtoul(plat::ToUtf8(QyXmlAttrText(a)).c_str(), nullptr, 16));
}

using FieldAttr = NamedReader<OrvDbField, COXAttribute>;
// A field definition's attributes; the display flags are read by kFlags.
const FieldAttr kFieldAttrs[] = {
    {u"Name", [](OrvDbField& f, const COXAttribute* a) { CopyInto(f.Name, 256, Cut(QyXmlAttrText(a), kNameLimit)); }},
    {u"Type", [](OrvDbField& f, const COXAttribute* a) { f.Type = OrvDbTypeFromName(QyXmlAttrText(a).c_str()); }},
    {u"Align", [](OrvDbField& f, const COXAttribute* a) { f.Align = OrvDbAlignFromName(QyXmlAttrText(a).c_str()); }},
    {u"DateTimeType", [](OrvDbField& f, const COXAttribute* a) { f.DateTimeType = AttrHexByte(a); }},
    {u"DateTimeTypeEx", [](OrvDbField& f, const COXAttribute* a) { f.DateTimeTypeEx = AttrHexByte(a); }},
    {u"DispKeyF", [](OrvDbField& f, const COXAttribute* a) { f.DispKeyF = AttrByte(a); }},
    {u"DispKeyB", [](OrvDbField& f, const COXAttribute* a) { f.DispKeyB = AttrByte(a); }},
    {u"RenderKey", [](OrvDbField& f, const COXAttribute* a) { f.RenderKey = AttrByte(a); }},
    {u"RenderMainKey", [](OrvDbField& f, const COXAttribute* a) { f.RenderKey = AttrByte(a); }},
    {u"RenderSubKey", [](OrvDbField& f, const COXAttribute* a) { f.RenderSubKey = AttrByte(a); }},
    {u"AttachKey", [](OrvDbField& f, const COXAttribute* a) { f.AttachKey = AttrByte(a); }},
    {u"SearchKey", [](OrvDbField& f, const COXAttribute* a) { f.SearchKey = AttrByte(a); }},
    {u"HideWin", [](OrvDbField& f, const COXAttribute* a) { f.Hide[0] = AttrByte(a); }},
    {u"HideInq", [](OrvDbField& f, const COXAttribute* a) { f.Hide[1] = AttrByte(a); }},
    {u"HideMenu", [](OrvDbField& f, const COXAttribute* a) { f.Hide[2] = AttrByte(a); }},
    {u"HideSrch", [](OrvDbField& f, const COXAttribute* a) { f.Hide[3] = AttrByte(a); }},
    {u"Qdisp", [](OrvDbField& f, const COXAttribute* a) { f.Qdisp = AttrByte(a); }},
    {u"Lock", [](OrvDbField& f, const COXAttribute* a) { f.Lock = AttrByte(a); }},
    {u"FieldSize", [](OrvDbField& f, const COXAttribute* a) { f.FieldSize = QyXmlAttrInt(a); }},
    {u"Disp1", [](OrvDbField& f, const COXAttribute* a) { f.Disp1 = QyXmlAttrInt(a); }},
    {u"Disp2", [](OrvDbField& f, const COXAttribute* a) { f.Disp2 = QyXmlAttrInt(a); }},
    {u"ModeEx", [](OrvDbField& f, const COXAttribute* a) { f.ModeEx = QyXmlAttrInt(a); }},
    {u"CharSize", [](OrvDbField& f, const COXAttribute* a) { f.CharSize = QyXmlAttrInt(a); }},
};

void ReadHeadOrTail(const COXParserElement* c, char16_t (&text)[32], uint8_t& hide) {
  CopyInto(text, 32, Cut(Text(c), kHeadTailLimit));
  hide = static_cast<uint8_t>(AttrInt(c, u"Hide", 1));
}

void ReadFieldRank(OrvDbField& f, const COXParserElement* c) {
  OrvRankDef rank;
  if (AttrInt(c, u"Flag") == 1) f.CalcMode = kRankedMode;
  if (const COXAttribute* ref = c->FindAttributeNoCase(u"Ref")) {
    const std::u16string text = Cut(QyXmlAttrText(ref), kNameLimit);
    std::memcpy(rank.head, text.data(), text.size() * sizeof(char16_t));
  }
  ForChildren(c, [&](const COXParserElement* entry) {
    if (!Is(entry->GetName(), u"RankDef")) return;
    std::array<uint8_t, 24> bytes{};
    const int32_t value = AttrInt(entry, u"Rank");
    double range0 = 0, range1 = 0;
    if (const COXAttribute* a = entry->FindAttributeNoCase(u"Range0")) range0 = QyXmlAttrDouble(a);
    if (const COXAttribute* a = entry->FindAttributeNoCase(u"Range1")) range1 = QyXmlAttrDouble(a);
    std::memcpy(bytes.data(), &value, 4);
    std::memcpy(bytes.data() + 8, &range0, 8);
    std::memcpy(bytes.data() + 16, &range1, 8);
    rank.ranks.push_back(bytes);
  });
  rank.SetCount(static_cast<int32_t>(rank.ranks.size()));
  f.SetRankDef(&rank);
}

// The names of a database link's parts and where they go.
struct LinkPart {
  const char16_t* name;
  char16_t (OrvDbField::*field)[256];
};
const LinkPart kDbLinkParts[] = {{u"DbName", &OrvDbField::DbName},
                                 {u"RefField", &OrvDbField::RefField},
                                 {u"KeyField", &OrvDbField::KeyField},
                                 {u"MapField", &OrvDbField::MapField}};

void ReadDbLink(OrvDbField& f, const COXParserElement* c) {
  f.DbLinkStatus = AttrInt(c, u"Status");
  f.DbLinkMode = AttrInt(c, u"Mode");
  ForChildren(c, [&](const COXParserElement* part) {
    for (const LinkPart& row : kDbLinkParts)
      if (Is(part->GetName(), row.name)) {
        CopyInto(f.*row.field, 256, Cut(Text(part), kNameLimit));
        return;
      }
  });
}

using FieldChild = NamedReader<OrvDbField, COXParserElement>;
// A field definition's child elements.
const FieldChild kFieldChildren[] = {
    {u"Head", [](OrvDbField& f, const COXParserElement* c) { ReadHeadOrTail(c, f.Head, f.HeadHide); }},
    {u"Tail", [](OrvDbField& f, const COXParserElement* c) { ReadHeadOrTail(c, f.Tail, f.TailHide); }},
    {u"FieldCalc",
     [](OrvDbField& f, const COXParserElement* c) {
       f.SetFieldCalc(Text(c).c_str());
       if (AttrInt(c, u"Flag") == 1) f.CalcMode = 1;
     }},
    {u"FieldRank", ReadFieldRank},
    {u"DataBaseLink", ReadDbLink},
    {u"NoteDef", [](OrvDbField& f, const COXParserElement* c) { f.SetNoteDef(c); }},
};

// A field definition from its element.
std::unique_ptr<OrvDbField> ReadFieldDef(const COXParserElement* e) {
  auto f = std::make_unique<OrvDbField>();
  for (int i = 0; i < e->NumAttributes(); ++i) {
    const COXAttribute* a = e->GetAttribute(i);
    const char16_t* name = a->GetName();
    if (ReadNamed(kFieldAttrs, name, *f, a)) continue;
    for (const FlagName& flag : kFlags)
      if (Is(name, flag.name) && QyXmlAttrInt(a) >= 1) f->DispFlags |= flag.bit;
  }
  ForChildren(e, [&](const COXParserElement* c) { ReadNamed(kFieldChildren, c->GetName(), *f, c); });
  return f;
}

// The cells of a row element's <Fd ID="n"> children into the row.
void ReadCells(OrvDb& table, const COXParserElement* e, int32_t row) {
  ForChildren(e, [&](const COXParserElement* cell) {
    if (!Is(cell->GetName(), u"Fd")) return;
    const int id = AttrInt(cell, u"ID");
    if (id > 0) table.SetCellParsed(id - 1, row, Text(cell).c_str(), 0);
  });
}

}  // namespace

const char16_t* OrvDbTypeName(int32_t type) { return OrvFieldTypeKeyword(type); }

int32_t OrvDbTypeFromName(const char16_t* name) { return OrvFieldTypeFromKeyword(name); }

const char16_t* OrvDbAlignName(int32_t align) {
  return align == kAlignRight ? u"RIGHT" : align == kAlignCentre ? u"CENTER" : u"LEFT";
}

int32_t OrvDbAlignFromName(const char16_t* name) {
  if (Is(name, u"RIGHT")) return kAlignRight;
  if (Is(name, u"CENTER")) return kAlignCentre;
  return 0;
}

int OrvDb::WriteXml(OrvXmlWrite* w, int level, int /*options*/) {
  const int noData = w->GetOption(u"NoData");
  const int in = level + 1;
  w->WriteLineAt(level, u"<OrvDb>");
  w->WriteOrvVersion(in);
  Element(w, in, u"Title", GetTitle());
  w->WriteLineAt(in, plat::Format(u"<Status>%d</Status>", GetStatus()));
  w->WriteLineAt(in, plat::Format(u"<DispMode>%d</DispMode>", dispMode));
  w->WriteLineAt(in, plat::Format(u"<LockField>%d</LockField>", lockField));
  w->WriteMemo(in, GetMemo());
  w->WriteLineAt(in, u"<Font Name=\"" + Esc(font->lfFaceName) + u"\" Height=\"" +
                         plat::Format(u"%.1f", std::abs(font->lfHeight) * 72.0 / 96.0) + u"\"/>");

  const bool either = linkedFlag || linkKept_;
  if (either && adoLink_.Mode == 0) {
    const OrvDaoLink link = daoLink_;
    w->WriteLineAt(in, plat::Format(u"<DAOLink Flag=\"%d\">", linkedFlag ? 1 : 0));
    w->WriteLineAt(in + 1, plat::Format(u"<Mode>%d</Mode>", link.Mode));
    Element(w, in + 1, u"Title", link.Title);
    Element(w, in + 1, u"Path", link.Path);
    Element(w, in + 1, u"Connect", WithoutPassword(link.Connect));
    Element(w, in + 1, u"SQL", link.SQL);
    Element(w, in + 1, u"TableName", link.TableName);
    Element(w, in + 1, u"QueryName", link.QueryName);
    w->WriteLineAt(in, u"</DAOLink>");
  } else if (either) {
    const OrvAdoLink link = adoLink_;
    w->WriteLineAt(in, plat::Format(u"<ADOLink Flag=\"%d\">", linkedFlag ? 1 : 0));
    w->WriteLineAt(in + 1, plat::Format(u"<Mode>%d</Mode>", link.Mode));
    Element(w, in + 1, u"Connect", WithoutPassword(link.Connect));
    Element(w, in + 1, u"User", link.User);
    Element(w, in + 1, u"TableName", link.TableName);
    Element(w, in + 1, u"SQL", link.SQL);
    Element(w, in + 1, u"ProcName", link.ProcName);
    w->WriteLineAt(in, u"</ADOLink>");
  }

  w->WriteLineAt(in, u"<FieldDefs>");
  for (const OrvDbField* f : fields_) WriteFieldDef(w, in + 1, *f);
  w->WriteLineAt(in, u"</FieldDefs>");

  std::vector<int> stored;
  for (int i = 0; i < GetFieldCount(); ++i)
    if (!IsFieldComputed(i)) stored.push_back(i);
  std::vector<char16_t> text(kCellUnits);
  auto writeCells = [&](int32_t row, int cellLevel) {
    for (int i : stored) {
      text[0] = 0;
      if (!GetCellText(i, row, text.data(), kCellUnits, 0) || !text[0]) continue;
      if (row > 0 && fields_[static_cast<size_t>(i)]->IsNull(row)) continue;
      w->WriteLineAt(cellLevel, plat::Format(u"<Fd ID=\"%d\">", i + 1) + CellEsc(text.data()) + u"</Fd>");
    }
  };
  if (!stored.empty()) {
    w->WriteLineAt(in, u"<ExRecords>");
    for (int id = 0; id < kSpecialRows; ++id) {
      w->WriteLineAt(in + 1, plat::Format(u"<ExRec ID=\"%d\">", id));
      writeCells(-id, in + 2);
      w->WriteLineAt(in + 1, u"</ExRec>");
    }
    w->WriteLineAt(in, u"</ExRecords>");
  }
  if (!linkedFlag && !noData) {
    w->WriteLineAt(in, plat::Format(u"<Records Num=\"%d\">", recordCount_));
    if (!stored.empty())
      for (int32_t r = 1; r <= recordCount_; ++r) {
        w->WriteLineAt(in + 1, IsRecordSelected(r) ? u"<Rec M=\"1\">" : u"<Rec>");
        writeCells(r, in + 2);
        w->WriteLineAt(in + 1, u"</Rec>");
      }
    w->WriteLineAt(in, u"</Records>");
  }
  w->SetBaseLevel(in);
  searchOptions.WriteXml(w);
  w->SetBaseLevel(0);
  w->WriteLineAt(level, u"</OrvDb>\r\n");
  return 1;
}

int OrvDb::ReadXml(COXParserElement* element, OrvBaseParser* parser) {
  if (!element || !element->IsElement() || !element->GetName() || !element->GetName()[0]) return 0;
  const char16_t* name = element->GetName();
  if (Is(name, u"OrvDb")) {
    OnXmlReadEnd(parser);
    return 1;
  }
  const bool inTable = parser && parser->IsInside(u"OrvDb", 1);
  // The table's own elements, directly inside it.
  static const NamedReader<OrvDb, COXParserElement> kTableElements[] = {
      {u"Title", [](OrvDb& t, const COXParserElement* e) { t.SetTitle(Text(e).c_str()); }},
      {u"Status", [](OrvDb& t, const COXParserElement* e) { t.SetStatus(QyXmlElementInt(e)); }},
      {u"DispMode", [](OrvDb& t, const COXParserElement* e) { t.dispMode = QyXmlElementInt(e); }},
      {u"LockField", [](OrvDb& t, const COXParserElement* e) { t.SetLockField(QyXmlElementInt(e)); }},
      {u"Memo",
       [](OrvDb& t, const COXParserElement* e) {
         std::u16string memo;
         OrvXmlReadMemo(e, &memo);
         t.SetMemo(memo);
       }},
      {u"Font",
       [](OrvDb& t, const COXParserElement* e) {
         if (const COXAttribute* a = e->FindAttributeNoCase(u"Name"); a && !QyXmlAttrText(a).empty())
           CopyInto(t.font->lfFaceName, 32, Cut(QyXmlAttrText(a), kFaceLimit));
         if (const COXAttribute* a = e->FindAttributeNoCase(u"Height"); a && !QyXmlAttrText(a).empty())
           t.font->lfHeight = -static_cast<int32_t>(std::abs(QyXmlAttrDouble(a) * 96.0 / 72.0));
       }},
      {u"DAOLink",
       [](OrvDb& t, const COXParserElement* e) {
         t.SetDaoLink(ReadLink(e, kDaoLinkTexts), AttrInt(e, u"Flag") == 1 ? 1 : 0, 1);
         t.SetModified(1);
       }},
      {u"ADOLink",
       [](OrvDb& t, const COXParserElement* e) {
         t.SetAdoLink(ReadLink(e, kAdoLinkTexts), AttrInt(e, u"Flag") == 1 ? 1 : 0, 1);
         t.SetModified(1);
       }},
      {u"DbSearchCore", [](OrvDb& t, const COXParserElement* e) { t.searchOptions.ReadXml(e); }},
  };
  if (inTable && ReadNamed(kTableElements, name, *this, static_cast<const COXParserElement*>(element))) return 1;
  if (Is(name, u"Records")) {
    bool anyStored = false;
    for (int i = 0; i < GetFieldCount(); ++i) anyStored = anyStored || !IsFieldComputed(i);
    if (!anyStored && AttrInt(element, u"Num") > 0) SetRecordCount(AttrInt(element, u"Num"));
    return 0;
  }
  if (inTable) return 0;
  // Rows and field definitions are taken as they complete and freed.
  if (Is(name, u"Rec")) {
    SetRecordCount(recordCount_ + 1);
    ClearRecord(recordCount_);
    if (AttrInt(element, u"M") != 0) AddSelected(recordCount_, 0);
    ReadCells(*this, element, recordCount_);
    return 1;
  }
  if (Is(name, u"ExRec")) {
    const int id = AttrInt(element, u"ID");
    if (id >= 0 && id < kSpecialRows) ReadCells(*this, element, -id);
    return 1;
  }
  if (Is(name, u"FieldDef")) {
    AttachField(ReadFieldDef(element).release());
    return 1;
  }
  return 0;
}

void OrvDb::OnXmlReadEnd(OrvBaseParser* /*parser*/) { RefreshFieldStates(0xFFFF); }
