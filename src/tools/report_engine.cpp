/*
 * Turns table records into filled copies of a template workbook. Run checks the inputs, opens the
 * template through an excel_drv and hands over to FillReport, which builds a cell list per record
 * and has the driver write and save it. In file mode a workbook is opened, filled, saved and
 * dropped per record; the other two modes fill one shared book, which is trimmed and saved after
 * the loop. Template sheets are in the way once the output sheets exist, so their deletion depends
 * on the sheet order that the loop sets up. The outcome travels back as a result number and a
 * message text.
 */
#include "tools/report_engine.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "attrdb/orv_db.h"
#include "foundation/qy_progress.h"
#include "platform/plat_process.h"
#include "platform/plat_utf8.h"
#include "tools/report_cell_list.h"
#include "tools/report_excel_drv.h"
#include "tools/workbook.h"

namespace {

// The largest column a record block spans ("ZZ").
constexpr int kBlockLastColumn = 702;
// Counted in UTF-16 units; longer key text is cut before it names an output.
constexpr int kKeyTextLength = 4096;

std::u16string Number(long value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string ErrorText(int error) { return plat::FromUtf8(plat::ErrorText(error)); }

// The output name: the key text, or the first free "key-n" from the
// counter's start below 100000.
std::u16string UniqueName(const std::u16string& key, int counterStart, std::set<std::u16string>& used) {
  // With key "A" and a counter from 2, three equal keys give "A", "A-2" and "A-3"; a counter from
  // 1 gives "A", "A-1" and "A-2". The set must live for the whole run, since it is what makes
  // later names differ.
  std::u16string name = key;
  if (used.count(name))
    for (int n = counterStart; n < 100000; ++n) {
      name = key + u"-" + Number(n);
      if (!used.count(name)) break;
    }
  used.insert(name);
  return name;
}

// Whether the folder exists afterwards decides the answer, so one that was there before counts as
// success. An empty name fails with error 0, which the caller has to turn into a reason.
bool MakeFolder(const std::u16string& folder, int* error) {
  std::error_code code;
  const std::filesystem::path path(plat::ToUtf8(folder));
  if (!folder.empty()) std::filesystem::create_directories(path, code);
  *error = code.value();
  return !folder.empty() && std::filesystem::is_directory(path, code);
}

std::u16string FolderOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? u"." : path.substr(0, slash);
}

// A dot before the last separator belongs to a folder name: "out.d/list" stays whole, while
// "out.d/list.xlsx" becomes "out.d/list".
std::u16string WithoutExtension(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  const size_t dot = path.rfind(u'.');
  return dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash) ? path : path.substr(0, dot);
}

std::u16string FileTitle(const std::u16string& path) {
  const std::u16string stem = WithoutExtension(path);
  const size_t slash = stem.find_last_of(u"/\\");
  return slash == std::u16string::npos ? stem : stem.substr(slash + 1);
}

// Must agree with the suffixes that excel_drv::SaveOutput appends, because the paths put into
// outputs are composed with this text. As there, a number other than the two workbook formats
// means PDF.
const char16_t* Extension(int format) {
  return format == kExcelToolXlsx ? u".xlsx" : format == kExcelToolXlsm ? u".xlsm" : u".pdf";
}

}  // namespace

// Blank, tab, comma, semicolon and colon separate positions, so "A1:B12,ZZ999" passes, while
// "AAA1" fails for its three letters and "A1000" for its four digits. A colon is a mere separator
// here; the order of a range's ends is not checked.
int ExcelToolCheckCellList(const std::u16string& cells) {
  std::u16string piece;
  auto check = [](const std::u16string& p) {
    size_t letters = 0;
    while (letters < p.size() && ((p[letters] >= u'A' && p[letters] <= u'Z') || (p[letters] >= u'a' && p[letters] <= u'z')))
      ++letters;
    size_t digits = letters;
    while (digits < p.size() && p[digits] >= u'0' && p[digits] <= u'9') ++digits;
    return p.size() >= 2 && letters >= 1 && letters <= 2 && digits == p.size() && digits - letters <= 3;
  };
  // Runs one step past the end, where a made-up blank closes the last piece; without it the "B2"
  // of "A1,B2" would go unchecked.
  for (size_t i = 0; i <= cells.size(); ++i) {
    const char16_t c = i < cells.size() ? cells[i] : u' ';
    if (c == u' ' || c == u',' || c == u'\t' || c == u';' || c == u':') {
      if (!piece.empty() && !check(piece)) return 0;
      piece.clear();
    } else {
      piece += c;
    }
  }
  return 1;
}

