#include "tools/info_sheet_picture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "platform/plat_private_folder.h"
#include "platform/plat_process.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "tools/workbook.h"
#include "tools/xlsx_cell_ref.h"

namespace {

constexpr char16_t kSheetXlsx[] = u"情報シート.xlsx";
constexpr char16_t kSheetXls[] = u"情報シート.xls";

bool EndsWithIgnoreCase(const std::u16string& text, std::u16string_view end) {
  return text.size() >= end.size() && plat::EqualIgnoreCase(std::u16string_view(text).substr(text.size() - end.size()), end);
}

std::u16string WithoutExtension(const std::u16string& path) {
  const size_t slash = path.rfind(u'/');
  const size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

bool IsNonEmptyFile(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// Runs the office suite's converter on the source into the folder, with a
// profile of its own there; the converted file's path, empty on failure.
std::string Convert(const InfoSheetEnv& env, const std::string& source, const std::string& folder,
                    const std::string& format) {
  plat::ProcessRun run;
  run.argv = {env.office, "-env:UserInstallation=file://" + folder + "profile", "--headless", "--convert-to", format,
              "--outdir", folder, source};
  run.capture = true;
  run.timeoutMs = env.timeoutMs;
  const plat::ProcessResult result = plat::RunProcess(run);
  const size_t slash = source.rfind('/');
  const std::string name = source.substr(slash + 1);
  const size_t dot = name.rfind('.');
  const std::string converted = folder + name.substr(0, dot) + "." + format;
  if (!result.started || result.timedOut || result.exitCode != 0 || !IsNonEmptyFile(converted)) return {};
  return converted;
}

// A private folder of the process that goes with this object.
struct WorkFolder {
  std::u16string path = plat::MakePrivateFolder(plat::GetProcessTempFolder(), u"sheet-");
  ~WorkFolder() {
    if (!path.empty()) plat::RemoveFolderTree(path);
  }
};

}  // namespace

InfoSheetSource ChooseInfoSheetSource(const std::u16string& programFolder, const std::u16string* given) {
  InfoSheetSource source;
  if (given && !given->empty()) {
    source.workbook = *given;
    std::u16string script;
    if (QyLoadFileBytes(WithoutExtension(*given) + u".js", script) > 0) source.script = script;
    return source;
  }
  std::u16string folder = programFolder;
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  source.workbook = folder + kSheetXlsx;
  if (!QyFileExists(source.workbook) && QyFileExists(folder + kSheetXls)) source.workbook = folder + kSheetXls;
  return source;
}

std::vector<std::pair<std::u16string, std::u16string>> ParseInfoSheetAnswer(const std::u16string& answer) {
  std::vector<std::pair<std::u16string, std::u16string>> cells;
  size_t at = 0;
  while (at < answer.size()) {
    size_t end = answer.find_first_of(u"\r\n", at);
    if (end == std::u16string::npos) end = answer.size();
    const std::u16string line = answer.substr(at, end - at);
    at = end + 1;
    const size_t tab = line.find(u'\t');
    if (tab == std::u16string::npos) continue;
    int column = 0, row = 0;
    const std::u16string reference = line.substr(0, tab);
    if (!XlsxParseCell(plat::ToUtf8(reference), &column, &row)) continue;
    cells.emplace_back(reference, line.substr(tab + 1));
  }
  return cells;
}

bool FillInfoSheetCopy(const std::u16string& workbook,
                       const std::vector<std::pair<std::u16string, std::u16string>>& cells,
                       const std::u16string& target, const InfoSheetEnv& env, std::u16string* error) {
  std::string source = plat::ToUtf8(workbook);
  WorkFolder work;
  if (EndsWithIgnoreCase(workbook, u".xls")) {
    // The workbook layer reads only the XML formats: an old workbook is
    // converted first, by the office suite, in a folder of our own.
    if (work.path.empty()) return false;
    source = Convert(env, source, plat::ToUtf8(work.path), "xlsx");
    if (source.empty()) {
      if (error) *error = workbook + u" を変換できません";
      return false;
    }
  }
  Workbook book;
  std::string why;
  if (!book.Open(source, &why) || book.SheetCount() < 1) {
    if (error) *error = workbook + u" を開けません " + plat::FromUtf8(why);
    return false;
  }
  WorkbookSheet* sheet = book.Sheet(1);
  for (const auto& [reference, value] : cells) {
    int column = 0, row = 0;
    if (XlsxParseCell(plat::ToUtf8(reference), &column, &row)) sheet->SetCellText(column, row, plat::ToUtf8(value));
  }
  if (!book.SaveAs(plat::ToUtf8(target), 0)) {
    if (error) *error = target + u" を保存できません";
    return false;
  }
  return true;
}

OrvImage* MakeInfoSheetPicture(OrvDb* table, const std::u16string* path, const InfoSheetEnv& env) {
  const InfoSheetSource source = ChooseInfoSheetSource(env.programFolder, path);
  if (!QyFileExists(source.workbook)) {
    if (env.notice) env.notice(source.workbook + u" が見つかりませんでした。");
    return nullptr;
  }
  if (::access(env.office.c_str(), X_OK) != 0) {
    if (env.notice) env.notice(u"Microsoft Excel がインストールされていません。");
    return nullptr;
  }
  std::u16string answer;
  if (!RunFieldScript(table, u"CopyPic", nullptr, &answer, &source.workbook,
                      source.script.empty() ? nullptr : &source.script, env.report, env.consent))
    return nullptr;
  WorkFolder work;
  if (work.path.empty()) return nullptr;
  const std::string folder = plat::ToUtf8(work.path);
  const std::u16string filled = work.path + u"sheet.xlsx";
  if (!FillInfoSheetCopy(source.workbook, ParseInfoSheetAnswer(answer), filled, env, nullptr)) return nullptr;
  const std::string pdf = Convert(env, plat::ToUtf8(filled), folder, "pdf");
  if (pdf.empty()) return nullptr;
  // The first page, W pixels wide and in proportion, on white.
  plat::ProcessRun render;
  render.argv = {env.renderer, "-png", "-f", "1", "-l", "1", "-singlefile", "-scale-to-x",
                 std::to_string(env.width > 0 ? env.width : 2048), "-scale-to-y", "-1", pdf, folder + "page"};
  render.capture = true;
  render.timeoutMs = env.timeoutMs;
  const plat::ProcessResult rendered = plat::RunProcess(render);
  const std::string page = folder + "page.png";
  if (!rendered.started || rendered.timedOut || rendered.exitCode != 0 || !IsNonEmptyFile(page)) return nullptr;
  auto image = std::make_unique<OrvImage>();
  int code = 0;
  if (!image->OpenFile(plat::FromUtf8(page), &code, nullptr) || image->GetWidth() <= 0) return nullptr;
  return image.release();
}

