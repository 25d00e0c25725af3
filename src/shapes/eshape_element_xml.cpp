// The XML form of the drawing elements: the header with the keys, the
// packs, the point lists and the body of each kind, written and read
// against each other.
#include <cmath>
#include <cstring>

#include "core/orv_xml_write.h"
#include "foundation/qy_number_format.h"
#include "foundation/qy_number_parse.h"
#include "net/qy_xml_values.h"
#include "platform/plat_logfont.h"
#include "platform/plat_wformat.h"
#include "shapes/eshape_xml_support.h"
#include "shapes/orv_eshape.h"

using namespace eshape_xml;

namespace {

std::u16string Num(double value, int decimals) { return QyFormatDouble(value, decimals); }
std::u16string Argb(uint32_t c) { return QyArgbToText(c); }

// A null text is read like an empty one, so callers can pass an element's or attribute's text on
// without a test.
std::vector<double> Numbers(const char16_t* text) {
  QyArray<double> list;
  QyParseDoubleList(text ? text : u"", list);
  std::vector<double> out;
  for (int i = 0; i < list.GetSize(); ++i) out.push_back(list[i]);
  return out;
}

void WritePos(OrvXmlWrite* w, int level, const _FPOINT& p) {
  // The strings made by Num are temporaries that live until the whole call ends, so the c_str()
  // pointers stay valid while the line is formatted. The same holds for the other writers here.
  w->WriteLine(level, u"<pos>%s, %s</pos>", Num(p.x, 10).c_str(), Num(p.y, 10).c_str());
}

// "pos": x and y, and z when a third number is present.
bool ReadPos(const COXParserElement* node, _FPOINT* p) {
  const std::vector<double> v = Numbers(QyXmlElementTextPtr(node));
  // With fewer than two numbers the caller's point keeps its old value, and the false result lets
  // a text know that it has no position yet.
  if (v.size() < 2) return false;
  *p = _FPOINT(v[0], v[1], v.size() > 2 ? v[2] : 0.0);
  return true;
}

}  // namespace

