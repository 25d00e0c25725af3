// The XML forms of the wide-area image set and its layers: <OrvWai> with the
// cache size, the options and the layers up to the last one holding entries;
// <OrvWaiLayer> with its title, flags, colours, scale range and one <WAI>
// line per entry by coordinate type.
#include <cstdio>
#include <vector>

#include "core/orv_base_parser.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_angle_format.h"
#include "foundation/qy_angle_parse.h"
#include "foundation/qy_number_format.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "net/xml_node.h"
#include "platform/plat_fs.h"
#include "raster/orv_wai.h"

namespace {

// Compares without regard to case; a null name matches nothing, so callers need no test of their
// own.
bool Is(const char16_t* name, const char16_t* want) { return name && plat::EqualIgnoreCase(name, want); }

std::u16string Esc(const std::u16string& text) { return QyXmlEscape(text, 1); }

// The lowest byte is written first and the top byte is dropped: 0x0000FF80 gives "128,255,0".
std::u16string Rgb(uint32_t colour) {
  char text[40];
  std::snprintf(text, sizeof text, "%u,%u,%u", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Two digits with a leading zero, so 10 gives "0A"; a byte cannot need more, and the fixed length
// of 2 relies on that.
std::u16string Hex2(uint8_t value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value);
  return std::u16string(text, text + 2);
}

std::u16string Dbl(double value) { return QyFormatDoubleCompact(value); }

std::u16string LonLat(const CoordPoint& point) {
  char16_t buffer[128];
  const _FPOINT p(point.x, point.y, 0);
  return QyFormatLonLat(p, 3, buffer);
}

}  // namespace

// ---- the set ----

int OrvWai::WriteXml(OrvXmlWrite* writer, int level, int options) {
  writer->WriteLine(level, u"<OrvWai>");
  writer->WriteLine(level + 1, u"<Cache MB=\"%d\" />", m_cacheSizeMb);
  writer->WriteLine(level + 1, u"<Options DrawAllLayer=\"%d\" />", DrawAllLayer);
  // Empty layers between filled ones are still written, so that the later layers keep their
  // positions when read back. Layers with 2, 0, 1 and 0 entries give last = 2 and three elements;
  // if all are empty, last stays -1 and none is written.
  int last = -1;
  for (int i = 0; i < GetLayerCount(); ++i)
    if (m_layers[static_cast<size_t>(i)]->GetImageCount() > 0) last = i;
  for (int i = 0; i <= last; ++i) m_layers[static_cast<size_t>(i)]->WriteXml(writer, level + 1, options);
  writer->WriteLine(level, u"</OrvWai>");
  return 1;
}

// Takes one element per call and picks by its name. Unknown elements and a null element also
// return 1, and a missing attribute leaves the member as it was.
int OrvWai::ReadXml(COXParserElement* element, OrvBaseParser*) {
  if (element == nullptr) return 1;
  const char16_t* name = element->GetName();
  if (Is(name, u"OrvWai")) {
    OrvBase::SetModified(0);
  } else if (Is(name, u"Cache")) {
    if (const COXAttribute* a = element->FindAttributeNoCase(u"MB")) m_cacheSizeMb = QyXmlAttrInt(a);
  } else if (Is(name, u"Options")) {
    if (const COXAttribute* a = element->FindAttributeNoCase(u"DrawAllLayer")) DrawAllLayer = QyXmlAttrInt(a);
  }
  return 1;
}

// Appends a new layer for each OrvWaiLayer element; layers already in the set stay. The layer gets
// its owner set and project before it becomes the parser's target, since its own ReadXml then
// takes over the element's content.
void OrvWai::OnXmlChildElement(COXParserElement* element, OrvBaseParser* parser) {
  if (element == nullptr || parser == nullptr || !Is(element->GetName(), u"OrvWaiLayer")) return;
  auto* layer = new OrvWaiLayer();
  layer->SetOwnerSet(this);
  layer->SetOwnerProject(GetOwnerProject());
  m_layers.push_back(layer);
  parser->PushTarget(layer);
}

// Clears the mark a second time, after the children, so that whatever the reading changed does not
// leave the set marked as modified.
void OrvWai::OnXmlReadEnd(OrvBaseParser*) { OrvBase::SetModified(0); }

// ---- a layer ----

int OrvWaiLayer::WriteXml(OrvXmlWrite* writer, int level, int) {
  const int in = level + 1;
  writer->WriteLine(level, u"<OrvWaiLayer>");
  if (!m_title.empty()) writer->WriteLineAt(in, u"<Title>" + Esc(m_title) + u"</Title>");
  std::u16string blend;
  // Alpha is written only together with a Blend other than 0, and before it. On reading, Alpha
  // sets Blend to 1 and the Blend that follows puts the stored value back: Alpha="50" Blend="2"
  // ends with Blend 2.
  if (Blend != 0) {
    char text[48];
    std::snprintf(text, sizeof text, "Alpha=\"%d\" Blend=\"%u\"", Alpha, static_cast<unsigned>(Blend));
    blend.assign(text, text + std::char_traits<char>::length(text));
  }
  // The arguments must keep the order and types of the format. The strings behind the c_str()
  // pointers are temporaries that live until this call has ended, so the pointers may not be kept
  // for later.
  writer->WriteLine(in,
                    u"<Flags Hide=\"%d\" NoGdiplus=\"%d\" Grayed=\"%d\" RegResoX=\"%s\" RegResoY=\"%s\" "
                    u"RegResoUnit=\"%d\" Color=\"%s\" BitMask=\"%s\" BitMaskC=\"%s\" Transparent=\"%d\" "
                    u"TransparentEx=\"%u\" TopLevel=\"%d\" ColorTP=\"%s\" %s />",
                    Hide, NoGdiplus, Grayed, QyFormatDouble(RegResoX, 10).c_str(),
                    QyFormatDouble(RegResoY, 10).c_str(), RegResoUnit, Rgb(Color).c_str(),
                    Hex2(DispParams.BitMask).c_str(), Hex2(DispParams.BitMaskC).c_str(), Transparent,
                    static_cast<unsigned>(TransparentEx), TopLevel, Rgb(ColorTP).c_str(), blend.c_str());
  for (int i = 0; i < 8; ++i)
    writer->WriteLine(in, u"<BitMaskC%d>%s</BitMaskC%d>", i, Rgb(DispParams.colors[i]).c_str(), i);
  writer->WriteScaleDispControl(in, ScaleControl);
  // An entry whose coordinate type is none of the three below gets no line, and so is not there
  // after reading back.
  for (const _OrvWaiImage& image : m_images) {
    const _OrvWaiImageF& f = image.f;
    const char16_t* stored = GetPath(static_cast<uint32_t>(f.pathOffset));
    const std::u16string path = Esc(stored ? stored : u"");
    const CoordBlock& c = f.coord;
    const int w = f.header.biWidth, h = f.header.biHeight, bits = f.header.biBitCount;
    if (c.Type == kCoordPlane) {
      // Corners 0 and 2 are opposite each other and are written y before x. Corner 0 at x 100, y
      // 900 and corner 2 at x 500, y 300 give 900, 100, 300, 500; ReadWaiElement relies on this
      // order.
      const std::u16string rc = Dbl(c.RectQP[0].y) + u" " + Dbl(c.RectQP[0].x) + u" " + Dbl(c.RectQP[2].y) + u" " +
                                Dbl(c.RectQP[2].x);
      // A UTM picture (no plane zone) names its UTM zone, without which its
      // metres would be read back in no system at all.
      std::u16string utm;
      if (c.RectKei == 0 && c.UtmZone != 0) {
        char text[32];
        std::snprintf(text, sizeof text, " UTM=\"%d\"", static_cast<int>(c.UtmZone));
        utm.assign(text, text + std::char_traits<char>::length(text));
      }
      // The scale goes out without decimals because it is read back as an integer: 2500.4 is
      // stored as 2500.
      writer->WriteLine(in,
                        u"<WAI Path=\"%s\" CT=\"RECT\" W=\"%d\" H=\"%d\" BIT=\"%d\" RC=\"%s\" K=\"%d\"%s SC=\"%.0f\" "
                        u"WE=\"%d\" Hide=\"%d\"/>",
                        path.c_str(), w, h, bits, rc.c_str(), c.RectKei, utm.c_str(), c.RectScaleDenomi, f.WE, f.Hide);
    } else if (c.Type == kCoordDegrees) {
      // Unlike the plane form, each corner is read back x first, and the two texts together must
      // split into four list items.
      const std::u16string rc = LonLat(c.DegQP[0]) + u" " + LonLat(c.DegQP[2]);
      writer->WriteLine(in,
                        u"<WAI Path=\"%s\" CT=\"DEG\" W=\"%d\" H=\"%d\" BIT=\"%d\" RC=\"%s\" SC=\"%.0f\" WE=\"%d\" "
                        u"Hide=\"%d\"/>",
                        path.c_str(), w, h, bits, rc.c_str(), c.RectScaleDenomi, f.WE, f.Hide);
    } else if (c.Type == kCoordPaper) {
      // Five values in the order the reader takes them, with the origin's y before its x. The
      // scale is one of them, so this form has no SC attribute.
      const std::u16string pi = Dbl(c.PaperWidth) + u" " + Dbl(c.PaperHeight) + u" " + Dbl(c.PaperScaleDenomi) + u" " +
                                Dbl(c.PaperOrigin.y) + u" " + Dbl(c.PaperOrigin.x);
      writer->WriteLine(in,
                        u"<WAI Path=\"%s\" CT=\"PAPER\" W=\"%d\" H=\"%d\" BIT=\"%d\" PI=\"%s\" WE=\"%d\" Hide=\"%d\"/>",
                        path.c_str(), w, h, bits, pi.c_str(), f.WE, f.Hide);
    }
  }
  writer->WriteLine(level, u"</OrvWaiLayer>");
  return 1;
}

int OrvWaiLayer::ReadXml(COXParserElement* element, OrvBaseParser*) {
  if (element == nullptr) return 1;
  const char16_t* name = element->GetName();
  if (Is(name, u"OrvWaiLayer")) {
    OrvBase::SetModified(0);
  } else if (Is(name, u"Title")) {
    m_title = QyXmlElementText(element);
  } else if (Is(name, u"Flags")) {
    // Attributes may come in any order, unknown ones are passed over, and those not given keep the
    // member's present value. Transparent is also accepted in the spelling Transparet.
    for (int i = 0; i < element->NumAttributes(); ++i) {
      const COXAttribute* a = element->GetAttribute(i);
      const char16_t* key = a->GetName();
      if (Is(key, u"Hide")) Hide = QyXmlAttrInt(a);
      else if (Is(key, u"NoGdiplus")) NoGdiplus = QyXmlAttrInt(a);
      else if (Is(key, u"Grayed")) Grayed = QyXmlAttrInt(a);
      else if (Is(key, u"Transparent") || Is(key, u"Transparet")) Transparent = QyXmlAttrInt(a);
      else if (Is(key, u"TopLevel")) TopLevel = QyXmlAttrInt(a);
      else if (Is(key, u"Blend")) Blend = QyXmlAttrInt(a);
      else if (Is(key, u"Color")) Color = QyXmlAttrColor(a);
      else if (Is(key, u"ColorTP")) ColorTP = QyXmlAttrColor(a);
      else if (Is(key, u"BitMask")) DispParams.BitMask = static_cast<uint8_t>(QyXmlAttrHex(a));
      else if (Is(key, u"BitMaskC")) DispParams.BitMaskC = static_cast<uint8_t>(QyXmlAttrHex(a));
      else if (Is(key, u"TransparentEx")) TransparentEx = static_cast<uint32_t>(QyXmlAttrInt64(a));
      else if (Is(key, u"Alpha")) {
        // An Alpha without a Blend still turns blending on. A Blend attribute placed later
        // overrides the 1 set here.
        Alpha = QyXmlAttrInt(a);
        Blend = 1;
      } else if (Is(key, u"RegResoX")) RegResoX = QyXmlAttrDouble(a);
      else if (Is(key, u"RegResoY")) RegResoY = QyXmlAttrDouble(a);
      else if (Is(key, u"RegResoUnit")) RegResoUnit = static_cast<int32_t>(QyXmlAttrDouble(a));
    }
  } else if (Is(name, u"ScaleDispControl")) {
    ScaleDispControl::ReadXml(element, &ScaleControl);
  } else if (Is(name, u"WAI")) {
    ReadWaiElement(element);
  } else if (name != nullptr) {
    // Names not handled above are tried against BitMaskC0 to BitMaskC7, the elements WriteXml
    // writes for the eight colours; anything else is ignored.
    for (int i = 0; i < 8; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "BitMaskC%d", i);
      const std::u16string want(text, text + std::char_traits<char>::length(text));
      if (Is(name, want.c_str())) DispParams.colors[i] = QyXmlTextColor(element);
    }
  }
  return 1;
}

