/*
 * Owns the workbooks of a run and turns filled ones into files. The template is kept open as the
 * source of sheets, while outputs are built in separate copies read again from the template's
 * path. Sheet pointers handed out belong to these workbooks and end with them. Workbook formats
 * are saved directly; a PDF goes through a temporary workbook and an external converter, and takes
 * its final name as the last step.
 */
#include "tools/report_excel_drv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <filesystem>

#include "platform/plat_process.h"
#include "tools/office_convert.h"
#include "platform/plat_utf8.h"
#include "tools/workbook.h"

// The flag starts at 1 so that the first Close does the work and a later one, the destructor's
// included, returns at once.
excel_drv::excel_drv() : open(1) {}

excel_drv::~excel_drv() { Close(); }

// Book and sheet pointers obtained from this driver are invalid afterwards.
void excel_drv::Close() {
  if (!open) return;
  open = 0;
  sheet = shapeSheet = nullptr;
  workbook.reset();
  copies_.clear();
}

// The workbook is opened aside and replaces the kept one on success, so a failed open leaves the
// former template in place. The answer counts names that were in the list before, too.
int excel_drv::GetSheetNames(const std::u16string& path, std::vector<std::u16string>& names) {
  auto book = std::make_unique<Workbook>();
  if (!book->Open(plat::ToUtf8(path))) return 0;
  workbook = std::move(book);
  sheet = shapeSheet = nullptr;
  for (int i = 1; i <= workbook->SheetCount(); ++i) names.push_back(plat::FromUtf8(workbook->Sheet(i)->name));
  return static_cast<int>(names.size());
}

Workbook* excel_drv::OpenTemplate(const std::u16string& path, int sheetNumber) {
  auto book = std::make_unique<Workbook>();
  if (!book->Open(plat::ToUtf8(path))) return nullptr;
  workbook = std::move(book);
  sheet = workbook->Sheet(sheetNumber <= 0 ? 1 : sheetNumber);
  shapeSheet = workbook->FindSheet("図形");
  templatePath = path;
  return workbook.get();
}

// Reads the file again, so changes made in memory to the kept template do not appear in the copy.
// The pointer survives the opening of further copies, because the vector holds owning pointers and
// not the workbooks themselves.
Workbook* excel_drv::OpenTemplateCopy(const std::u16string& title) {
  auto book = std::make_unique<Workbook>();
  if (!book->Open(plat::ToUtf8(templatePath))) return nullptr;
  book->SetTitle(plat::ToUtf8(title));
  copies_.push_back(std::move(book));
  return copies_.back().get();
}

// Destroys the workbook, so the caller's pointer is dead afterwards; a pointer that is not in the
// list is ignored.
void excel_drv::CloseCopy(Workbook* book) {
  for (auto it = copies_.begin(); it != copies_.end(); ++it)
    if (it->get() == book) {
      copies_.erase(it);
      return;
    }
}

namespace {

// An empty file does not count, so a conversion that left one is treated as failed.
bool IsFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

}  // namespace

// One sheet with 999 row breaks counts as 1000 pages: 120000 + 1000 * 250 = 370000 ms with the
// default limits. The sum is built in long long and capped, since the answer is an int.
int excel_drv::PdfTimeLimitMs(const Workbook& book) const {
  long long pages = 0;
  for (int i = 1; i <= book.SheetCount(); ++i) pages += static_cast<long long>(book.Sheet(i)->rowBreaks.size()) + 1;
  const long long limit = pdfTimeoutMs + pages * pdfPageTimeoutMs;
  return static_cast<int>(std::min<long long>(limit, std::numeric_limits<int>::max()));
}

int excel_drv::SaveOutput(Workbook* book, int format, const std::u16string& basePath, std::u16string* error) {
  const std::string base = plat::ToUtf8(basePath);
  if (format == 0 || format == 1) {
    const std::string path = base + (format == 0 ? ".xlsx" : ".xlsm");
    if (book->SaveAs(path, format)) return 1;
    if (error) *error = plat::FromUtf8(path) + u" を保存できません";
    return 0;
  }
  // PDF: the filled workbook is converted by the office suite's converter,
  // from a workbook written beside the target and removed afterwards.
  const std::string pdf = base + ".pdf";
  // Checked before the temporary workbook is written, so a missing converter leaves nothing
  // behind.
  if (::access(pdfConverter.c_str(), X_OK) != 0) {
    if (error) *error = u"PDF出力には " + plat::FromUtf8(pdfConverter) + u" が必要です";
    return 0;
  }
  const size_t slash = base.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : base.substr(0, slash);
  const std::string stem = slash == std::string::npos ? base : base.substr(slash + 1);
  // The process number separates programs writing to the same folder, the counter the conversions
  // of this driver.
  const std::string unique = std::to_string(::getpid()) + "-" + std::to_string(++conversions_);
  const std::string work = folder + "/~" + stem + "-" + unique + ".xlsx";
  if (!book->SaveAs(work, 0)) {
    if (error) *error = plat::FromUtf8(work) + u" を保存できません";
    return 0;
  }
  const size_t workSlash = work.rfind('/');
  // The 6 covers the slash and the five characters of ".xlsx": "out/~r-77-1.xlsx" gives
  // "out/~r-77-1.pdf", the name under which the result is looked for.
  const std::string converted = folder + "/" + work.substr(workSlash + 1, work.size() - workSlash - 6) + ".pdf";
  // A profile folder of its own keeps the conversion apart from a running
  // office suite of the user's.
  const std::string profile = folder + "/~profile-" + unique;
  const plat::ProcessResult result =
      RunOfficeConversion(pdfConverter, work, folder, profile, "pdf", PdfTimeLimitMs(*book));
  // The workbook and the profile are removed whether or not the conversion worked.
  std::remove(work.c_str());
  std::error_code ignored;
  std::filesystem::remove_all(profile, ignored);
  // The rename comes last, so a PDF already at the target is replaced only by a completed
  // conversion. Both names lie in one folder, as a rename cannot cross file systems.
  const bool made = result.started && !result.timedOut && result.exitCode == 0 && IsFile(converted) &&
                    std::rename(converted.c_str(), pdf.c_str()) == 0;
  if (!made) {
    // Clears a partial result; when there is none, the call has no effect.
    std::remove(converted.c_str());
    if (error)
      *error = plat::FromUtf8(pdf) + u" を作成できません" +
               (result.timedOut ? std::u16string(u"（時間切れ）") : plat::FromUtf8(" " + result.output.substr(0, 200)));
    return 0;
  }
  return 1;
}

// Counts from 1, so n = 3 deletes two sheets, and n = 0 on a book of four deletes three. The count
// is fixed before the loop because SheetCount shrinks with each deletion; one sheet remains in any
// case.
void ExcelToolDeleteLastSheets(Workbook* book, int n) {
  if (!book) return;
  const int count = n <= 0 ? book->SheetCount() : n;
  for (int i = 1; i < count && book->SheetCount() > 1; ++i) book->DeleteSheet(book->SheetCount());
}

WorkbookSheet* ExcelToolFindSheet(Workbook* book, const std::u16string& name) {
  return book ? book->FindSheet(plat::ToUtf8(name)) : nullptr;
}