namespace eshape_xml {

void WriteLinePack(OrvXmlWrite* w, int level, const _EShapeLinePack& p) {
  w->WriteLine(level,
               u"<linepack type=\"%d\" arrowS=\"%d\" arrowE=\"%d\" width=\"%s\" arrowSS=\"%s\" arrowES=\"%s\" "
               u"col=\"%s\" fix=\"%d\"/>",
               p.type, p.arrowS, p.arrowE, Num(p.width, 2).c_str(), Num(p.arrowSS, 2).c_str(),
               Num(p.arrowES, 2).c_str(), Argb(p.col).c_str(), p.fix);
}

// Each attribute sets its own field and nothing is reset first, so a field whose attribute is
// missing keeps the value the caller's pack already had. The fill, text and point pack readers
// work the same way.
void ReadLinePack(const COXParserElement* node, _EShapeLinePack* p) {
  ForEachAttr(node, [&](const char16_t* name, const COXAttribute* a) {
    if (SameNoCase(name, u"type")) p->type = QyXmlAttrInt(a);
    else if (SameNoCase(name, u"arrowS")) p->arrowS = static_cast<int16_t>(QyXmlAttrInt(a));
    else if (SameNoCase(name, u"arrowE")) p->arrowE = static_cast<int16_t>(QyXmlAttrInt(a));
    else if (SameNoCase(name, u"width")) p->width = static_cast<float>(QyXmlAttrDouble(a));
    else if (SameNoCase(name, u"arrowSS")) p->arrowSS = static_cast<float>(QyXmlAttrDouble(a));
    else if (SameNoCase(name, u"arrowES")) p->arrowES = static_cast<float>(QyXmlAttrDouble(a));
    else if (SameNoCase(name, u"col")) p->col = QyXmlAttrArgb(a);
    else if (SameNoCase(name, u"fix")) p->fix = static_cast<uint8_t>(QyXmlAttrInt(a));
  });
}

// Written by a curve only when it has a fill, the same condition under which its ReadBody hands a
// fill pack to ReadXmlHeader.
void WriteFillPack(OrvXmlWrite* w, int level, const _EShapeFillPack& p) {
  w->WriteLine(level, u"<fillpack type=\"%d\" col=\"%s\" col2=\"%s\"/>", p.type, Argb(p.col).c_str(),
               Argb(p.col2).c_str());
}

void ReadFillPack(const COXParserElement* node, _EShapeFillPack* p) {
  ForEachAttr(node, [&](const char16_t* name, const COXAttribute* a) {
    if (SameNoCase(name, u"type")) p->type = QyXmlAttrInt(a);
    else if (SameNoCase(name, u"col")) p->col = QyXmlAttrArgb(a);
    else if (SameNoCase(name, u"col2")) p->col2 = QyXmlAttrArgb(a);
  });
}

void WriteTextPack(OrvXmlWrite* w, int level, const _EShapeTextPack& p) {
  // A face name that fills the whole array has no closing zero, so the length is counted up to the
  // array's size instead of trusting a terminator.
  size_t length = 0;
  while (length < static_cast<size_t>(plat::kLfFaceSize) && p.font->lfFaceName[length]) ++length;
  const std::u16string face(p.font->lfFaceName, length);
  // The face name is free text inside an attribute, where a quote or an ampersand would break the
  // XML, so it is escaped here and unescaped by ReadTextPack. The other values are numbers and
  // colours.
  w->WriteLine(level,
               u"<textpack size=\"%s, %s, %s\" fix=\"%d\" frame=\"%d\" mask=\"%d\" shadow=\"%d\" col=\"%s\" "
               u"col2=\"%s\" facename=\"%s\" weight=\"%d\" italic=\"%d\" underline=\"%d\" strikeout=\"%d\" "
               u"bylayer=\"%d\"/>",
               Num(p.size[0], 2).c_str(), Num(p.size[1], 2).c_str(), Num(p.size[2], 2).c_str(), p.fix, p.frame,
               p.mask, p.shadow, Argb(p.col).c_str(), Argb(p.col2).c_str(), QyXmlEscape(face, 1).c_str(),
               p.font->lfWeight, p.font->lfItalic, p.font->lfUnderline, p.font->lfStrikeOut, p.bylayer);
}

// The text may be null. When it is given, attributes that belong to no pack field are offered to
// ReadTextOptions, so angle, align and direction are also understood when they stand on the
// textpack.
void ReadTextPack(const COXParserElement* node, _EShapeTextPack* p, OrvEShapeText* text) {
  ForEachAttr(node, [&](const char16_t* name, const COXAttribute* a) {
    if (SameNoCase(name, u"size")) {
      const std::vector<double> v = Numbers(QyXmlAttrTextPtr(a));
      // A size attribute sets all three values: "5" gives 5, 0, 0, and numbers after the third are
      // ignored. Without the attribute the sizes stay as they were.
      for (size_t i = 0; i < 3; ++i) p->size[i] = i < v.size() ? static_cast<float>(v[i]) : 0.0f;
    } else if (SameNoCase(name, u"fix")) p->fix = static_cast<uint8_t>(QyXmlAttrInt(a));
    else if (SameNoCase(name, u"frame")) p->frame = static_cast<uint8_t>(QyXmlAttrInt(a));
    else if (SameNoCase(name, u"mask")) p->mask = static_cast<uint8_t>(QyXmlAttrInt(a));
    else if (SameNoCase(name, u"shadow")) p->shadow = static_cast<uint8_t>(QyXmlAttrInt(a));
    else if (SameNoCase(name, u"bylayer")) p->bylayer = static_cast<uint8_t>(QyXmlAttrInt(a));
    else if (SameNoCase(name, u"col")) p->col = QyXmlAttrArgb(a);
    else if (SameNoCase(name, u"col2")) p->col2 = QyXmlAttrArgb(a);
    else if (SameNoCase(name, u"facename")) {
      std::u16string face = QyXmlUnescape(QyXmlAttrTextPtr(a));
      // LOGFONT face names hold 32 characters with the closing zero, so 31 is the longest name
      // that keeps its terminator.
      if (face.size() > 31) face.resize(31);
      // Clearing the whole array first supplies the terminator and removes the tail of a longer
      // earlier name, which the copy of a shorter one would leave behind.
      std::memset(p->font->lfFaceName, 0, sizeof p->font->lfFaceName);
      std::memcpy(p->font->lfFaceName, face.data(), face.size() * sizeof(char16_t));
    } else if (SameNoCase(name, u"weight")) p->font->lfWeight = QyXmlAttrInt(a);
    else if (SameNoCase(name, u"italic")) p->font->lfItalic = static_cast<uint8_t>(QyXmlAttrInt(a));
    else if (SameNoCase(name, u"underline")) p->font->lfUnderline = static_cast<uint8_t>(QyXmlAttrInt(a));
    else if (SameNoCase(name, u"strikeout")) p->font->lfStrikeOut = static_cast<uint8_t>(QyXmlAttrInt(a));
    else if (text) ReadTextOptions(name, a, text);
  });
}

// Reached from both the textpack and the textop attributes, so when both carry the same option the
// one read later wins.
void ReadTextOptions(const char16_t* name, const COXAttribute* a, OrvEShapeText* text) {
  if (SameNoCase(name, u"angle")) {
    // The first number is Angle1 and the second Angle2, the one GetTextBox turns the box by. A
    // single number leaves Angle2 unchanged.
    const std::vector<double> v = Numbers(QyXmlAttrTextPtr(a));
    if (!v.empty()) text->Angle1 = static_cast<float>(v[0]);
    if (v.size() > 1) text->Angle2 = static_cast<float>(v[1]);
  } else if (SameNoCase(name, u"align")) text->Align = static_cast<uint8_t>(QyXmlAttrInt(a));
  else if (SameNoCase(name, u"direction")) text->Direction = static_cast<uint8_t>(QyXmlAttrInt(a));
}

// A pack with bylayer set still writes its own values, so they are there to fall back on when the
// layer cannot be found.
void WritePointPack(OrvXmlWrite* w, int level, const _EShapePointPack& p) {
  w->WriteLine(level,
               u"<pointpack size=\"%s\" angle=\"%s\" fix=\"%d\" type=\"%d\" symbol=\"%d\" col=\"%s\" bylayer=\"%d\"/>",
               Num(p.size, 2).c_str(), Num(p.angle, 2).c_str(), p.fix, p.type, p.symbol, Argb(p.col).c_str(),
               p.bylayer);
}

void ReadPointPack(const COXParserElement* node, _EShapePointPack* p) {
  ForEachAttr(node, [&](const char16_t* name, const COXAttribute* a) {
    if (SameNoCase(name, u"size")) p->size = static_cast<float>(QyXmlAttrDouble(a));
    else if (SameNoCase(name, u"angle")) p->angle = static_cast<float>(QyXmlAttrDouble(a));
    else if (SameNoCase(name, u"fix")) p->fix = static_cast<uint8_t>(QyXmlAttrInt(a));
    else if (SameNoCase(name, u"type")) p->type = QyXmlAttrInt(a);
    else if (SameNoCase(name, u"symbol")) p->symbol = QyXmlAttrInt(a);
    else if (SameNoCase(name, u"col")) p->col = QyXmlAttrArgb(a);
    else if (SameNoCase(name, u"bylayer")) p->bylayer = static_cast<uint8_t>(QyXmlAttrInt(a));
  });
}

// Each point takes one line with x, y and z. The z is always written, even when it is 0, because
// ReadPoints splits the text by count alone.
void WritePoints(OrvXmlWrite* w, int level, const std::vector<_FPOINT>& points) {
  w->WriteLine(level, u"<points>");
  for (const _FPOINT& p : points)
    w->WriteLine(level + 1, u"%s,%s,%s", Num(p.x, 9).c_str(), Num(p.y, 9).c_str(), Num(p.z, 9).c_str());
  w->WriteLine(level, u"</points>");
}

void ReadPoints(const COXParserElement* node, std::vector<_FPOINT>* points) {
  // The whole text is taken as one flat run of numbers; line ends do not mark points.
  const std::vector<double> v = Numbers(QyXmlElementTextPtr(node));
  // Numbers go in threes and an incomplete last group is dropped: 8 numbers give 2 points. Testing
  // i + 2 against the size avoids the unsigned wrap that size() - 2 would have on an empty list.
  // Points are added to the caller's list, not put in place of it.
  for (size_t i = 0; i + 2 < v.size(); i += 3) points->push_back({v[i], v[i + 1], v[i + 2]});
}

// Without flags the attribute is left out altogether, and ReadKey then gives the key flags of 0.
void WriteKeys(OrvXmlWrite* w, int level, const std::vector<_EShapePair>& keys, bool withFlags) {
  for (const _EShapePair& k : keys) {
    if (withFlags)
      w->WriteLine(level, u"<Keys Name=\"%s\" flags=\"%d\">%s</Keys>", QyXmlEscape(k.name, 1).c_str(), k.flags,
                   QyXmlEscape(k.value, 1).c_str());
    else
      w->WriteLine(level, u"<Keys Name=\"%s\">%s</Keys>", QyXmlEscape(k.name, 1).c_str(),
                   QyXmlEscape(k.value, 1).c_str());
  }
}

// The result only tells whether the element is a key. On false the caller's pair is untouched and
// ReadXmlHeader goes on to try the other element names; a Keys element without a Name still
// returns true, with an empty name.
bool ReadKey(const COXParserElement* node, _EShapePair* key) {
  if (!SameNoCase(node->GetName(), u"Keys")) return false;
  // Reset before the attributes are read, so that a pair used for several elements carries nothing
  // over from the one before.
  key->name = key->value = std::u16string();
  key->flags = 0;
  ForEachAttr(node, [&](const char16_t* name, const COXAttribute* a) {
    if (SameNoCase(name, u"Name")) key->name = QyXmlUnescape(QyXmlAttrTextPtr(a));
    else if (SameNoCase(name, u"flags")) key->flags = QyXmlAttrInt(a);
  });
  key->value = QyXmlElementText(node);
  return true;
}

}  // namespace eshape_xml

