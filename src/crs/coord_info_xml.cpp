// The XML form of CoordInfo: the element <CoordInfo> with one child line per
// group of fields; what it leaves out, Recompute rebuilds after reading.
#include <cstdlib>
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "foundation/qy_angle_format.h"
#include "foundation/qy_angle_parse.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "platform/plat_utf8.h"

namespace {

std::u16string Compact(double v) { return QyFormatDoubleCompact(v); }

// The standard decimal conversion: it stops at the first character that
// cannot continue a number; a text that is no number reads as 0.
double TextToDouble(const std::u16string& text) {
  std::string narrow = plat::ToUtf8(text);
  return std::strtod(narrow.c_str(), nullptr);
}

// Pieces of a text split at the given separator characters (runs of them
// count as one); the longitude/latitude pair of <DegQP> splits at commas
// only, its two texts holding blanks.
std::vector<std::u16string> Split(const char16_t* text, const char16_t* separators) {
  // Empty pieces are dropped, so "a,,b" gives two parts, and a null or empty text gives none.
  std::vector<std::u16string> parts;
  std::u16string current;
  auto is_separator = [&](char16_t c) {
    for (const char16_t* s = separators; *s; ++s)
      if (*s == c) return true;
    return false;
  };
  for (const char16_t* c = text; c && *c; ++c) {
    if (is_separator(*c)) {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current.push_back(*c);
    }
  }
  // The last piece has no separator behind it to push it, so it is added here.
  if (!current.empty()) parts.push_back(current);
  return parts;
}

// The numbers of a text split at blanks and commas.
std::vector<double> Numbers(const char16_t* text) {
  // A piece that is no number still takes its place as 0, which keeps the later numbers at their
  // positions.
  std::vector<std::u16string> parts;
  QyParseStringList(text, parts);
  std::vector<double> numbers;
  for (const std::u16string& part : parts) numbers.push_back(TextToDouble(part));
  return numbers;
}

// Attribute names match in any letter case, whereas ReadXml compares element names exactly.
const COXAttribute* Attr(const COXParserElement* e, const char16_t* name) {
  return e->FindAttributeNoCase(name);
}

}  // namespace

