// OrvXmlWrite: the framework's XML writer, the base writer with the shared
// display-setting elements (extended fonts, scale-range controls, memos) and
// the naming of files written into the images folder beside the XML file.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/packed_dib_fwd.h"
#include "net/qy_xml_write.h"
#include "platform/plat_logfont_fwd.h"

class COXParserElement;
class OrvXmlWrite;
struct ScaleDispControl;

// The image files of the raster module, which installs this service at
// start-up (OrvRasterImageFileService): without it no bitmap is written or
// read beside an XML file.
struct OrvImageFileService {
  // Saves the bitmap through a temporary image named `name` into the
  // writer's images folder (TIFF at 1 bit per pixel, else PNG) and answers
  // the path, or an empty text when the writer writes no files.
  std::u16string (*savePatternBitmap)(OrvXmlWrite* writer, const PackedDib* dib, const std::u16string& name);
  // A new bitmap from an image file opened by its extension, or null.
  PackedDib* (*openBitmapFile)(const std::u16string& path);
};
// Installs the service and answers the one installed before.
const OrvImageFileService* OrvSetImageFileService(const OrvImageFileService* service);
const OrvImageFileService* OrvGetImageFileService();

// The extended font record of the print frames (40 bytes).
struct FontExParams {
  int32_t size = 0;  // 40 when in use
  int32_t FontFlag = 0;
  uint8_t reserved[8] = {};
  double FontHeight = 0;
  double FontWidth = 0;
  double FontPitch = 0;
};

class OrvXmlWrite : public QyXmlWrite {
 public:
  OrvXmlWrite() = default;
  ~OrvXmlWrite() override = default;

  // One <FontEx .../> line; a negative colour writes none.
  void WriteFontEx(int level, const plat::LOGFONTW& font, int32_t color, const FontExParams& params);
  void WriteScaleDispControl(int level, const ScaleDispControl& control);
  // <Memo>, a comment at the left margin, the text as CDATA one level deeper,
  // the comment again and </Memo>.
  void WriteMemo(int level, const std::u16string& memo);
  // The counter of a file-name part in this writer: 1 for its first use,
  // then 2, 3 and so on (kept in the writer's named options).
  int NextNameNumber(const std::u16string& namePart);
  // The name of a file written into the images folder for a base name: the
  // base made a file-name part with its counter, "%s-%d" from the second use
  // on, or from the first when alwaysNumber is set (pattern bitmaps).
  std::u16string NumberedFileName(const std::u16string& baseName, bool alwaysNumber);
  // Saves a pattern bitmap beside the XML as "<prefix>-n" (n counting from 1
  // per prefix in this writer) and answers its full path, or an empty text
  // when the writer writes no files. The caller keeps owning the bitmap.
  std::u16string WritePatternBitmap(const PackedDib* dib, const std::u16string& prefix);
  // Files are written beside the XML only with an output file and a path.
  bool CanWriteBesideFiles() const { return GetFile() != nullptr && !GetPath().empty(); }
};

// The text made safe as a file-name part: printable characters other than
// ':', '/', '\' and '.' are kept, every other becomes '_', at most 1022
// characters. Answers 1 when a character was replaced.
int OrvMakeFileNamePart(const std::u16string& text, std::u16string* out);

// Fills the font (from the default user-interface font first), the colour
// (only when Color is present) and the extended record from a <FontEx> or
// <Font> element. Always 1.
int OrvXmlReadFontEx(const COXParserElement* element, plat::LOGFONTW* font, int32_t* color,
                     FontExParams* params);

// The text of an element's CDATA block as the base writer's CDATA writer
// wrote it: without the line end and indentation that writer puts after the
// text, so that a text reads back exactly as it was written. 0 when the
// element holds no text.
int OrvXmlReadCDataBlock(const COXParserElement* element, std::u16string* text);
// The text of a <Memo> element (its CDATA block).
inline int OrvXmlReadMemo(const COXParserElement* element, std::u16string* memo) {
  return OrvXmlReadCDataBlock(element, memo);
}

// The stock user-interface font that font readers start from.
plat::LOGFONTW OrvDefaultGuiFont();
