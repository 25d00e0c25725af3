/*
 * Exports a table's rows as comma- or tab-separated text in ANSI, UTF-8 or UTF-16, with an
 * optional companion file that holds the column types. OrvDbExportCsvFile opens a working file
 * beside the target, lets OrvDbWriteCsv fill it, and moves it over the target only after it has
 * been written and closed. OrvDbWriteCsv fixes the columns, encoding and separator once, then
 * builds each line in UTF-16 and leaves the conversion to WriteLine. Both return 1 on success, or
 * 0 with the reason in code when the caller passed one.
 */
#include "attrdb/orv_db_csv.h"

#include <cstring>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_db_protection_mask.h"
#include "attrdb/orv_field_types.h"
#include "attrdb/orv_value_text.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"

namespace {

// Counted in UTF-16 units, so the buffer takes 2 MiB; the writer allocates it once and reuses it
// for every cell.
constexpr int kValueBufferUnits = 1'048'576;
constexpr unsigned kOemCodePage = 1;

enum class CsvEncoding { kAnsi, kUtf8, kUtf16 };

CsvEncoding EncodingOf(uint32_t flags) {
  // UTF-8 is tested first and wins when both flags are set; with neither, the file is ANSI.
  if (flags & kCsvUtf8) return CsvEncoding::kUtf8;
  if (flags & kCsvUtf16) return CsvEncoding::kUtf16;
  return CsvEncoding::kAnsi;
}

// Converts one line (with its CR LF) to the file's encoding and writes it.
bool WriteLine(std::FILE* file, const std::u16string& line, CsvEncoding encoding, unsigned narrowCodePage) {
  switch (encoding) {
    case CsvEncoding::kUtf16:
      // fwrite counts 2-byte units here, which is why the result is compared with line.size() and
      // not with a byte count.
      return std::fwrite(line.data(), 2, line.size(), file) == line.size();
    case CsvEncoding::kUtf8: {
      const std::string bytes = QyWideToMultiByteStr(std::u16string_view(line), 65001);
      return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    case CsvEncoding::kAnsi:
      break;
  }
  // Only the ANSI case gets here, so narrowCodePage has no effect on the Unicode encodings. The
  // writer passes the console code page for the table and the OEM page for the companion.
  const std::string bytes = QyWideToMultiByteStr(std::u16string_view(line), narrowCodePage);
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// Matches exactly two letters in either case: "ID" and "id", but not "ID1". Some spreadsheet
// programs take a file that begins with a bare ID for the SYLK format, and the writer quotes a
// first cell that matches.
bool IsIdText(const std::u16string& text) {
  return text.size() == 2 && (text[0] == u'I' || text[0] == u'i') && (text[1] == u'D' || text[1] == u'd');
}

// Appends one cell: bare, or escaped between double quotes when it needs them
// or when the caller asks for quotes.
void AppendCell(std::u16string& line, const std::u16string& text, bool quoteAnyway, std::u16string& escaped,
                char16_t separator) {
  // CsvEscapeField has to stay on the left of the ||: it fills escaped even when it returns 0.
  // With quoteAnyway first it would be skipped, and the previous cell's text would be written.
  if (CsvEscapeField(text, escaped, separator) || quoteAnyway) {
    line += u'"';
    line += escaped;
    line += u'"';
  } else {
    line += text;
  }
}

// Restores the display-precision mode the writer found, whatever happens.
class PrecisionModeScope {
 public:
  // Saves the mode before changing it. When on is false the current mode stays as it is; it is not
  // switched off.
  explicit PrecisionModeScope(bool on) : saved_(OrvGetDisplayPrecisionMode()) {
    if (on) OrvSetDisplayPrecisionMode(true);
  }
  ~PrecisionModeScope() { OrvSetDisplayPrecisionMode(saved_); }
  // Not copyable, since a copy would set the saved mode a second time at its own end of life.
  PrecisionModeScope(const PrecisionModeScope&) = delete;
  PrecisionModeScope& operator=(const PrecisionModeScope&) = delete;

 private:
  bool saved_;
};

std::vector<int> ColumnsOf(OrvDb& table, const std::vector<int>* fields, uint32_t flags) {
  std::vector<int> columns;
  // A null or empty list means all fields. A given list keeps its order and its duplicates, and
  // indexes without a field are dropped; if none is left, the result is no columns, not all of
  // them.
  if (fields && !fields->empty()) {
    for (int index : *fields)
      if (table.GetField(index)) columns.push_back(index);
  } else {
    for (int i = 0; i < table.GetFieldCount(); ++i) columns.push_back(i);
  }
  // Hidden fields with the flag; protected fields (ExOpt1) while the
  // program-wide protection mask hides them (its bit 1).
  const bool skipProtected = (OrvDbProtectionMask & kOrvDbHideEncipheredFields) != 0;
  if ((flags & kCsvSkipHiddenFields) || skipProtected) {
    std::vector<int> shown;
    for (int index : columns) {
      const OrvDbField* field = table.GetField(index);
      // Both filters also apply to a list the caller gave, so a field asked for by index can still
      // be left out.
      if ((flags & kCsvSkipHiddenFields) && field->Hide[0]) continue;
      if (skipProtected && field->ExOpt1) continue;
      shown.push_back(index);
    }
    columns.swap(shown);
  }
  return columns;
}

}  // namespace

// Returns 1 when the text must stand between quotes, with its inner quotes doubled, and 0 with a
// plain copy. The enclosing quotes are left to the caller: a"b comes out as a""b. A comma counts
// even when the separator is a tab.
int CsvEscapeField(const std::u16string& text, std::u16string& out, char16_t separator) {
  bool needs = false;
  for (char16_t c : text) {
    if (c == u'"' || c == u',' || c == separator || c == u'\r' || c == u'\n') {
      needs = true;
      break;
    }
  }
  if (!needs) {
    out = text;
    return 0;
  }
  // Cleared before text is read, so out and text must not be the same string.
  out.clear();
  out.reserve(text.size() + 8);
  for (char16_t c : text) {
    if (c == u'"') out += u'"';
    out += c;
  }
  return 1;
}

std::u16string CsvTypeWord(const OrvDbField& field) {
  switch (field.Type) {
    case kOrvFieldInteger:
      return u"Integer";
    case kOrvFieldReal: {
      // Width and decimals joined by a dot: GDAL reads "Real(12,3)" as twelve
      // digits and no decimals and rounds every value; the program's own
      // reader cuts the word at both characters.
      const std::string word = "Real(" + std::to_string(field.Disp1) + "." + std::to_string(field.Disp2) + ")";
      // The word is plain ASCII, so widening it char by char is enough: Disp1 12 and Disp2 3 give
      // Real(12.3).
      return std::u16string(word.begin(), word.end());
    }
    case kOrvFieldInteger64:
      // A 64-bit number stays a number for the readers that take the file.
      return u"Integer64";
    case kOrvFieldDateTime:
      // The format byte alone tells dates, times and both apart: the fields
      // of a definition file leave the second byte 0, and their dates are
      // dates all the same.
      if (field.DateTimeType == 0x10 && (field.DateTimeTypeEx == 0x10 || field.DateTimeTypeEx == 0)) return u"Date";
      // The second byte is not looked at for a time. Combinations that match none of the three
      // tests, such as 0x10 with a second byte of 0x02, are typed as String.
      if (field.DateTimeType == 0x02) return u"Time";
      if (field.DateTimeType == 0x12 && (field.DateTimeTypeEx == 0x10 || field.DateTimeTypeEx == 0)) return u"DateTime";
      return u"String";
    default:
      return u"String";
  }
}

int OrvDbWriteCsv(OrvDb& table, std::FILE* csv, std::FILE* companion, int header, int formatting, uint32_t flags,
                  const std::vector<int>* fields, int* code, QyProgress* progress) {
  const std::vector<int> columns = ColumnsOf(table, fields, flags);
  table.RefreshFieldStates(0xFFFF);
  // Lives to the end of the function, so the mode is restored on a failed write or a cancel as
  // well.
  const PrecisionModeScope precision((flags & kCsvDisplayPrecision) != 0);
  const CsvEncoding encoding = EncodingOf(flags);
  const unsigned ansi = QyConsoleCodePage();
  const char16_t separator = (flags & kCsvTab) ? u'\t' : u',';
  const bool quoteAll = (flags & kCsvLinkedQuoted) != 0;
  auto fail = [&](int error) {
    if (code) *code = error;
    return 0;
  };

  // The mark goes into the table file only; the companion gets none, and neither does an ANSI
  // file.
  if (!(flags & kCsvNoByteOrderMark)) {
    static const unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
    static const unsigned char kUtf16Mark[] = {0xFF, 0xFE};
    if (encoding == CsvEncoding::kUtf8 && std::fwrite(kUtf8Mark, 1, 3, csv) != 3) return fail(kCsvWriteFailed);
    if (encoding == CsvEncoding::kUtf16 && std::fwrite(kUtf16Mark, 1, 2, csv) != 2) return fail(kCsvWriteFailed);
  }

  std::u16string line, escaped;
  // Without a header the companion stays empty too, even if the caller passed one.
  if (header) {
    std::u16string types;
    for (size_t c = 0; c < columns.size(); ++c) {
      // The comma operator puts both appends under the one if, keeping names and types in step.
      if (c) line += separator, types += separator;
      const std::u16string name = table.GetFieldName(columns[c]);
      AppendCell(line, name, quoteAll || (c == 0 && IsIdText(name)), escaped, separator);
      // The type of what the column holds: a linked field written in its
      // display form (a code list's text) is typed as the linked value.
      OrvDbCellRef shown;
      const OrvDbField* typed = table.GetField(columns[c]);
      // The column's own field is kept when nothing resolves or the resolved cell has no field.
      if (table.ResolveCellField(columns[c], &shown, formatting ? 10 : 1) && shown.field) typed = shown.field;
      types += u'"' + CsvTypeWord(*typed) + u'"';
    }
    line += u"\r\n";
    types += u"\r\n";
    if (!WriteLine(csv, line, encoding, ansi)) return fail(kCsvWriteFailed);
    // The companion shares the table's encoding and differs only in its narrow code page. A failed
    // write here fails the whole export.
    if (companion && !WriteLine(companion, types, encoding, kOemCodePage)) return fail(kCsvWriteFailed);
  }

  const bool selectedOnly = (flags & kCsvSelectedRows) != 0;
  const int32_t rowCount = selectedOnly ? table.CountValidSelected() : table.GetCount(2);
  const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(rowCount > 0 ? rowCount : 0), 0) : 0;
  std::vector<char16_t> value(kValueBufferUnits);
  for (int32_t row = 0; row < rowCount; ++row) {
    int32_t record = 0;
    // The loop counts positions in the row order or in the selection; the cells are read by the
    // record number found here. A position without a record is skipped and leaves no blank line.
    const int found = selectedOnly ? table.GetSelectedRecord(row, &record) : table.GetRowRecord(row, &record);
    if (!found) continue;
    line.clear();
    for (size_t c = 0; c < columns.size(); ++c) {
      const int field = columns[c];
      if (c) line += separator;
      value[0] = 0;
      const int read = quoteAll ? table.GetCellTextJoined(field, record, value.data(), kValueBufferUnits, formatting)
                                : table.GetCellText(field, record, value.data(), kValueBufferUnits, formatting);
      // A read that returns 0 gives an empty cell. Its separator has already been added, so the
      // later columns keep their places.
      const std::u16string text = read ? std::u16string(value.data()) : std::u16string();
      const bool isText = table.GetField(field)->Type == kOrvFieldString;
      if ((flags & kCsvEqualsText) && isText) {
        line += u"=\"" + text + u'"';
      } else {
        // The ID test runs on the first column of every row, which also covers a file written
        // without a header.
        const bool quote = quoteAll || (c == 0 && IsIdText(text)) || (isText && (flags & kCsvQuoteText));
        AppendCell(line, text, quote, escaped, separator);
      }
    }
    line += u"\r\n";
    if (!WriteLine(csv, line, encoding, ansi)) return fail(kCsvWriteFailed);
    // SetProgress is called only for records whose masked bits equal 1; with a mask of 255 those
    // are 1, 257, 513 and so on. A nonzero result cancels, after the current row has been written.
    if (progress && (static_cast<unsigned>(record) & mask) == 1 && progress->SetProgress(record, rowCount))
      return fail(kCsvCancelled);
  }
  // Forces buffered bytes out, so that a write error that fwrite did not report yet, such as a
  // full disk, still fails the export.
  if (std::fflush(csv) != 0) return fail(kCsvWriteFailed);
  return 1;
}

int OrvDbExportCsvFile(OrvDb& table, const std::u16string& path, int header, int formatting, uint32_t flags,
                       const std::vector<int>* fields, int* code, QyProgress* progress) {
  const QySplitPath parts(path);
  const std::u16string extension = parts.Ext().empty() ? std::u16string(u".") : parts.Ext();
  // roads.csv is written as roads.csv~ and a bare roads as roads.~, in the target's own folder.
  const std::u16string working = parts.Drive() + parts.Folder() + parts.Name() + extension + u"~";
  std::FILE* csv = std::fopen(plat::ToOsPath(working).c_str(), "wb");
  if (!csv) {
    if (code) *code = kCsvNotCreatable;
    return 0;
  }
  std::FILE* companion = nullptr;
  // The companion of roads.csv is roads.csvt, written directly under its final name. If it cannot
  // be opened the pointer stays null and the export goes on without it.
  if (header && (flags & kCsvCompanion)) companion = std::fopen(plat::ToOsPath(path + u"t").c_str(), "wb");
  int written = OrvDbWriteCsv(table, csv, companion, header, formatting, flags, fields, code, progress);
  // fclose stands first so that the file is closed after a failed write too; testing written
  // second keeps the writer's own error code from being replaced.
  if (std::fclose(csv) != 0 && written) {
    written = 0;
    if (code) *code = kCsvWriteFailed;
  }
  if (companion) std::fclose(companion);
  if (!written) return 0;
  // Has to follow the fclose, since Windows does not rename a file that fopen still holds open.
  // Until this call the file at path is untouched.
  if (!plat::MoveFileReplace(working, path)) {
    if (code) *code = kCsvRenameFailed;
    return 0;
  }
  return 1;
}