// Writes the opening tag and the keys but leaves the element open; WriteXml closes it after the
// body.
void OrvEShapeElm::WriteXmlHeader(OrvXmlWrite* w, int level, const char16_t* tag) const {
  // The two 64-bit values are written in hexadecimal, so a uID of 255 becomes FF, and
  // ReadXmlHeader must parse them as such. The casts give the variable argument list the width
  // that %I64X expects.
  w->WriteLine(level, u"<%s Type=\"%d\" uID=\"%I64X\" uTm=\"%I64X\" Flags=\"%d\" Par=\"%d\" Layer=\"%u\">", tag, Type,
               static_cast<unsigned long long>(uID), static_cast<unsigned long long>(uTm), Flags, Par, Layer);
  WriteKeys(w, level + 1, Keys, true);
}

// The shared frame of an element: the header, then the body of the kind one level deeper, then the
// closing tag. Tag() must give the same name in both places or the XML is not well formed.
int OrvEShapeElm::WriteXml(OrvXmlWrite* w, int level) const {
  WriteXmlHeader(w, level, Tag());
  WriteBody(w, level + 1);
  w->WriteLine(level, u"</%s>", Tag());
  return 1;
}

// Each kind passes null for the parts it does not have, and child elements of that name are then
// skipped. Points found are appended to the given list, so several points elements join into one.
void OrvEShapeElm::ReadXmlHeader(const COXParserElement* node, _EShapeLinePack* line, _EShapeFillPack* fill,
                                 std::vector<_FPOINT>* points) {
  // Layer is written unsigned and therefore read through a 64-bit value: 4000000000 would not fit
  // a signed 32-bit one.
  ForEachAttr(node, [&](const char16_t* name, const COXAttribute* a) {
    if (SameNoCase(name, u"Type")) {
      const int32_t type = QyXmlAttrInt(a);
      // A type this kind does not accept is ignored: the element keeps the type it had and the
      // rest of the header is still read.
      if (AcceptsType(type)) Type = type;
    } else if (SameNoCase(name, u"uID")) uID = static_cast<uint64_t>(QyParseHexInt64(QyXmlAttrTextPtr(a)));
    else if (SameNoCase(name, u"uTm")) uTm = QyParseHexInt64(QyXmlAttrTextPtr(a));
    else if (SameNoCase(name, u"Flags")) Flags = QyXmlAttrInt(a);
    else if (SameNoCase(name, u"Par")) Par = QyXmlAttrInt(a);
    else if (SameNoCase(name, u"Layer")) Layer = static_cast<uint32_t>(QyXmlAttrInt64(a));
  });
  ForEachChild(node, [&](const COXParserElement* child) {
    _EShapePair key;
    if (ReadKey(child, &key)) SetKey(key.name, key.value.c_str(), key.flags);
    else if (line && SameNoCase(child->GetName(), u"linepack")) ReadLinePack(child, line);
    else if (fill && SameNoCase(child->GetName(), u"fillpack")) ReadFillPack(child, fill);
    else if (points && SameNoCase(child->GetName(), u"points")) ReadPoints(child, points);
  });
}

