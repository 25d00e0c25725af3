/*
 * Holds the decisions of the report tool that can be made from plain values: menu entries by row
 * kind, output format by file extension, the caption text and the column widths. The functions
 * keep no state and do not depend on a call order. The path functions share one extension table,
 * so reading a format from a path and writing it into one stay in step.
 */
#include "tools/report_tool_rules.h"

#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"

namespace {

constexpr int kKindText = 0, kKindInteger = 1, kKindBoolean = 5, kKindFont = 11, kKindColour = 12;

// The position is the format number, so the order must match kExcelToolXlsx, kExcelToolXlsm and
// kExcelToolPdf.
const char16_t* const kExtensions[] = {u".xlsx", u".xlsm", u".pdf"};

}  // namespace

std::vector<ExcelToolMenuEntry> ExcelToolAttributeMenu(int kind) {
  std::vector<ExcelToolMenuEntry> entries;
  switch (kind) {
    case kKindText:
      entries = {{1011, u"図形指定", u"図形指定"}, {1012, u"画像ファイル指定", u"画像ファイル指定"}};
      break;
    case kKindInteger:
      entries = {{1031, u"文字列　水平配置指定", u"水平配置"}, {1032, u"文字列　垂直配置指定", u"垂直配置"}};
      break;
    case kKindBoolean:
      // The check-character text: the true and false characters and "文字".
      entries = {{1011, u"図形指定", u"図形指定"}, {1014, u"✅🔲文字", u"✅🔲文字"}};
      break;
    case kKindFont:
      entries = {{1021, u"フォント名+スタイル+サイズ", u"フォント名+スタイル+サイズ"},
                 {1022, u"フォント名+スタイル", u"フォント名+スタイル"},
                 {1023, u"フォント名", u"フォント名"}};
      break;
    case kKindColour:
      entries = {{1001, u"セルの背景色", u"セルの背景色"}, {1002, u"フォントカラー", u"フォントカラー"}};
      break;
    case kExcelToolPhotoRowKind:
      entries = {{1012, u"画像ファイル指定", u"画像ファイル指定"}};
      break;
    default:
      // Returns before the closing entries are added, as a kind without choices must give an empty
      // list.
      return entries;
  }
  entries.push_back({0, u"", u""});
  // Choosing this entry writes an empty text, which clears the attribute.
  entries.push_back({1099, u"指定解除", u""});
  return entries;
}

bool ExcelToolHasFileName(const std::u16string& path) {
  const QySplitPath split(path);
  return !split.GetFileName().empty();
}

// "list.XLSM" gives 1; "list.csv" and a path that ends in a folder give -1.
int ExcelToolFormatOfPath(const std::u16string& path) {
  if (!ExcelToolHasFileName(path)) return -1;
  const QySplitPath split(path);
  for (int format = 0; format < 3; ++format)
    if (plat::EqualIgnoreCase(split.Ext(), kExtensions[format])) return format;
  return -1;
}

// "out/r.xlsx" with format 2 becomes "out/r.pdf"; a format outside 0 to 2 gives an empty text,
// which also keeps the table index in range.
std::u16string ExcelToolPathWithFormat(const std::u16string& path, int format) {
  if (!ExcelToolHasFileName(path) || format < 0 || format > 2) return {};
  return QySplitPath(path).WithExt(kExtensions[format]);
}

bool ExcelToolIsMacroTemplate(const std::u16string& path) { return ExcelToolFormatOfPath(path) == 1; }

std::u16string ExcelToolRecordCountCaption(int count) {
  const std::string digits = std::to_string(count);
  return u"　出力　" + std::u16string(digits.begin(), digits.end()) + u"　レコード　が対象";
}

std::vector<int> ExcelToolFitColumns(const std::vector<int>& widths, int headingWidth, int availableWidth) {
  // A double, so that the share width / total is not cut to 0 by integer division.
  double total = headingWidth;
  for (int width : widths) total += width;
  std::vector<int> fitted;
  // Widths 100 and 200 with a heading of 100 and 800 available have a total of 400 and become 199
  // and 399, which leaves 200 for the heading. With a total of 0 the widths are kept, avoiding a
  // division by zero.
  for (int width : widths)
    fitted.push_back(total > 0 ? static_cast<int>(availableWidth * (width / total) - 1) : width);
  return fitted;
}
