/*
 * Turns one survey record into a flat list of strings that tells a spreadsheet writer what to put
 * in which cell. ExcelToolResolveFieldIndexes first maps each line of the report definition to a
 * table field or a photo number; ExcelToolBuildCellList then walks the same lines, reads the
 * values and appends one entry per target cell. Photos come from the record's folder, whose path
 * is built from the project, the layer and the UID. Entries have no separator: the code after the
 * cell name decides how many strings follow.
 */
#include "tools/report_cell_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_temp_name.h"
#include "foundation/qy_text_search.h"
#include "foundation/qy_tokenize.h"
#include "foundation/qy_file.h"
#include "media/jpeg_info.h"
#include "platform/plat_logfont.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_image.h"
#include "survey/record_folders.h"
#include "tools/report_definition.h"

namespace {

// Indexes from here on mean photos, not table fields: 10000 is the first photo, 10002 the third.
constexpr int kPhotoIndexBase = 10000;
constexpr int kTextLength = 4096;
// Normalised field kinds.
constexpr int kKindText = 0, kKindInteger = 1, kKindBoolean = 5, kKindFont = 11, kKindColour = 12;

// Only A to Z change; other letters, full-width ones included, stay as they are.
std::u16string Lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

std::u16string Extension(const std::u16string& path) {
  const size_t dot = path.rfind(u'.');
  const size_t slash = path.find_last_of(u"/\\");
  // A dot in a folder name is no extension: "a.b/c" gives an empty text, "a.b/c.JPG" gives ".jpg".
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
  return Lower(path.substr(dot));
}

bool Has(const std::u16string& attribute, const char16_t* text) {
  return QyStrStrI(attribute.c_str(), text) != nullptr;
}

std::u16string Trim(const std::u16string& text) {
  const size_t first = text.find_first_not_of(u" \t");
  if (first == std::u16string::npos) return {};
  return text.substr(first, text.find_last_not_of(u" \t") - first + 1);
}

// Up to four parts split at ",", empty parts between commas skipped.
std::vector<std::u16string> CommaParts(const std::u16string& value) {
  std::vector<std::u16string> parts;
  size_t at = 0;
  while (at <= value.size() && parts.size() < 4) {
    // Without a further comma the end is the text's size, so the last part is taken and the next
    // start lies past the end, which stops the loop.
    const size_t end = std::min(value.find(u',', at), value.size());
    if (end > at) parts.push_back(value.substr(at, end - at));
    at = end + 1;
  }
  // Callers index parts 0 to 3 without a check, so missing ones must exist as empty texts.
  // "a.png,,20" gives "a.png", "20", "", "".
  parts.resize(4);
  return parts;
}

std::vector<std::u16string> SplitCells(const std::u16string& cells) {
  std::vector<std::u16string> pieces;
  std::u16string piece;
  for (char16_t c : cells) {
    // The colon separates like the others, so "A1:B2" names the two cells A1 and B2, not the range
    // between them.
    if (c == u' ' || c == u',' || c == u'\t' || c == u';' || c == u':') {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

std::u16string FormatInt(long value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// A picture the spreadsheet cannot take as it is, loaded and saved as a
// temporary file; empty when that fails.
std::u16string ConvertPicture(const std::u16string& path, const char16_t* extension,
                              std::vector<std::u16string>* temporaryFiles) {
  OrvImage image;
  int code = 0;
  if (!image.OpenFile(path, &code, nullptr)) return {};
  std::u16string name;
  QySplitPathParts(path, nullptr, nullptr, &name, nullptr);
  const std::u16string target = QyMakeUniquePath(name, extension);
  if (target.empty()) return {};
  // Noted before saving, so that a partly written file is still on the caller's list when SaveFile
  // fails.
  if (temporaryFiles) temporaryFiles->push_back(target);
  if (!image.SaveFile(target, &code, nullptr)) return {};
  return target;
}

}  // namespace

std::u16string ExcelToolRecordFolder(OrvDb* table, int record) {
  if (!table) return {};
  OrvBase* layer = table->GetOwnerLayer();
  OrvBase* project = table->GetOwnerProject();
  // A table without a project of its own takes the one of its layer.
  if (!project && layer) project = layer->GetOwnerProject();
  if (!project) return {};
  if (!layer)
    if (auto* manager = dynamic_cast<OrvMgr*>(project)) layer = reinterpret_cast<OrvBase*>(manager->GetCurrentLayer());
  std::u16string suffix;
  // When the table names a folder field, its text is added after the UID, so the folder name can
  // depend on a second field of the record.
  if (record > 0) {
    const std::u16string folderField = table->GetParam(u"@FOLDER_FIELD");
    const int field = folderField.empty() ? -1 : table->FindField(folderField.c_str());
    if (field >= 0) {
      const std::u16string text = MakeSafeFileName(table->CellText(field, record));
      if (!text.empty()) suffix = u"_" + text;
    }
  }
  std::u16string drive, folder;
  QySplitPathParts(project->GetPathName(), &drive, &folder, nullptr, nullptr);
  const int uidField = table->FindField(u"UID");
  std::u16string uid = uidField >= 0 ? table->CellText(uidField, record) : std::u16string();
  if (uid.size() > 256) uid.resize(256);
  // The UID names one folder inside the layer's folder, as the record pane
  // keeps it; a UID that is no folder name has no record folder.
  uid = MakeSafeUidFolderName(uid);
  if (uid.empty()) return {};
  // With the project in /data/, titles P and L, UID "12-3" and folder text "abc", this gives
  // /data/P/L/12-3_abc. No slash is added after the folder part, which has to bring its own.
  return drive + folder + MakeSafeFileName(project->GetTitle()) + u"/" +
         MakeSafeFileName(layer ? layer->GetTitle() : std::u16string()) + u"/" + uid + suffix;
}

std::u16string ExcelToolPictureBaseFolder(OrvDb* table) {
  if (!table) return {};
  // The first path that is not empty wins, in the order table, layer, project; relative picture
  // names are resolved against it.
  std::u16string path = table->GetPathName();
  if (!path.empty()) return path;
  OrvBase* layer = table->GetOwnerLayer();
  if (!layer) return {};
  path = layer->GetPathName();
  if (!path.empty()) return path;
  OrvBase* project = layer->GetOwnerProject();
  return project ? project->GetPathName() : std::u16string();
}

int ExcelToolListRecordPhotos(OrvDb* table, int record, std::vector<std::u16string>& paths) {
  const std::u16string folder = ExcelToolRecordFolder(table, record);
  if (folder.empty()) return 0;
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  std::error_code error;
  const fs::path root(plat::ToUtf8(folder));
  // A folder that is absent or cannot be read sets the error and ends the walk; files found before
  // that are kept.
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    if (it.depth() > 3) {
      it.disable_recursion_pending();
      continue;
    }
    // Entries directly in the folder have depth 0, so files up to three subfolders down are found
    // and deeper folders are not entered.
    if (it.depth() == 3) it.disable_recursion_pending();
    if (it->is_regular_file(error)) found.push_back(it->path().string());
  }
  // Directory order is unspecified, while the photo number in a definition is a position in this
  // list. Sorting keeps it stable, but by characters: "10.jpg" comes before "2.jpg".
  std::sort(found.begin(), found.end());
  int count = 0;
  for (const std::string& file : found) {
    const std::u16string path = plat::FromUtf8(file);
    const std::u16string ext = Extension(path);
    std::u16string name;
    QySplitPathParts(path, nullptr, nullptr, &name, nullptr);
    // Names containing "thum" are left out, so thumbnails do not take up photo numbers. Extensions
    // must match exactly; ".jpeg" is not listed.
    if ((ext == u".png" || ext == u".jpg" || ext == u".nai" || ext == u".gif" || ext == u".tif") &&
        !QyStrStrI(name.c_str(), u"thum")) {
      // Paths are appended without clearing the vector, and the answer counts just the ones added
      // here.
      paths.push_back(path);
      ++count;
    }
  }
  return count;
}

std::u16string ExcelToolCellText(OrvDb* table, int field, int record) {
  std::vector<char16_t> text(kTextLength + 1);
  // A null table or a failed read gives an empty text, which callers cannot tell from an empty
  // cell.
  if (!table || !table->GetCellText(field, record, text.data(), static_cast<int>(text.size()), 1)) return {};
  return text.data();
}

std::vector<int> ExcelToolResolveFieldIndexes(const ExcelToolDef& definition, OrvDb* table) {
  std::vector<int> indexes;
  for (const ExcelToolMapping& mapping : definition.mappings) {
    int index = -1;
    // Photo markers are tried before field names, so a field named like a marker cannot be
    // reached. Marker 3 becomes 10002.
    for (int n = 1; n <= 10 && index < 0; ++n)
      if (mapping.field == ExcelToolPhotoMarker(n)) index = kPhotoIndexBase + n - 1;
    if (index < 0 && table) {
      const char16_t* stored = mapping.fieldIndex >= 0 && mapping.fieldIndex < table->GetFieldCount()
                                   ? table->GetFieldName(mapping.fieldIndex)
                                   : nullptr;
      // The stored index counts only while the field at that place still has the expected name;
      // after fields were moved or inserted, the name is looked up instead.
      if (stored && mapping.field == stored) index = mapping.fieldIndex;
      else index = table->FindField(mapping.field.c_str());
    }
    // Pushed even when nothing was found, because ExcelToolBuildCellList pairs indexes and
    // mappings by position.
    indexes.push_back(index);
  }
  return indexes;
}

int ExcelToolBuildCellList(OrvDb* table, const ExcelToolDef& definition, int record,
                           const std::vector<int>& fieldIndexes, std::vector<std::u16string>& cellList,
                           const ExcelToolCellListContext& context) {
  std::vector<std::u16string> photos;
  // The folder is searched only when some mapping asks for a photo, which spares other reports the
  // walk.
  if (std::any_of(fieldIndexes.begin(), fieldIndexes.end(), [](int i) { return i >= kPhotoIndexBase; }))
    ExcelToolListRecordPhotos(table, record, photos);
  const std::u16string base = ExcelToolPictureBaseFolder(table);
  const std::u16string checkText = u"✅🔲文字";
  for (size_t m = 0; m < definition.mappings.size() && m < fieldIndexes.size(); ++m) {
    const ExcelToolMapping& mapping = definition.mappings[m];
    const int index = fieldIndexes[m];
    // Lines without a target cell or with an unresolved field write nothing.
    if (mapping.cell.empty() || index < 0) continue;
    int kind = kKindText;
    std::u16string value;
    if (index < kPhotoIndexBase) {
      kind = table->GetCellType(index, 1, 10);
      value = ExcelToolCellText(table, index, record);
    } else {
      const size_t n = static_cast<size_t>(index - kPhotoIndexBase);
      // A record with fewer photos than the definition asks for leaves those cells untouched. A
      // photo found keeps the text kind, so the picture branch below can handle its path.
      if (photos.size() <= n || photos[n].empty()) continue;
      value = photos[n];
    }
    const std::u16string& op = mapping.op;
    // The whole choice is repeated per cell, so a picture that needs converting gets a separate
    // temporary file for each of its cells.
    for (const std::u16string& cell : SplitCells(mapping.cell)) {
      // Each entry starts with the cell name, then the code and its values. Text for B2 becomes
      // "B2", "0", value.
      auto append = [&](std::initializer_list<std::u16string> items) {
        cellList.push_back(cell);
        cellList.insert(cellList.end(), items);
      };
      auto shape = [&](const std::u16string& text) {
        const auto parts = CommaParts(text);
        // A blank shape name gives no entry at all.
        if (!Trim(parts[0]).empty()) append({u"4", Trim(parts[0]), parts[1], parts[2], parts[3]});
      };
      // The tests run in order and the first match wins, so an attribute naming both a shape and a
      // picture file is treated as a shape.
      if (kind == kKindText && Has(op, u"図形指定")) {
        shape(value);
      } else if (kind == kKindText && Has(op, u"画像ファイル")) {
        const auto parts = CommaParts(value);
        const std::u16string ext = Extension(parts[0]);
        if (ext != u".png" && ext != u".jpg" && ext != u".tif" && ext != u".gif" && ext != u".nai") {
          // A value without a picture extension is written as plain text, commas included.
          append({u"0", value});
          continue;
        }
        std::u16string picture = QyResolvePath(parts[0], base);
        // A missing picture is passed over without a message, and the cell keeps its content.
        if (!QyFileExists(picture)) continue;
        std::u16string mode;
        if (ext == u".nai") {
          picture = ConvertPicture(picture, u".png", context.temporaryFiles);
          if (picture.empty()) continue;
          // "999" goes along with pictures replaced by a temporary copy; those used from their own
          // path carry an empty mode.
          mode = u"999";
        } else if (ext == u".jpg") {
          JpegInfo info;
          info.Read(picture);
          JpegExifRecord exif;
          info.GetExif(exif);
          // Exif orientation 1 is upright; 2 to 8 are mirrored or rotated. Such a JPEG is loaded
          // and saved anew, and if that fails the original file is used.
          if (exif.orientation >= 2 && exif.orientation <= 8) {
            const std::u16string turned = ConvertPicture(picture, u".jpg", context.temporaryFiles);
            if (!turned.empty()) picture = turned, mode = u"999";
          }
        }
        append({u"1", picture, parts[1], parts[2], parts[3], mode});
      } else if (kind == kKindColour) {
        if (Has(op, u"フォントカラー")) append({u"20", value});
        else if (Has(op, u"セルの背景色")) append({u"2", value});
      } else if (kind == kKindFont) {
        OrvDbCellRef ref{};
        // The raw record is needed here, as the cell's text would not give the separate font
        // properties.
        if (!table->LocateCell(index, record, &ref, 10)) continue;
        // A font record: 108 bytes, its leading size word 108, a LOGFONTW
        // in its last 92 bytes.
        const uint8_t* bytes = static_cast<const uint8_t*>(ref.value);
        int32_t sizeWord = 0;
        if (!bytes || ref.isNull) continue;
        std::memcpy(&sizeWord, bytes, sizeof sizeWord);
        if (sizeWord != 108) continue;
        plat::LOGFONTW font{};
        static_assert(sizeof(plat::LOGFONTW) == 92);
        // 108 - 92 = 16 is where the LOGFONTW starts; memcpy avoids relying on the alignment of
        // the cell's bytes.
        std::memcpy(&font, bytes + 16, sizeof font);
        // The longest attribute is tested first: the shorter ones are contained in it and would
        // match as well.
        const char16_t* code = Has(op, u"フォント名+スタイル+サイズ") ? u"31"
                               : Has(op, u"フォント名+スタイル")       ? u"30"
                               : Has(op, u"フォント名")                ? u"3"
                                                                       : nullptr;
        if (!code) continue;
        char size[32];
        // Pixels at 96 per inch become points: a height of -16 gives "12.0". The sign only tells
        // how the height is measured, so it is dropped.
        std::snprintf(size, sizeof size, "%.1f", std::abs(font.lfHeight) * 72.0 / 96.0);
        append({code, std::u16string(font.lfFaceName), font.lfWeight >= 700 ? u"1" : u"0",
                font.lfItalic ? u"1" : u"0", font.lfStrikeOut ? u"1" : u"0", font.lfUnderline ? u"2" : u"-4142",
                plat::FromUtf8(size)});
      } else if (kind == kKindInteger && (Has(op, u"水平配置") || Has(op, u"垂直配置"))) {
        // FormatInt always yields digits, so an empty cell has to be skipped here to leave the
        // alignment unchanged.
        if (value.empty()) continue;
        append({Has(op, u"水平配置") ? u"50" : u"51", FormatInt(table->GetCellInt(index, record, 10))});
      } else if (kind == kKindText && Has(op, u"マクロ実行")) {
        CArray<std::u16string> parts;
        QySplitCsvToArray(value.c_str(), parts, nullptr);
        if (parts.GetSize() == 0) continue;
        std::u16string name, ext;
        QySplitPathParts(context.templatePath, nullptr, nullptr, &name, &ext);
        // The only entry of variable length, so it carries its argument count. "Run,5,7" for A1
        // with template t.xlsm gives "A1", "100", "t.xlsm!Run", "2", "5", "7".
        cellList.push_back(cell);
        cellList.push_back(u"100");
        cellList.push_back(name + ext + u"!" + parts[0]);
        cellList.push_back(FormatInt(static_cast<long>(parts.GetSize()) - 1));
        for (int i = 1; i < parts.GetSize(); ++i) cellList.push_back(parts[i]);
      } else if (kind == kKindBoolean && Has(op, u"図形指定")) {
        std::u16string text(kTextLength, u'\0');
        // A negative result counts as length 0, and the next line cuts the text at its first null
        // character.
        text.resize(static_cast<size_t>(std::max(0, table->GetCellTextJoined(index, record, text.data(), kTextLength, 1))));
        text = std::u16string(text.c_str());
        // The display texts "on" and "off" choose the two check box shapes; any other text is
        // itself taken as the shape's name and values, and an empty one falls back on the stored
        // number.
        if (Lower(text) == u"on") text = u"CheckBox1";
        else if (Lower(text) == u"off") text = u"CheckBox2";
        else if (text.empty()) text = table->GetCellInt(index, record, 10) ? u"CheckBox1" : u"CheckBox2";
        shape(text);
      } else if (kind == kKindBoolean && op == checkText) {
        append({u"0", table->GetCellInt(index, record, 10) ? u"✅" : u"🔲"});
      } else if (kind == kKindBoolean) {
        std::u16string text(kTextLength, u'\0');
        table->GetCellTextJoined(index, record, text.data(), kTextLength, 1);
        append({u"0", std::u16string(text.c_str())});
      } else if (kind == kKindColour || kind == kKindFont) {
        // colour and font fields write nothing without their attributes
      } else {
        // Text and integer fields without a special attribute end here, as do photos not marked as
        // picture files, whose path is then written.
        append({u"0", value});
      }
    }
  }
  // Skipped cells and failed conversions are not reported; the answer is 1 in every case.
  return 1;
}