// Writes the fields of the record's own type and then the height and projection lines, which every
// type gets. Settings of the other types are not saved. ReadXml is the counterpart: a change to an
// element's name, order or number form has to be made in both.
int CoordInfo::WriteXml(QyXmlWrite* w, int level) const {
  const CoordBlock& b = block_;
  int in = level + 1;
  w->WriteLine(level, u"<CoordInfo>");
  w->WriteLine(in, u"<CoordType Type=\"%d\" JGD=\"%d\"/>", b.Type, b.JGD);
  if (b.Type == kCoordPlane) {
    // Just the diagonal corners 0 and 2 are written, y before x. Corner 0 at x 10, y 20 and corner
    // 2 at x 30, y 40 come out as 20,10,40,30.
    w->WriteLine(in, u"<RectQP>%s,%s,%s,%s</RectQP>", Compact(b.RectQP[0].y).c_str(),
                 Compact(b.RectQP[0].x).c_str(), Compact(b.RectQP[2].y).c_str(),
                 Compact(b.RectQP[2].x).c_str());
    w->WriteLine(in, u"<RectResolution>%s</RectResolution>", Compact(b.RectResolution).c_str());
    // At most one of the two zone elements appears: a numbered zone hides the UTM zone, and with
    // both at 0 neither is written.
    if (b.RectKei != 0) w->WriteLine(in, u"<RectKei>%d</RectKei>", b.RectKei);
    if (b.RectKei == 0 && b.UtmZone != 0) w->WriteLine(in, u"<UtmZone>%d</UtmZone>", b.UtmZone);
    w->WriteLine(in, u"<RectScaleDenomi>%s</RectScaleDenomi>", Compact(b.RectScaleDenomi).c_str());
  }
  if (b.Type == kCoordDegrees) {
    // The corners are written as longitude and latitude texts that hold blanks; the comma between
    // c0 and c2 is what the reader splits at.
    char16_t c0[128], c2[128];
    QyFormatLonLat(b.DegQP[0], 5, c0);
    QyFormatLonLat(b.DegQP[2], 5, c2);
    w->WriteLine(in, u"<DegQP>%s,%s</DegQP>", c0, c2);
    w->WriteLine(in,
                 u"<DegResolution HorizontalPixel=\"%s\"  VerticalPixel=\"%s\" "
                 u"HorizontalUnit=\"%s\" VerticalUnit=\"%s\"/>",
                 Compact(b.HorizontalPixel).c_str(), Compact(b.VerticalPixel).c_str(),
                 QyFormatDmsStr(b.HorizontalUnit, 5).c_str(),
                 QyFormatDmsStr(b.VerticalUnit, 5).c_str());
    w->WriteLine(in, u"<DegScaleDenomi>%s</DegScaleDenomi>", Compact(b.DegScaleDenomi).c_str());
  }
  if (b.Type == kCoordPaper) {
    // The size goes out as width, height, but the origin below as y, x. The reader keeps the same
    // two orders.
    w->WriteLine(in, u"<PaperSize>%s,%s</PaperSize>", Compact(b.PaperWidth).c_str(),
                 Compact(b.PaperHeight).c_str());
    // One number stands for both paper resolutions: PaperResolutionY is not written, and reading
    // sets it equal to this one.
    w->WriteLine(in, u"<PaperResolution>%s</PaperResolution>", Compact(b.PaperResolution).c_str());
    w->WriteLine(in, u"<PaperScaleDenomi>%s</PaperScaleDenomi>",
                 Compact(b.PaperScaleDenomi).c_str());
    w->WriteLine(in, u"<PaperOrigin>%s,%s</PaperOrigin>", Compact(b.PaperOrigin.y).c_str(),
                 Compact(b.PaperOrigin.x).c_str());
  }
  w->WriteLine(in, u"<CoordZ Offset=\"%s\" Factor=\"%s\"/>", Compact(b.CoordZOffset).c_str(),
               Compact(b.CoordZFactor).c_str());
  // MO is printed with six fixed decimals, unlike the compact numbers around it, so finer digits
  // are lost in a round trip.
  w->WriteLine(in, u"<Projection Projection=\"%d\" OrgPos=\"%s,%s\" iEP=\"%d\" MO=\"%.6f\"/>",
               b.Projection, Compact(b.OrgPos.y).c_str(), Compact(b.OrgPos.x).c_str(), b.iEP,
               b.MO);
  w->WriteLine(level, u"</CoordInfo>");
  return 1;
}