// Separators are replaced before the ends are trimmed: "../x" becomes ".._x" and then "_x", so the
// name cannot lead out of its folder.
std::u16string ExcelToolSafeFileName(const std::u16string& name) {
  std::u16string safe;
  for (char16_t c : name) {
    const bool bad = c < 32 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
                     c == u'<' || c == u'>' || c == u'|';
    safe += bad ? u'_' : c;
  }
  // Leading dots and blanks would make hidden files or the names "." and "..".
  while (!safe.empty() && (safe.front() == u'.' || safe.front() == u' ')) safe.erase(0, 1);
  while (!safe.empty() && (safe.back() == u'.' || safe.back() == u' ')) safe.pop_back();
  if (safe.size() > 200) safe.resize(200);
  // An empty key, or one of dots and blanks alone such as "..", still needs a file name.
  return safe.empty() ? u"_" : safe;
}

void ExcelReportEngine::Show(const std::u16string& text) {
  if (showMessage) showMessage(text);
}

// The checks run from cheap to costly, and a refusal returns before the busy state is entered or
// anything is written. From onBusy(true) on there is a single way out, through the clean-up below.
int ExcelReportEngine::Run() {
  lastMessage.clear();
  outputs.clear();
  if (!table) return kExcelToolNothing;
  std::vector<int> records;
  if (selRec) {
    std::vector<int32_t> selection;
    table->GetSelectionVector(&selection);
    records.assign(selection.begin(), selection.end());
  } else {
    // Record numbers start at 1.
    const int count = table->GetCount(0);
    for (int i = 1; i <= count; ++i) records.push_back(i);
  }
  // Gathers the offending entries of the whole definition, so that the user sees them in one
  // message.
  std::u16string message;
  for (const ExcelToolMapping& mapping : definition.mappings)
    if (!ExcelToolCheckCellList(mapping.cell)) message += mapping.cell + u"  ";
  if (!message.empty()) {
    lastMessage = u"不正な Excelセル位置指定 があります\r\n" + message;
    Show(lastMessage);
    return kExcelToolNothing;
  }
  // Template macros cannot run here: a definition that asks for one is
  // refused before anything is written.
  const std::vector<int> indexes = ExcelToolResolveFieldIndexes(definition, table);
  // The indexes run parallel to the mappings. A macro request counts when its mapping has both a
  // table field and a cell; otherwise it does not stop the run.
  for (size_t i = 0; i < definition.mappings.size(); ++i)
    if (indexes[i] >= 0 && !definition.mappings[i].cell.empty() &&
        definition.mappings[i].op.find(u"マクロ実行") != std::u16string::npos)
      message += definition.mappings[i].field + u"  ";
  if (!message.empty()) {
    lastMessage = u"マクロ実行指定は使用できません（テンプレートのマクロは実行できません）\r\n" + message;
    Show(lastMessage);
    return kExcelToolNothing;
  }
  excel_drv driver;
  driver.pdfConverter = pdfConverter;
  // The setting counts sheets from 0, the driver from 1.
  if (!driver.OpenTemplate(templatePath, sheetIndex + 1)) {
    lastMessage = templatePath + u" が開けません";
    Show(lastMessage);
    return kExcelToolNothing;
  }
  // The file did open, but the chosen sheet number lies beyond its last sheet.
  if (!driver.sheet) {
    lastMessage = templatePath + u" に有効なシートがありません";
    Show(lastMessage);
    return kExcelToolNothing;
  }
  temporaryFiles.clear();
  if (progress) progress->Begin(0, 0, 0, 0, 0);
  if (onBusy) onBusy(true);
  cancel = 0;
  int result = kExcelToolNothing;
  // Exceptions stop here, among them the one FillReport throws when the shared book cannot be
  // opened. Otherwise the window would stay in its running state and the temporary files would
  // remain.
  try {
    result = FillReport(driver, records, message);
  } catch (const std::exception& error) {
    message = u"Excel処理時にエラーが発生しました[20]\r\n" + plat::FromUtf8(error.what());
    result = kExcelToolError;
  } catch (...) {
    message = u"Excel処理時にエラーが発生しました[30]";
    result = kExcelToolUnknownError;
  }
  if (onBusy) onBusy(false);
  if (progress) progress->End();
  // These may go only after the fill, since the cell lists are built with this list in their
  // context. A file that cannot be removed does not change the result.
  for (const std::u16string& file : temporaryFiles) {
    std::error_code ignored;
    std::filesystem::remove(plat::ToUtf8(file), ignored);
  }
  temporaryFiles.clear();
  // Does nothing when FillReport has closed the driver already.
  driver.Close();
  lastMessage = message;
  // Refusals, errors and cancels are shown; a finished run stays silent, its text being left in
  // lastMessage.
  if (result < kExcelToolDone && !message.empty()) Show(message);
  return result;
}

