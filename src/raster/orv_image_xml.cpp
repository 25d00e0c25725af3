// The image's XML form: the <OrvImage> element with its title, memo, paths,
// the picture's settings and georeference, and the side file that holds the
// pixels beside the XML.
#include <string>

#include "core/orv_base_parser.h"
#include "core/orv_xml_write.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "net/xml_node.h"
#include "platform/plat_fs.h"
#include "raster/orv_image.h"
#include "raster/orv_image_block.h"
#include "raster/orv_image_xml_files.h"

namespace {

std::u16string Esc(const std::u16string& text) { return QyXmlEscape(text, 1); }

// The decimal text holds only ASCII digits and perhaps a minus sign, so widening it char by char
// gives valid UTF-16.
std::u16string Number(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

bool Is(const char16_t* name, const char16_t* want) { return plat::EqualIgnoreCase(name, want); }

// Escapes the text itself, so callers pass it raw; the element name goes out as given.
void ElementLine(OrvXmlWrite* writer, int level, const char16_t* name, const std::u16string& text) {
  writer->WriteLineAt(level, std::u16string(u"<") + name + u">" + Esc(text) + u"</" + name + u">");
}

// Integers of a text separated by commas or blanks (missing ones stay 0).
void ReadInts(const std::u16string& text, int* values, int count) {
  // A run of separators counts as one, so "1,,3" gives 1, 3, 0 and not 1, 0, 3. Each pass stores
  // one value, so the loop ends after count passes at the latest.
  int at = 0;
  size_t i = 0;
  while (at < count && i < text.size()) {
    while (i < text.size() && (text[i] == u',' || text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    long value = 0;
    bool any = false;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
      // Digits stop counting once the value has nine of them: 99999999 may still grow to
      // 999999999, which fits an int. Further digits are consumed but ignored, so they do not
      // start another value.
      if (value < 100000000) value = value * 10 + (text[i] - u'0');
      ++i;
      any = true;
    }
    // A token that is no number stores 0 and is skipped up to the next comma or blank, so "x,7"
    // gives 0, 7. Without the skip the next pass would meet the same character and use up another
    // slot.
    if (!any) {
      while (i < text.size() && text[i] != u',' && text[i] != u' ') ++i;
    }
    values[at++] = static_cast<int>(negative ? -value : value);
  }
}

}  // namespace

int OrvImage::WriteXml(OrvXmlWrite* writer, int level, int) {
  const int in = level + 1;
  writer->WriteLineAt(level, u"<OrvImage>");
  ElementLine(writer, in, u"Title", m_title);
  writer->WriteMemo(in, m_memo);
  const std::u16string path = GetPathName();
  const std::u16string stored = GetStoredPathName();
  // At most one of the two is written, the current path name first. ReadXml treats them
  // differently: PathName goes through SetPathName, while OrgPathName marks the image untitled.
  if (!path.empty()) ElementLine(writer, in, u"PathName", path);
  else if (!stored.empty()) ElementLine(writer, in, u"OrgPathName", stored);
  // Without a picture the element ends after its title, memo and path: settings, georeference and
  // side file are all left out.
  if (m_dib) {
    writer->WriteLineAt(in, u"<BitmapInfo Width=\"" + Number(GetWidth()) + u"\" Height=\"" + Number(GetHeight()) +
                                u"\" Bits=\"" + Number(GetBitCount()) + u"\">");
    // The colour goes out as three decimal bytes, lowest byte first: 0x102030 becomes "48,32,16".
    // The element's presence is itself the flag, since ReadXml turns transparency on whenever it
    // finds one.
    if (m_transparent) {
      writer->WriteLineAt(in + 1, u"<TransparentColor>" + Number(m_transparentColor & 0xFF) + u"," +
                                      Number((m_transparentColor >> 8) & 0xFF) + u"," +
                                      Number((m_transparentColor >> 16) & 0xFF) + u"</TransparentColor>");
    }
    // The compression is stored by name and turned back into its code on reading. Only the low two
    // bits of the JPEG mode are written, so 5 goes out as 1.
    writer->WriteLineAt(in + 1, u"<NAI Resolution=\"" + Number(m_resolution) + u"\" Compress=\"" +
                                    CompressNameFromCode(m_compress) + u"\" TiffCompress=\"" +
                                    Number(m_tiffCompression) + u"\" JpegMode=\"" + Number(m_jpegMode & 3) +
                                    u"\" JpegQ=\"" + Number(m_jpegQuality) + u"\"/>");
    writer->WriteLineAt(in, u"</BitmapInfo>");
    CoordInfo::WriteXml(writer, in);
    // The result is empty when the writer cannot write beside its output, and the XML then names
    // no pixel file. The save leaves the path name and modified flag as they were.
    const std::u16string sideFile = WriteImageFile(writer, this);
    if (!sideFile.empty()) ElementLine(writer, in, u"NewFilePath", sideFile);
  }
  writer->WriteLineAt(level, u"</OrvImage>");
  return 1;
}

int OrvImage::ReadXml(COXParserElement* element, OrvBaseParser* parser) {
  // A null or foreign element is refused before any member changes.
  if (element == nullptr || !element->IsElement() || !Is(element->GetName(), u"OrvImage")) return 0;
  // Children are handled in document order and unknown ones are skipped; where a single-valued
  // element such as the title is repeated, the last one wins.
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    if (object == nullptr || !object->IsElement()) continue;
    const auto* child = static_cast<const COXParserElement*>(object);
    const char16_t* name = child->GetName();
    if (Is(name, u"Title")) {
      m_title = QyXmlElementText(child);
    } else if (Is(name, u"Memo")) {
      std::u16string memo;
      OrvXmlReadMemo(child, &memo);
      SetMemo(memo);
    } else if (Is(name, u"PathName")) {
      SetPathName(QyXmlElementText(child).c_str());
    } else if (Is(name, u"OrgPathName")) {
      // The path is put straight into m_path after the image is marked untitled, rather than
      // through SetPathName as for a PathName element.
      SetUntitled(1);
      m_path = QyXmlElementText(child);
    } else if (Is(name, u"CoordInfo")) {
      CoordInfo::ReadXml(child);
      Recompute();
    } else if (Is(name, u"BitmapInfo")) {
      for (int k = 0; k < child->NumObjects(); ++k) {
        const COXParserObject* inner = child->GetObject(k);
        if (inner == nullptr || !inner->IsElement()) continue;
        const auto* setting = static_cast<const COXParserElement*>(inner);
        if (Is(setting->GetName(), u"TransparentColor")) {
          int rgb[3] = {0, 0, 0};
          // Parts the text lacks stay 0, and each is cut to its low byte, so "48,32,16" gives
          // 0x102030 again.
          ReadInts(QyXmlElementText(setting), rgb, 3);
          m_transparentColor = static_cast<uint32_t>(rgb[0] & 0xFF) | static_cast<uint32_t>(rgb[1] & 0xFF) << 8 |
                               static_cast<uint32_t>(rgb[2] & 0xFF) << 16;
          m_transparent = 1;
        } else if (Is(setting->GetName(), u"NAI")) {
          // An attribute that is absent leaves its member as it was, so older settings survive a
          // sparse element.
          if (const COXAttribute* a = setting->FindAttributeNoCase(u"Resolution")) m_resolution = QyXmlAttrInt(a);
          if (const COXAttribute* a = setting->FindAttributeNoCase(u"Compress"))
            m_compress = CompressCodeFromName(QyXmlAttrText(a));
          if (const COXAttribute* a = setting->FindAttributeNoCase(u"TiffCompress"))
            m_tiffCompression = QyXmlAttrInt(a);
          if (const COXAttribute* a = setting->FindAttributeNoCase(u"JpegMode")) m_jpegMode = QyXmlAttrInt(a);
          if (const COXAttribute* a = setting->FindAttributeNoCase(u"JpegQ")) m_jpegQuality = QyXmlAttrInt(a);
        }
      }
    } else if (Is(name, u"NewFilePath")) {
      std::u16string sideFile = QyXmlElementText(child);
      // Without a parser the path is used exactly as written in the element.
      if (parser) sideFile = parser->ResolvePath(sideFile);
      // Only the pixels come from the side file: the title, settings and
      // georeference are the element's (a side file's own name, density or
      // missing world file would otherwise replace them).
      OrvImage side;
      if (side.OpenFile(sideFile, nullptr, nullptr)) {
        // The old picture is freed only after the side file has opened, so a failed open keeps it.
        // Exchanging with null takes the pixels out of the local image, which would otherwise
        // still hold them when it goes out of scope.
        QyDibFree(m_dib);
        m_dib = side.ExchangeDib(nullptr);
      }
    }
  }
  // Runs once all children are read, when picture and settings are both in place. Clearing the
  // modified flag comes last, so that nothing done while reading leaves the image marked as
  // changed.
  Refresh(1, 1);
  SetModified(0);
  return 1;
}