void OrvWaiLayer::OnXmlReadEnd(OrvBaseParser*) { OrvBase::SetModified(0); }

namespace {

// The element gives two opposite corners of an axis-parallel extent; the
// other two follow from them, so that the entry is not placed over the
// default block's corners.
template <class Point>
void CompleteAxisRectangle(Point* corners) {
  // Corner 1 takes its x from corner 0 and its y from corner 2, corner 3 the reverse. Corners
  // (100, 900) and (500, 300) are completed with (100, 300) and (500, 900). Corners 0 and 2 must
  // be set before the call.
  corners[1].x = corners[0].x;
  corners[1].y = corners[2].y;
  corners[3].x = corners[2].x;
  corners[3].y = corners[0].y;
}

}  // namespace

// Collects the attributes first and interprets them after the loop, because the meaning of RC
// depends on CT, and that of UTM on K, whichever of them comes first in the element.
void OrvWaiLayer::ReadWaiElement(const COXParserElement* element) {
  // Values the element does not give keep those of a newly made CoordInfo, its coordinate type
  // included.
  const CoordInfo fresh;
  CoordBlock coord = fresh.GetBlock();
  BITMAPINFOHEADER header{};
  // 40 is the size of a BITMAPINFOHEADER. The bit count of 1 stands when the element has no BIT.
  header.biSize = 40;
  header.biPlanes = 1;
  header.biBitCount = 1;
  int32_t we = 0, hide = 0, utmZone = 0;
  std::u16string path, type;
  std::vector<std::u16string> rc, pi;
  for (int i = 0; i < element->NumAttributes(); ++i) {
    const COXAttribute* a = element->GetAttribute(i);
    const char16_t* key = a->GetName();
    if (Is(key, u"Path")) path = QyXmlAttrText(a);
    else if (Is(key, u"CT")) type = QyXmlAttrText(a);
    else if (Is(key, u"W")) header.biWidth = QyXmlAttrInt(a);
    else if (Is(key, u"H")) header.biHeight = QyXmlAttrInt(a);
    else if (Is(key, u"BIT")) header.biBitCount = static_cast<uint16_t>(QyXmlAttrInt(a));
    else if (Is(key, u"WE")) we = QyXmlAttrInt(a);
    else if (Is(key, u"Hide")) hide = QyXmlAttrInt(a);
    else if (Is(key, u"K")) coord.RectKei = QyXmlAttrInt(a);
    else if (Is(key, u"UTM")) utmZone = QyXmlAttrInt(a);
    else if (Is(key, u"SC")) coord.RectScaleDenomi = coord.DegScaleDenomi = QyXmlAttrInt(a);
    else if (Is(key, u"RC")) QyXmlAttrStringList(a, rc);
    else if (Is(key, u"PI")) QyXmlAttrStringList(a, pi);
  }
  // Narrowing each character is enough for digits, signs and points. Text that is no number gives
  // 0, and strtod takes its decimal point from the current C locale.
  auto number = [](const std::u16string& text) {
    const std::string narrow(text.begin(), text.end());
    return std::strtod(narrow.c_str(), nullptr);
  };
  // With fewer than four values the rectangle is left alone and the type is not changed. CT is
  // compared with DEG only, so four values under another or a missing CT are taken as plane
  // coordinates.
  if (rc.size() >= 4) {
    if (Is(type.c_str(), u"DEG")) {
      coord.DegQP[0].x = QyParseDms(rc[0].c_str());
      coord.DegQP[0].y = QyParseDms(rc[1].c_str());
      coord.DegQP[2].x = QyParseDms(rc[2].c_str());
      coord.DegQP[2].y = QyParseDms(rc[3].c_str());
      CompleteAxisRectangle(coord.DegQP);
      coord.Type = kCoordDegrees;
    } else {
      coord.RectQP[0].y = number(rc[0]);
      coord.RectQP[0].x = number(rc[1]);
      coord.RectQP[2].y = number(rc[2]);
      coord.RectQP[2].x = number(rc[3]);
      CompleteAxisRectangle(coord.RectQP);
      coord.Type = kCoordPlane;
      // A plane zone takes precedence: the UTM zone counts only when K is 0 or absent, and only
      // from 1 to 60. UTM="54" with K="9" leaves the block's zone as it was.
      if (coord.RectKei == 0 && utmZone >= 1 && utmZone <= 60) coord.UtmZone = utmZone;
    }
  }
  // Five PI values make a paper entry whatever CT says. This comes after RC, so the paper type
  // wins if an element has both.
  if (pi.size() >= 5) {
    coord.PaperWidth = number(pi[0]);
    coord.PaperHeight = number(pi[1]);
    coord.PaperScaleDenomi = number(pi[2]);
    coord.PaperOrigin.y = number(pi[3]);
    coord.PaperOrigin.x = number(pi[4]);
    coord.Type = kCoordPaper;
  }
  // An entry is found by its path, so an element without one adds nothing.
  if (path.empty()) return;
  // AddImageRecord has no parameter for Hide, so the flag is set on the record afterwards. The
  // positive result is used as a count, which puts the record at count - 1; with 0 or less there
  // is nothing to mark.
  const int count = AddImageRecord(path.c_str(), coord, header, we);
  if (count > 0) m_images[static_cast<size_t>(count - 1)].f.Hide = static_cast<uint8_t>(hide);
}