// Works in three stages: prepare the folder and, for the shared-book modes, the book; fill record
// by record; then trim and save the shared book. The pointers into that book stay valid until the
// driver drops it near the end.
int ExcelReportEngine::FillReport(excel_drv& driver, const std::vector<int>& records, std::u16string& message) {
  const std::vector<int> indexes = ExcelToolResolveFieldIndexes(definition, table);
  const ExcelToolCellListContext context{templatePath, &temporaryFiles};
  const int total = static_cast<int>(records.size());
  int result = kExcelToolNothing;
  int done = 0;
  bool cancelled = false;
  std::set<std::u16string> used;
  Workbook* book = nullptr;
  WorkbookSheet* outputSheet = nullptr;
  WorkbookSheet* bookShapes = nullptr;
  int bookSheets = 0, blockRows = 0, rowOffset = 0;
  std::u16string folder = outDir;

  // Error 0, as an empty folder name gives, is reported as ENOENT so that the message has a
  // reason.
  auto folderFailure = [&](const std::u16string& path, int error) {
    message += u"出力フォルダー(" + path + u")を生成できません\r\n" + ErrorText(error ? error : ENOENT) + u"\r\n";
    result = kExcelToolNoOutputFolder;
  };
  if (outMode == kExcelToolFilePerRecord) {
    int error = 0;
    if (!MakeFolder(folder, &error)) folderFailure(folder, error);
    // File names are appended directly to the folder, which therefore needs its separator.
    if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\') folder += u'/';
  } else {
    int error = 0;
    const std::u16string outFolder = FolderOf(outPath);
    if (!MakeFolder(outFolder, &error)) folderFailure(outFolder, error);
    if (outMode == kExcelToolRecordsOnOneSheet) {
      // The block: the rows above the template's first page break, or the
      // rows of its print area, which wins.
      WorkbookSheet* templ = driver.sheet;
      if (!templ->rowBreaks.empty()) {
        auto first = std::min_element(templ->rowBreaks.begin(), templ->rowBreaks.end());
        blockRows = *first + 1;
        templ->rowBreaks.erase(first);
      }
      const std::u16string area = plat::FromUtf8(templ->PrintArea());
      // The last "$" stands before the last row: "$A$1:$H$40" gives a block of 40 rows.
      const size_t dollar = area.rfind(u'$');
      if (dollar != std::u16string::npos) {
        blockRows = static_cast<int>(std::wcstol(std::wstring(area.begin() + dollar + 1, area.end()).c_str(), nullptr, 10));
        // The sheet is changed in memory before it is copied into the book. With the area left in
        // place, the copy would print the first block alone.
        templ->SetPrintArea("");
      }
      if (blockRows <= 1) {
        message = u"このモードで実行するには、テンプレートでページ設定が必要です";
        return kExcelToolNothing;
      }
    }
    book = driver.OpenTemplateCopy(FileTitle(outPath));
    if (!book) throw std::runtime_error(plat::ToUtf8(templatePath) + " cannot be opened again");
    bookShapes = ExcelToolFindSheet(book, u"図形");
    // Taken before sheets are added, this is the number of template sheets to remove at the end.
    bookSheets = book->SheetCount();
    if (outMode == kExcelToolRecordsOnOneSheet) {
      outputSheet = book->CopySheet(*driver.sheet, 1);
      book->RenameSheet(outputSheet, plat::ToUtf8(FileTitle(outPath)));
      book->SelectSheet(1);
    }
  }

  for (int i = 0; i < total; ++i) {
    const int record = records[static_cast<size_t>(i)];
    if (progress && progress->OnProgress(static_cast<double>(i + 1) / total)) {
      cancelled = true;
      break;
    }
    const int keyField = definition.keyField;
    // A key field outside the table gives an empty key; in file mode such records are named "_",
    // "_-2" and so on.
    std::u16string key = keyField >= 0 && keyField < table->GetFieldCount() ? ExcelToolCellText(table, keyField, record) : u"";
    if (key.size() > kKeyTextLength) key.resize(kKeyTextLength);
    if (progress) progress->SetText((u"[" + Number(i + 1) + u" / " + Number(total) + u"] " + key).c_str());
    std::vector<std::u16string> cells;
    ExcelToolBuildCellList(table, definition, record, indexes, cells, context);
    std::u16string error;
    bool ok = true;
    if (outMode == kExcelToolFilePerRecord) {
      // Names are made safe before they are made unique, since "a/b" and "a:b" both turn into
      // "a_b".
      const std::u16string name = UniqueName(ExcelToolSafeFileName(key), 2, used);
      Workbook* copy = driver.OpenTemplateCopy(name);
      if (!copy) {
        ok = false;
        error = templatePath + u" が開けません";
      } else {
        WorkbookSheet* first = copy->Sheet(1);
        WorkbookSheet* shapes = ExcelToolFindSheet(copy, u"図形");
        if (!noTitleMode0 && !copy->RenameSheet(first, plat::ToUtf8(name))) {
          ok = false;
          error = u"シート名 " + name + u" は使えません";
        }
        ok = ok && driver.WriteCells(cells, first, shapes, 0, &error);
        if (ok) {
          // The shapes sheet is a source for WriteCells and has to stay until the cells are
          // written, but it does not belong in the output.
          if (shapes) copy->DeleteSheet(copy->SheetNumber(shapes));
          // The conversion takes the whole workbook, so the sheets after the first would add
          // pages.
          if (outFile == kExcelToolPdf) ExcelToolDeleteLastSheets(copy, 0);
          ok = driver.SaveOutput(copy, outFile, folder + name, &error);
          if (ok) outputs.push_back(folder + name + Extension(outFile));
        }
        // Also reached after a failure; keeping the copies would let memory grow with the record
        // count.
        driver.CloseCopy(copy);
      }
    } else if (outMode == kExcelToolSheetPerRecord) {
      const std::u16string name = UniqueName(key, 1, used);
      // Copies go in at positions 1, 2, 3 and so on, which keeps record order and pushes the
      // template's own sheets to the end, where the closing work removes them.
      const int k = done + 1;
      WorkbookSheet* sheet = book->CopySheet(*driver.sheet, k);
      if (!book->RenameSheet(sheet, plat::ToUtf8(name))) {
        ok = false;
        error = u"シート名 " + name + u" は使えません";
      }
      ok = ok && driver.WriteCells(cells, sheet, bookShapes, 0, &error);
    } else {
      // The first block lands on the copy of the template sheet, which has
      // the template's pictures already; later blocks bring their own.
      outputSheet->PasteRows(*driver.sheet, 1, blockRows, kBlockLastColumn, rowOffset + 1, rowOffset > 0);
      // The offset moves target rows down: with 40-row blocks the third record has offset 80, and
      // an entry for B3 lands in B83.
      ok = driver.WriteCells(cells, outputSheet, bookShapes, rowOffset, &error);
      outputSheet->rowBreaks.push_back(blockRows + rowOffset);
      rowOffset += blockRows;
    }
    // The first failing record ends the run; it is not counted in done.
    if (!ok) {
      message = u"Excel処理時にエラーが発生しました\r\n" + error;
      result = kExcelToolOleError;
      break;
    }
    ++done;
    result = kExcelToolDone;
  }

  if (outMode != kExcelToolFilePerRecord) {
    // The closing work runs after a cancel or an error as well, so that the
    // records written so far are kept.
    if (bookShapes) {
      book->DeleteSheet(book->SheetNumber(bookShapes));
      --bookSheets;
    }
    if (outMode == kExcelToolSheetPerRecord) {
      // With 3 template sheets including the shapes sheet and 5 records there are 8 sheets.
      // Removing the shapes sheet leaves 7 and bookSheets at 2, and the argument 3 then deletes
      // the last 2, leaving the 5 record sheets.
      ExcelToolDeleteLastSheets(book, bookSheets + 1);
    } else {
      // The output sheet was inserted at position 1, so the template's first sheet now stands
      // second.
      if (book->SheetCount() >= 2) book->DeleteSheet(2);
      if (outFile == kExcelToolPdf) ExcelToolDeleteLastSheets(book, 0);
    }
    book->SelectSheet(1);
    std::u16string error;
    // SaveOutput appends the extension of the format: "out/r.xlsx" saved as PDF becomes
    // "out/r.pdf".
    const std::u16string base = WithoutExtension(outPath);
    if (!driver.SaveOutput(book, outFile, base, &error)) {
      // A book that was not saved is no success, whatever was filled.
      message += u"Excel処理時にエラーが発生しました[10]\r\n" + error;
      return kExcelToolOleError;
    }
    driver.CloseCopy(book);
    outputs.push_back(base + Extension(outFile));
    // The books are released before another program opens the output.
    driver.Close();
    if (openOutput) openOutput(outputs.back());
  }
  // Applies once a record was written; a cancel before the first one leaves the result and message
  // as they were.
  if (cancelled && result == kExcelToolDone) {
    // A cancelled run is reported as cancelled, with what it wrote.
    message = u"処理を中止しました\r\n" + Number(done) + u" / " + Number(total) + u" レコードを出力しました";
    result = kExcelToolNothing;
  }
  return result;
}
