// The picture's XML form: the <OrvPicture> element with its title, kind,
// status, level, placement, the options of its kind and, for an image
// picture, the image's own element.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/orv_base_parser.h"
#include "core/orv_xml_write.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "net/xml_node.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"

namespace {

// Pairs a picture kind with the text of its Type element, so that one table can serve the writer
// (kind to name) and the reader (name to kind).
struct KindName {
  int32_t kind;
  const char16_t* name;
};
// The writer has no name for kind 13 (it writes an empty text, which reads
// back as kind 0).
constexpr KindName kKindNames[] = {{kOrvPictureImage, u"Image"},   {kOrvPictureMetafile, u"Metafile"},
                                   {kOrvPictureProject, u"Project"}, {kOrvPictureDb, u"DB"},
                                   {kOrvPictureDb2, u"DB2"},         {kOrvPicturePalette, u"Palette"},
                                   {kOrvPictureScaleBar, u"ScaleBar"}, {kOrvPictureCompass, u"Compass"}};
// Searched by OrvPictureKindFromName after kKindNames, never by NameOfKind: these names are
// accepted in a file but not written to one.
constexpr KindName kReadOnlyNames[] = {{kOrvPicturePaletteSlave, u"PaletteSlave"}};

const char16_t* NameOfKind(int32_t kind) {
  for (const KindName& k : kKindNames)
    if (k.kind == kind) return k.name;
  return u"";
}

bool Is(const char16_t* name, const char16_t* want) { return plat::EqualIgnoreCase(name, want); }

// Formats into a fixed 512-byte buffer, so vsnprintf cuts anything past 511 bytes. The callers
// pass numbers only; text of open length, such as the title or the face name, is joined to the
// result as a string instead.
std::u16string Text(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return plat::FromUtf8(buffer);
}

// Red sits in the lowest byte of the value: 0x0000FF gives "255,0,0" and 0xFF0000 gives "0,0,255".
std::u16string Rgb(uint32_t c) { return Text("%d,%d,%d", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Escapes the text but not the name, so `name` has to be a valid element name already.
void ElementLine(OrvXmlWrite* writer, int level, const char16_t* name, const std::u16string& text) {
  writer->WriteLineAt(level, std::u16string(u"<") + name + u">" + QyXmlEscape(text, 1) + u"</" + name + u">");
}

// The face name of the stored LOGFONTW (32 UTF-16 units at byte 28).
std::u16string FaceName(const uint8_t* font) {
  std::u16string face;
  // A zero unit ends the name; a field filled to its last unit has none, and the count of 32 then
  // ends the loop.
  for (int i = 0; i < 32; ++i) {
    const char16_t c = static_cast<char16_t>(font[28 + 2 * i] | (font[29 + 2 * i] << 8));
    if (!c) break;
    face += c;
  }
  return face;
}

void SetFaceName(uint8_t* font, const std::u16string& face) {
  // Writes all 32 units, so nothing of a longer earlier name stays behind. The last unit is always
  // 0, which cuts a name to 31 units and keeps the field terminated.
  for (int i = 0; i < 32; ++i) {
    const char16_t c = i < 31 && i < static_cast<int>(face.size()) ? face[static_cast<size_t>(i)] : 0;
    font[28 + 2 * i] = static_cast<uint8_t>(c), font[29 + 2 * i] = static_cast<uint8_t>(c >> 8);
  }
}

// The height is the signed 32-bit value in the first four bytes, lowest byte first. Reading it by
// bytes needs no alignment of the buffer, and a negative height comes back negative.
int32_t FontHeight(const uint8_t* font) {
  return static_cast<int32_t>(font[0] | (font[1] << 8) | (font[2] << 16) | (static_cast<uint32_t>(font[3]) << 24));
}

void SetFontHeight(uint8_t* font, int32_t height) {
  const auto h = static_cast<uint32_t>(height);
  for (int i = 0; i < 4; ++i) font[i] = static_cast<uint8_t>(h >> (8 * i));
}

}  // namespace

// Names match in any case. An empty or unknown name gives kOrvPictureNone, and WriteXml writes
// nothing for a picture of that kind.
int32_t OrvPictureKindFromName(const std::u16string& name) {
  if (name.empty()) return kOrvPictureNone;
  for (const KindName& k : kKindNames)
    if (Is(name.c_str(), k.name)) return k.kind;
  for (const KindName& k : kReadOnlyNames)
    if (Is(name.c_str(), k.name)) return k.kind;
  return kOrvPictureNone;
}

// Returns 0 with nothing written for a picture without a kind or a null writer, else 1. What
// follows the placement depends on the kind; kinds without a case below get only the common
// elements.
int OrvPicture::WriteXml(OrvXmlWrite* writer, int level, int) {
  if (Type == kOrvPictureNone || !writer) return 0;
  const int in = level + 1;
  writer->WriteLineAt(level, u"<OrvPicture>");
  ElementLine(writer, in, u"Title", m_title);
  ElementLine(writer, in, u"Type", NameOfKind(Type));
  writer->WriteLineAt(in, Text("<Status>%d</Status>", Status));
  writer->WriteLineAt(in, Text("<Level>%d</Level>", Level));
  CoordInfo::WriteXml(writer, in);
  // With the NoData option set, the image's own element is left out, while its Options line is
  // still written.
  const bool withData = writer->GetOption(u"NoData") == 0;
  const std::u16string suspend = Text("<SuspendRotation>%d</SuspendRotation>", IsRotationSuspended());
  switch (Type) {
    case kOrvPictureImage:
      writer->WriteLineAt(in, suspend);
      // BitMask is written as two hex digits, and ReadXml reads it back as hex. Without AlphaFlag
      // the Alpha written is 255, a value that ReadXml turns back into a cleared flag.
      writer->WriteLineAt(in, u"<Options ImageColor=\"" + Rgb(ImageColor) + Text("\" Transparent=\"%d\" TransparentEx=\"%u\" TpColor=\"", Transparent, TransparentEx) +
                                  Rgb(TpColor) + Text("\" BitMask=\"%02X\" Alpha=\"%d\" />", DispParams.BitMask, AlphaFlag ? Alpha : 255));
      if (withData && m_content) m_content->WriteXml(writer, in, 0);
      break;
    case kOrvPictureMetafile:
      writer->WriteLineAt(in, suspend);
      writer->WriteLineAt(in, Text("<ClearBackground>%d</ClearBackground>", ClearBackground));
      break;
    case kOrvPictureProject:
      writer->WriteLineAt(in, suspend);
      break;
    case kOrvPictureDb:
      writer->WriteLineAt(in, suspend);
      // This one Options element runs over four lines and is closed only by the "/>" after
      // MemFixMode, so an attribute added to it must come before that. The font height goes out in
      // points at 96 dots per inch, without its sign: -16 becomes 16 * 72 / 96 = 12.0.
      writer->WriteLineAt(in, u"<Options FontName=\"" + QyXmlEscape(FaceName(LogFont), 1) +
                                  Text("\" FontHeight=\"%.1f\" SizeFix=\"%d\" TextColor=\"", std::abs(FontHeight(LogFont)) * 72.0 / 96.0, SizeFix) +
                                  Rgb(TextColor) + Text("\" FieldName=\"%d\" SelectedRec=\"%d\"", FieldName, SelectedRec));
      writer->WriteLineAt(in, Text("         Frame=\"%d\" FrameColor=\"", Frame) + Rgb(FrameColor) + Text("\" FrameWidth=\"%.2f\"", FrameWidth));
      writer->WriteLineAt(in, Text("         Line=\"%d\" LineColor=\"", Line) + Rgb(LineColor) + Text("\" LineWidth=\"%.2f\"", LineWidth));
      writer->WriteLineAt(in, Text("         Fill=\"%d\" FillColor=\"", Fill) + Rgb(FillColor) + Text("\" MemFixMode=\"%u\"/>", static_cast<unsigned>(MemFixMode)));
      break;
    default:
      break;
  }
  writer->WriteLineAt(level, u"</OrvPicture>\r\n");
  return 1;
}

// Takes the children in document order, so a later element overrides an earlier one. Unknown
// elements are skipped, and a missing element or attribute leaves its member as it was. Returns 0
// with nothing changed when the element is not an OrvPicture.
int OrvPicture::ReadXml(COXParserElement* element, OrvBaseParser* parser) {
  if (element == nullptr || !element->IsElement() || !Is(element->GetName(), u"OrvPicture")) return 0;
  for (int i = 0; i < element->NumObjects(); ++i) {
    COXParserObject* object = element->GetObject(i);
    if (object == nullptr || !object->IsElement()) continue;
    auto* child = static_cast<COXParserElement*>(object);
    const char16_t* name = child->GetName();
    // This name must match in exact case; the others below match in any case.
    if (std::u16string(name) == u"OrvImage") {
      auto* image = new OrvImage();
      image->ReadXml(child, parser);
      SetImage(image, kOrvPictureReleaseOld | kOrvPictureKeepFrame);
      // An embedded image makes this an image picture whatever an earlier Type element said.
      Type = kOrvPictureImage;
    } else if (Is(name, u"Title")) {
      m_title = QyXmlElementText(child);
    } else if (Is(name, u"Status")) {
      Status = QyXmlElementInt(child);
    } else if (Is(name, u"Level")) {
      Level = QyXmlElementInt(child);
    } else if (Is(name, u"Type")) {
      Type = OrvPictureKindFromName(QyXmlElementText(child));
    } else if (Is(name, u"CoordInfo")) {
      CoordInfo::ReadXml(child);
      Recompute();
    } else if (Is(name, u"SuspendRotation")) {
      SuspendRotation = QyXmlElementInt(child);
    } else if (Is(name, u"ClearBackground")) {
      ClearBackground = QyXmlElementInt(child);
    } else if (Is(name, u"Options")) {
      // Options is read the same way for each kind: every attribute found is stored, without a
      // look at Type.
      const struct {
        const char16_t* name;
        uint32_t* color;
      } colors[] = {{u"ImageColor", &ImageColor}, {u"TpColor", &TpColor},     {u"TextColor", &TextColor},
                    {u"FrameColor", &FrameColor}, {u"LineColor", &LineColor}, {u"FillColor", &FillColor}};
      for (const auto& c : colors)
        if (const COXAttribute* a = child->FindAttributeNoCase(c.name)) *c.color = QyXmlAttrColor(a);
      const struct {
        const char16_t* name;
        int32_t* value;
      } ints[] = {{u"Transparent", &Transparent}, {u"SizeFix", &SizeFix}, {u"FieldName", &FieldName},
                  {u"SelectedRec", &SelectedRec}, {u"Frame", &Frame},     {u"Line", &Line},
                  {u"Fill", &Fill},               {u"MemFixMode", &MemFixMode}};
      for (const auto& v : ints)
        if (const COXAttribute* a = child->FindAttributeNoCase(v.name)) *v.value = QyXmlAttrInt(a);
      if (const COXAttribute* a = child->FindAttributeNoCase(u"TransparentEx"))
        TransparentEx = static_cast<uint32_t>(QyXmlAttrInt(a));
      if (const COXAttribute* a = child->FindAttributeNoCase(u"BitMask"))
        DispParams.BitMask = static_cast<uint8_t>(QyXmlAttrHex(a));
      if (const COXAttribute* a = child->FindAttributeNoCase(u"Alpha")) {
        Alpha = QyXmlAttrInt(a);
        // Only 1 to 254 turn the flag on: 128 sets it, while 0 and 255 clear it.
        AlphaFlag = Alpha >= 1 && Alpha <= 254 ? 1 : 0;
      }
      if (const COXAttribute* a = child->FindAttributeNoCase(u"FontName")) SetFaceName(LogFont, QyXmlAttrText(a));
      // Points back to pixels at 96 dots per inch, with the fraction cut: 12.0 gives -16, and 10.0
      // gives 13.33, stored as -13. The result is never positive, and a negative LOGFONT height
      // means the character height rather than the cell height.
      if (const COXAttribute* a = child->FindAttributeNoCase(u"FontHeight"))
        SetFontHeight(LogFont, -static_cast<int32_t>(std::fabs(QyXmlAttrDouble(a) * 96 / 72)));
      if (const COXAttribute* a = child->FindAttributeNoCase(u"FrameWidth"))
        FrameWidth = static_cast<float>(QyXmlAttrDouble(a));
      if (const COXAttribute* a = child->FindAttributeNoCase(u"LineWidth"))
        LineWidth = static_cast<float>(QyXmlAttrDouble(a));
    }
  }
  // Comes last, so that whatever the steps above did to the mark, a picture just read does not
  // count as modified.
  OrvBase::SetModified(0);
  return 1;
}
