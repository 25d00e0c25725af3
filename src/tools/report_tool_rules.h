// The report tool window's rules that need no window: the paste-attribute
// menu of a mapping row, the output format that a file's extension names and
// the extension a format gives, the record-count caption, the limit of the
// several-records-on-one-sheet mode and the fitting of the mapping grid's
// columns to its width.
#pragma once
#include <string>
#include <vector>

// The row kind of a photo row in the mapping grid (after the field rows).
constexpr int kExcelToolPhotoRowKind = -100;
// The number of photo rows after the field rows.
constexpr int kExcelToolPhotoRows = 10;
// "複数レコード1シート" is offered for at most this many records.
constexpr int kExcelToolMaxRecordsOnOneSheet = 1025;

struct ExcelToolMenuEntry {
  int command = 0;        // 0 for a separator
  std::u16string caption;  // the menu text
  std::u16string text;     // what the entry writes into the attribute column
};

// The attribute menu of a row whose field has the normalised type `kind`
// (0 text, 1 integer, 5 Boolean, 11 font, 12 colour) or kExcelToolPhotoRowKind;
// empty for kinds that get no menu.
std::vector<ExcelToolMenuEntry> ExcelToolAttributeMenu(int kind);

// The output format (0 xlsx, 1 xlsm, 2 PDF) a path with a file name names by
// its extension, ignoring case; -1 for any other path.
int ExcelToolFormatOfPath(const std::u16string& path);
// The path with the format's extension in place of its own; empty when the
// path has no file name.
std::u16string ExcelToolPathWithFormat(const std::u16string& path, int format);
// Whether a template path with a file name ends in ".xlsm" (any case).
bool ExcelToolIsMacroTemplate(const std::u16string& path);
// Whether the path has a file name part.
bool ExcelToolHasFileName(const std::u16string& path);

// "　出力　%d　レコード　が対象".
std::u16string ExcelToolRecordCountCaption(int count);

// The grid's column widths fitted to the available width: each column keeps
// its share of the columns plus the side heading, less one pixel.
std::vector<int> ExcelToolFitColumns(const std::vector<int>& widths, int headingWidth, int availableWidth);