// Reads into the existing block: an element or attribute that is absent leaves the field at its
// present value, and unknown elements are passed over. A null element or one with another name
// returns 0 before anything is changed.
int CoordInfo::ReadXml(const COXParserElement* element) {
  if (!element || std::u16string(element->GetName()) != u"CoordInfo") return 0;
  CoordBlock& b = block_;
  // Remembers whether a zone was given, as the block alone cannot tell a zone just read from one
  // left over.
  bool zone_seen = false;
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    // Children that are not elements are skipped; the cast below depends on this test.
    if (!object || !object->IsElement()) continue;
    const auto* child = static_cast<const COXParserElement*>(object);
    std::u16string name = child->GetName();
    std::u16string text = QyXmlElementText(child);
    const COXAttribute* a = nullptr;
    if (name == u"CoordType") {
      // The type is stored but not consulted inside the loop, so the groups may come in any order
      // and those of other types are read as well. If an element is repeated, the later one wins.
      if ((a = Attr(child, u"Type"))) b.Type = static_cast<uint8_t>(QyXmlAttrInt(a));
      if ((a = Attr(child, u"JGD"))) b.JGD = static_cast<uint8_t>(QyXmlAttrInt(a));
    } else if (name == u"CoordZ") {
      if ((a = Attr(child, u"Offset"))) b.CoordZOffset = QyXmlAttrDouble(a);
      if ((a = Attr(child, u"Factor"))) b.CoordZFactor = QyXmlAttrDouble(a);
    } else if (name == u"RectQP") {
      std::vector<double> v = Numbers(text.c_str());
      // The corners are edited as local copies through pointers listed in the writer's order.
      // Missing numbers leave the matching coordinates as they were, and numbers after the fourth
      // are ignored.
      _FPOINT corner0 = b.RectQP[0], corner2 = b.RectQP[2];
      double* targets[4] = {&corner0.y, &corner0.x, &corner2.y, &corner2.x};
      for (size_t k = 0; k < v.size() && k < 4; ++k) *targets[k] = v[k];
      b.RectQP[0] = corner0;
      b.RectQP[2] = corner2;
    } else if (name == u"RectKei") {
      b.RectKei = QyXmlElementInt(child);
      zone_seen = true;
    } else if (name == u"UtmZone") {
      b.UtmZone = QyXmlElementInt(child);
    } else if (name == u"RectResolution") {
      // The file holds a single plane resolution, so both axes receive it.
      b.RectResolution = b.RectResolutionY = TextToDouble(text);
    } else if (name == u"RectScaleDenomi") {
      b.RectScaleDenomi = TextToDouble(text);
    } else if (name == u"DegQP") {
      std::vector<std::u16string> parts = Split(text.c_str(), u",");
      // Both corners are replaced together or not at all; a text with one part keeps the old
      // extent.
      if (parts.size() >= 2) {
        b.DegQP[0] = QyParseLonLat(parts[0].c_str());
        b.DegQP[2] = QyParseLonLat(parts[1].c_str());
      }
    } else if (name == u"DegResolution") {
      if ((a = Attr(child, u"HorizontalPixel"))) b.HorizontalPixel = QyXmlAttrDouble(a);
      if ((a = Attr(child, u"VerticalPixel"))) b.VerticalPixel = QyXmlAttrDouble(a);
      // The units are degree-minute-second texts, as the writer formats them, and so go through
      // QyParseDms, while the pixel counts above are plain numbers.
      if ((a = Attr(child, u"HorizontalUnit")))
        b.HorizontalUnit = QyParseDms(QyXmlAttrText(a).c_str());
      if ((a = Attr(child, u"VerticalUnit"))) b.VerticalUnit = QyParseDms(QyXmlAttrText(a).c_str());
    } else if (name == u"DegScaleDenomi") {
      b.DegScaleDenomi = TextToDouble(text);
    } else if (name == u"PaperSize") {
      std::vector<double> v = Numbers(text.c_str());
      if (v.size() > 0) b.PaperWidth = v[0];
      if (v.size() > 1) b.PaperHeight = v[1];
    } else if (name == u"PaperResolution") {
      b.PaperResolution = b.PaperResolutionY = TextToDouble(text);
    } else if (name == u"PaperScaleDenomi") {
      b.PaperScaleDenomi = TextToDouble(text);
    } else if (name == u"PaperOrigin") {
      // The first number is y, so a text with one number changes only the y of the origin.
      std::vector<double> v = Numbers(text.c_str());
      if (v.size() > 0) b.PaperOrigin.y = v[0];
      if (v.size() > 1) b.PaperOrigin.x = v[1];
    } else if (name == u"Projection") {
      if ((a = Attr(child, u"Projection"))) b.Projection = QyXmlAttrInt(a);
      if ((a = Attr(child, u"iEP"))) b.iEP = QyXmlAttrInt(a);
      if ((a = Attr(child, u"MO"))) b.MO = QyXmlAttrDouble(a);
      if ((a = Attr(child, u"OrgPos"))) {
        std::vector<double> v = Numbers(QyXmlAttrText(a).c_str());
        if (v.size() > 0) b.OrgPos.y = v[0];
        if (v.size() > 1) b.OrgPos.x = v[1];
      }
    }
  }
  // The writer leaves <RectKei> out of a plane element exactly when the zone
  // is 0 (UTM and the own projection): without it the zone is 0, not the
  // reading object's old zone, which would turn such a system into a zone.
  if (b.Type == kCoordPlane && !zone_seen) b.RectKei = 0;
  // Runs last, after all fields and the zone are settled, since it derives the rest of the record
  // from them; corners 1 and 3, for instance, are never read from the text.
  Recompute();
  return 1;
}
