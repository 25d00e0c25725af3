/*
 * Writes fonts, scale limits, memos and pattern bitmaps for an XML document, and reads fonts and
 * text sections back. The two directions depend on each other: OrvXmlReadFontEx turns back the
 * size flag of WriteFontEx, and OrvXmlReadCDataBlock removes the line end and indentation added
 * when a section is closed. Bitmap names come from NumberedFileName, and the saving is left to a
 * service that has to be set beforehand.
 */
#include "core/orv_xml_write.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/orv_scale_disp_control.h"
#include "foundation/qy_split_path.h"
#include "net/qy_xml_values.h"
#include "net/xml_node.h"
#include "platform/plat_default_font.h"
#include "platform/plat_logfont.h"
#include "platform/plat_wformat.h"

namespace {

// Folds only A to Z, enough for the fixed attribute names compared here. Both texts must be
// non-null and end in NUL.
bool SameNoCase(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    char16_t x = *a, y = *b;
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
    if (x == 0) return true;
  }
}

}  // namespace

void OrvXmlWrite::WriteFontEx(int level, const plat::LOGFONTW& font, int32_t color,
                              const FontExParams& params) {
  std::u16string face(font.lfFaceName, std::char_traits<char16_t>::length(font.lfFaceName) < 32
                                           ? std::char_traits<char16_t>::length(font.lfFaceName)
                                           : 32);
  std::u16string colorText;
  // A negative colour leaves the attribute out. Red is the lowest byte, so 0x0000FF is written as
  // 255,0,0.
  if (color >= 0) {
    colorText = plat::Format(u"Color=\"%d,%d,%d\"", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  }
  // Height and width become positive points at 96 dots per inch: a height of -16 is written as
  // 12.00. FontSize is a flag, 1 when params.size is 40.
  WriteLine(level,
            u"<FontEx Name=\"%s\" Height=\"%.2f\" Width=\"%.2f\" Escapement=\"%d\" Orientation=\"%d\" "
            u"Weight=\"%d\" Italic=\"%d\" Underline=\"%d\" %s FontSize=\"%d\" FontFlag=\"%d\" "
            u"FontHeight=\"%s\" FontWidth=\"%s\" FontPitch=\"%s\"/>",
            QyXmlEscape(face, 1).c_str(), std::abs(font.lfHeight) * 72.0 / 96.0,
            std::abs(font.lfWidth) * 72.0 / 96.0, font.lfEscapement, font.lfOrientation, font.lfWeight,
            font.lfItalic, font.lfUnderline, colorText.c_str(), params.size == 40 ? 1 : 0, params.FontFlag,
            QyFormatDoubleCompact(params.FontHeight).c_str(), QyFormatDoubleCompact(params.FontWidth).c_str(),
            QyFormatDoubleCompact(params.FontPitch).c_str());
}

void OrvXmlWrite::WriteScaleDispControl(int level, const ScaleDispControl& control) {
  WriteLine(level, u"<ScaleDispControl Ctrl=\"%d\" MinDenomi=\"%s\" MaxDenomi=\"%s\"/>", control.Ctrl,
            QyFormatDoubleCompact(control.MinDenomi).c_str(), QyFormatDoubleCompact(control.MaxDenomi).c_str());
}

void OrvXmlWrite::WriteMemo(int level, const std::u16string& memo) {
  WriteLine(level, u"<Memo>");
  WriteLine(0, u"<!--  Memo Data -->");
  WriteCData(level + 1, memo);
  WriteLine(0, u"<!--  Memo Data -->");
  WriteLine(level, u"</Memo>");
}

// The count is kept in the writer's options under the name part itself, and stored at once so that
// the next call gets another number.
int OrvXmlWrite::NextNameNumber(const std::u16string& namePart) {
  const int number = GetOption(namePart) + 1;
  SetOption(namePart, number);
  return number;
}

// Counting goes by the cleaned name, so a/b and a:b share one count. Starting from 0 they give a_b
// and a_b-2, or a_b-1 and a_b-2 with alwaysNumber.
std::u16string OrvXmlWrite::NumberedFileName(const std::u16string& baseName, bool alwaysNumber) {
  std::u16string part;
  OrvMakeFileNamePart(baseName, &part);
  const int number = NextNameNumber(part);
  if (number > 1 || alwaysNumber) part += plat::Format(u"-%d", number);
  return part;
}

namespace {
const OrvImageFileService* g_imageFileService = nullptr;
}  // namespace

// Only the pointer is kept, so the service must outlive its use. The previous one is answered so
// that a caller can put it back.
const OrvImageFileService* OrvSetImageFileService(const OrvImageFileService* service) {
  const OrvImageFileService* previous = g_imageFileService;
  g_imageFileService = service;
  return previous;
}
const OrvImageFileService* OrvGetImageFileService() { return g_imageFileService; }

std::u16string OrvXmlWrite::WritePatternBitmap(const PackedDib* dib, const std::u16string& prefix) {
  // Pattern bitmaps are always numbered: PntPat-1, PntPat-2, ...
  const QySplitPath parts(prefix);
  // The extension is added after the cleaning, which would turn a dot into an underscore. The
  // number is used up even when nothing can be saved.
  const std::u16string name = NumberedFileName(parts.Name(), true) + parts.Ext();
  if (dib == nullptr || g_imageFileService == nullptr || g_imageFileService->savePatternBitmap == nullptr) return {};
  return g_imageFileService->savePatternBitmap(this, dib, name);
}

int OrvMakeFileNamePart(const std::u16string& text, std::u16string* out) {
  out->clear();
  int replaced = 0;
  for (char16_t c : text) {
    if (out->size() >= 1022) break;
    const bool printable = c >= 0x20 && c != 0x7F;
    if (printable && c != u':' && c != u'/' && c != u'\\' && c != u'.') {
      out->push_back(c);
    } else {
      out->push_back(u'_');
      replaced = 1;
    }
  }
  return replaced;
}

plat::LOGFONTW OrvDefaultGuiFont() {
  plat::LOGFONTW font{};
  plat::GetDefaultGuiFont(&font);
  return font;
}

int OrvXmlReadFontEx(const COXParserElement* element, plat::LOGFONTW* font, int32_t* color,
                     FontExParams* params) {
  // The <Font> part is the base reader's; the colour is written only when given.
  plat::LOGFONTW scratch{};
  uint32_t colorWord = color ? static_cast<uint32_t>(*color) : 0;
  QyXmlReadFont(element, font ? font : &scratch, &colorWord);
  if (color) *color = static_cast<int32_t>(colorWord);
  if (params) *params = FontExParams();
  if (element == nullptr || params == nullptr) return 1;
  for (int i = 0; i < element->NumAttributes(); ++i) {
    const COXAttribute* attr = element->GetAttribute(i);
    const char16_t* name = attr->GetName();
    // Turns the written flag back into the size: a nonzero value gives 40, zero gives 0.
    if (SameNoCase(name, u"FontSize")) params->size = QyXmlAttrInt(attr) ? 40 : 0;
    else if (SameNoCase(name, u"FontFlag")) params->FontFlag = QyXmlAttrInt(attr);
    else if (SameNoCase(name, u"FontHeight")) params->FontHeight = QyXmlAttrDouble(attr);
    else if (SameNoCase(name, u"FontWidth")) params->FontWidth = QyXmlAttrDouble(attr);
    else if (SameNoCase(name, u"FontPitch")) params->FontPitch = QyXmlAttrDouble(attr);
  }
  return 1;
}

int OrvXmlReadCDataBlock(const COXParserElement* element, std::u16string* out) {
  if (element == nullptr || out == nullptr) return 0;
  std::u16string_view source(QyXmlElementTextPtr(element));
  if (source.empty()) {
    out->clear();
    return 0;
  }
  // The section's last line is the writer's: its line end (read as a line
  // feed) and the indentation of the closing line. A carriage return before
  // it came as a reference and belongs to the text.
  while (!source.empty() && (source.back() == u' ' || source.back() == u'\t')) source.remove_suffix(1);
  // Just one line feed goes, so the text's own line ends survive: Note, two line feeds and four
  // spaces leave Note and one line feed.
  if (!source.empty() && source.back() == u'\n') source.remove_suffix(1);
  *out = QyXmlCDataText(source);
  return 1;
}