// A null node gives 0. A 0 from a failed body does not mean the element is unchanged, because
// ReadBody fills the fields before its last check; the caller should not go on using such an
// element as if it were complete.
int OrvEShapeElm::ReadXml(const COXParserElement* node) { return node && ReadBody(node) ? 1 : 0; }

void OrvEShapeCurveElm::WriteBody(OrvXmlWrite* w, int level) const {
  WriteLinePack(w, level, LinePack);
  if (m_hasFill) WriteFillPack(w, level, FillPack);
  WritePoints(w, level, Points);
  WriteOptions(w, level);
}

bool OrvEShapeCurveElm::ReadBody(const COXParserElement* node) {
  // Collected apart because ReadPoints appends: reading into Points directly would add to the
  // points the element already holds instead of replacing them.
  std::vector<_FPOINT> read;
  ReadXmlHeader(node, &LinePack, m_hasFill ? &FillPack : nullptr, &read);
  // A kind with a fixed number of points drops the surplus, so with a count of 2 a list of 5 keeps
  // its first two. A count of 0 sets no limit, and too few points are left to the check at the
  // end.
  if (m_fixedCount > 0 && static_cast<int>(read.size()) > m_fixedCount) read.resize(static_cast<size_t>(m_fixedCount));
  Points = std::move(read);
  ReadOptions(node);
  // Cleared once the points and options have been replaced, so no flag set for the old shape
  // outlasts it.
  CacheFlags = 0;
  // The points are already stored when this fails, so false marks the element as too short for its
  // kind, not as unread.
  return static_cast<int>(Points.size()) >= m_minPoints;
}

void OrvEShapeSpline::WriteOptions(OrvXmlWrite* w, int level) const {
  // The spline type is the low four bits of Options, and the closed state travels as its own
  // attribute, not inside the number.
  w->WriteLine(level, u"<options sptype=\"%d\" close=\"%d\"/>", static_cast<int>(Options & 0xf), IsClosed() ? 1 : 0);
}

void OrvEShapeSpline::ReadOptions(const COXParserElement* node) {
  // The bits are combined with OR below, so the old ones must go first or a closed spline could
  // never be read back as open. Without an options child the value stays 0.
  Options = 0;
  ForEachChild(node, [&](const COXParserElement* child) {
    if (!SameNoCase(child->GetName(), u"options")) return;
    ForEachAttr(child, [&](const char16_t* name, const COXAttribute* a) {
      // Because both attributes only add bits, their order does not matter: sptype 3 with close 1
      // gives 3 together with kClosedBit either way.
      if (SameNoCase(name, u"sptype")) Options |= static_cast<uint32_t>(QyXmlAttrInt(a));
      else if (SameNoCase(name, u"close") && QyXmlAttrInt(a) > 0) Options |= kClosedBit;
    });
  });
}

void OrvEShapeText::WriteBody(OrvXmlWrite* w, int level) const {
  WriteTextPack(w, level, TextPack);
  WritePos(w, level, Position);
  // The string is free text, so it is escaped; a < in it would otherwise start a new element.
  w->WriteLine(level, u"<string>%s</string>", QyXmlEscape(String, 1).c_str());
  w->WriteLine(level, u"<textop angle=\"%s, %s\" align=\"%d\" direction=\"%d\" />", Num(Angle1, 2).c_str(),
               Num(Angle2, 2).c_str(), Align, Direction);
}

bool OrvEShapeText::ReadBody(const COXParserElement* node) {
  // A text has no line, fill or points, so only the attributes and keys are taken here; its own
  // children are read in the second pass below.
  ReadXmlHeader(node, nullptr, nullptr, nullptr);
  bool hasPos = false, hasString = false;
  ForEachChild(node, [&](const COXParserElement* child) {
    const char16_t* name = child->GetName();
    // ReadPos stands on the left so that it runs for every pos element; the other way round, a
    // second one would be skipped. A later pos that cannot be read does not undo an earlier good
    // one.
    if (SameNoCase(name, u"pos")) hasPos = ReadPos(child, &Position) || hasPos;
    else if (SameNoCase(name, u"textpack")) ReadTextPack(child, &TextPack, this);
    else if (SameNoCase(name, u"textop"))
      ForEachAttr(child, [&](const char16_t* attr, const COXAttribute* a) { ReadTextOptions(attr, a, this); });
    else if (SameNoCase(name, u"string")) {
      String = QyXmlElementText(child);
      hasString = true;
    }
  });
  // A text needs a readable position and a string with at least one character. The packs and
  // options may be missing and then keep their earlier values.
  return hasPos && hasString && !String.empty();
}

void OrvEShapePoint::WriteBody(OrvXmlWrite* w, int level) const {
  WritePointPack(w, level, PointPack);
  WritePos(w, level, Position);
}

// The position is not required, unlike for a text: without a readable pos the point keeps the one
// it had and is still accepted.
bool OrvEShapePoint::ReadBody(const COXParserElement* node) {
  ReadXmlHeader(node, nullptr, nullptr, nullptr);
  ForEachChild(node, [&](const COXParserElement* child) {
    if (SameNoCase(child->GetName(), u"pos")) ReadPos(child, &Position);
    else if (SameNoCase(child->GetName(), u"pointpack")) ReadPointPack(child, &PointPack);
  });
  return true;
}

int OrvEShapeGroup::WriteXml(OrvXmlWrite* w, int level) const {
  // Members are indexes into the owning drawing, so without the owner they cannot be turned into
  // uIDs. The test comes before the header so that no part of the element is written on failure.
  if (!OrvFindEShapeById(OwnerId)) return 0;
  return OrvEShapeElm::WriteXml(w, level);
}

void OrvEShapeGroup::WriteBody(OrvXmlWrite* w, int level) const {
  const OrvEShape* owner = OrvFindEShapeById(OwnerId);
  w->WriteLine(level, u"<member>");
  // Each index is written as the uID of its element, in hexadecimal like the header's, so the
  // group does not depend on element positions. An index that no longer has an element is left
  // out.
  for (int32_t m : Members)
    if (const OrvEShapeElm* e = owner ? owner->GetElement(m) : nullptr)
      w->WriteLine(level + 1, u"%I64X", static_cast<unsigned long long>(e->uID));
  w->WriteLine(level, u"</member>");
}

// The members are looked up in the owner during the read, so their elements must already be in it
// with their uIDs set when the group is read. Without an owner the group fails before anything is
// changed.
bool OrvEShapeGroup::ReadBody(const COXParserElement* node) {
  const OrvEShape* owner = OrvFindEShapeById(OwnerId);
  if (!owner) return false;
  ReadXmlHeader(node, nullptr, nullptr, nullptr);
  ForEachChild(node, [&](const COXParserElement* child) {
    if (!SameNoCase(child->GetName(), u"member")) return;
    std::vector<std::u16string> parts;
    QyParseStringList(QyXmlElementTextPtr(child), parts);
    for (const std::u16string& part : parts) {
      const int index = owner->FindElementByUid(static_cast<uint64_t>(QyParseHexInt64(part.c_str())));
      // Only an index above 0 counts as found; any other uID is passed over and the rest of the
      // list is still read.
      if (index > 0) Members.push_back(index);
    }
  });
  // A group for which no member could be found is refused, so one written with an empty member
  // list does not read back into a new group.
  return !Members.empty();
}
