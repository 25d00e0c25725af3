/*
 * Builds the picture of a filled sheet as a chain: a script answers cell values, the office suite
 * turns a filled workbook copy into PDF, and the renderer turns its first page into an image.
 * MakeInfoSheetPicture drives the chain; ChooseInfoSheetSource supplies workbook and script, and
 * the pairs from ParseInfoSheetAnswer go to FillInfoSheetCopy. Render then runs twice, with
 * FindInk in between to locate the area worth enlarging. Intermediate files lie in a WorkFolder
 * that is removed when the function returns. A failed step ends in null, except the second
 * rendering, which falls back to the whole page.
 */
#include "tools/info_sheet_picture.h"

#include "tools/office_convert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "platform/plat_private_folder.h"
#include "platform/plat_process.h"
#include "platform/plat_utf8.h"
#include "graphics/packed_dib.h"
#include "attrdb/orv_db.h"
#include "raster/orv_image.h"
#include "tools/workbook.h"
#include "tools/xlsx_cell_ref.h"

namespace {

constexpr char16_t kSheetXlsx[] = u"情報シート.xlsx";
constexpr char16_t kSheetXls[] = u"情報シート.xls";
constexpr char16_t kCopyPicFunction[] = u"CopyPic";

bool EndsWithIgnoreCase(const std::u16string& text, std::u16string_view end) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the ending.
  return text.size() >= end.size() && plat::EqualIgnoreCase(std::u16string_view(text).substr(text.size() - end.size()), end);
}

std::u16string WithoutExtension(const std::u16string& path) {
  const size_t slash = path.rfind(u'/');
  const size_t dot = path.rfind(u'.');
  // A dot before the last slash belongs to a folder name: "/a.b/sheet" comes back unchanged, while
  // "/a.b/sheet.xlsx" gives "/a.b/sheet".
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

bool IsNonEmptyFile(const std::string& path) {
  struct stat info {};
  // lstat does not follow a symbolic link, so a link in the file's place counts as no file.
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

std::string Convert(const InfoSheetEnv& env, const std::string& source, const std::string& folder,
                    const std::string& format) {
  // An empty result means that the conversion failed; both callers test for it.
  return ConvertWithOffice(env.office, source, folder, format, env.timeoutMs);
}

// A private folder of the process that goes with this object.
struct WorkFolder {
  // Callers append file names directly to path and must check it for empty first. Do not copy the
  // object: both copies would remove the same folder.
  std::u16string path = plat::MakePrivateFolder(plat::GetProcessTempFolder(), u"sheet-");
  ~WorkFolder() {
    if (!path.empty()) plat::RemoveFolderTree(path);
  }
};

// The first page of the PDF rendered by the renderer with the options, as an
// image; null when none came.
std::unique_ptr<OrvImage> Render(const InfoSheetEnv& env, const std::string& pdf, const std::string& folder,
                                 const std::vector<std::string>& options) {
  plat::ProcessRun render;
  // The page range 1 to 1 with -singlefile makes the renderer write exactly "page.png", without a
  // page number in the name.
  render.argv = {env.renderer, "-png", "-f", "1", "-l", "1", "-singlefile"};
  render.argv.insert(render.argv.end(), options.begin(), options.end());
  render.argv.push_back(pdf);
  render.argv.push_back(folder + "page");
  render.capture = true;
  render.timeoutMs = env.timeoutMs;
  render.limits = plat::ToolChildLimits();
  const std::string page = folder + "page.png";
  // Both renderings use the same name. Without this removal, a second run that wrote nothing could
  // pass off the first run's page as its own.
  std::remove(page.c_str());
  const plat::ProcessResult rendered = plat::RunProcess(render);
  if (!rendered.started || rendered.timedOut || rendered.exitCode != 0 || !IsNonEmptyFile(page)) return nullptr;
  auto image = std::make_unique<OrvImage>();
  int code = 0;
  // FindInk steps three bytes a pixel, so an image of another depth is refused here.
  if (!image->OpenFile(plat::FromUtf8(page), &code, nullptr) || image->GetWidth() <= 0 || image->GetBitCount() != 24)
    return nullptr;
  return image;
}

// The box of the pixels that are not white (x2, y2 past the last), top-down.
struct InkBox {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
InkBox FindInk(const OrvImage& image) {
  const int w = image.GetWidth(), h = image.GetHeight(), stride = image.GetRowBytes();
  const uint8_t* bits = image.GetBits();
  // The box starts inside out, so the first inked pixel sets all four sides. On a blank page of
  // 100 by 50 it stays {100, 50, 0, 0}, which the caller recognises by x2 <= x1.
  InkBox box{w, h, 0, 0};
  if (!bits || stride < w * 3) return {};
  const bool bottomUp = image.GetDib()->biHeight > 0;
  for (int row = 0; row < h; ++row) {
    const uint8_t* p = bits + static_cast<size_t>(row) * static_cast<size_t>(stride);
    // In a bottom-up bitmap the first stored row is the lowest: with h = 10, row 0 is y = 9. The
    // box has to be top-down because the renderer's crop offsets count from the top.
    const int y = bottomUp ? h - 1 - row : row;
    for (int x = 0; x < w; ++x, p += 3) {
      // Near-white counts as white: a pixel is ink as soon as one of its channels is 250 or less.
      if (p[0] > 250 && p[1] > 250 && p[2] > 250) continue;
      box.x1 = std::min(box.x1, x);
      box.x2 = std::max(box.x2, x + 1);
      box.y1 = std::min(box.y1, y);
      box.y2 = std::max(box.y2, y + 1);
    }
  }
  return box;
}

// The notice of a script without the CopyPic function: it names the ".js"
// file, or the survey table whose script was looked at.
std::u16string MissingCopyPicNotice(OrvDb* table, const InfoSheetSource& source) {
  std::u16string where = source.scriptFile;
  if (where.empty()) {
    const std::u16string title = table ? table->GetTitle() : std::u16string();
    where = title.empty() ? u"調査テーブルのスクリプト" : u"調査テーブル「" + title + u"」のスクリプト";
  }
  return where + u" に関数 " + kCopyPicFunction + u" がありません。";
}

}  // namespace

InfoSheetSource ChooseInfoSheetSource(const std::u16string& programFolder, const std::u16string* given) {
  InfoSheetSource source;
  if (given && !given->empty()) {
    source.workbook = *given;
    std::u16string script;
    const std::u16string file = WithoutExtension(*given) + u".js";
    // A missing or empty ".js" file leaves script and scriptFile empty, which sends the caller to
    // the table's script.
    if (QyLoadFileBytes(file, script) > 0 && !script.empty()) {
      source.script = script;
      source.scriptFile = file;
    }
    return source;
  }
  std::u16string folder = programFolder;
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  source.workbook = folder + kSheetXlsx;
  // The old format is taken only when the new one is absent. With neither there, the ".xlsx" path
  // stays, and the caller's notice names it.
  if (!QyFileExists(source.workbook) && QyFileExists(folder + kSheetXls)) source.workbook = folder + kSheetXls;
  return source;
}

std::vector<std::pair<std::u16string, std::u16string>> ParseInfoSheetAnswer(const std::u16string& answer) {
  std::vector<std::pair<std::u16string, std::u16string>> cells;
  size_t at = 0;
  while (at < answer.size()) {
    // "B3<TAB>x" CR LF "C4<TAB>" gives (B3, "x") and (C4, ""). The empty line between CR and LF
    // has no tab and is skipped.
    size_t end = answer.find_first_of(u"\r\n", at);
    if (end == std::u16string::npos) end = answer.size();
    const std::u16string line = answer.substr(at, end - at);
    at = end + 1;
    const size_t tab = line.find(u'\t');
    if (tab == std::u16string::npos) continue;
    int column = 0, row = 0;
    const std::u16string reference = line.substr(0, tab);
    if (!XlsxParseCell(plat::ToUtf8(reference), &column, &row)) continue;
    // Splitting at the first tab keeps later tabs in the value. Repeated references stay in the
    // order of the answer, so the last one is written last.
    cells.emplace_back(reference, line.substr(tab + 1));
  }
  return cells;
}

bool FillInfoSheetCopy(const std::u16string& workbook,
                       const std::vector<std::pair<std::u16string, std::u16string>>& cells,
                       const std::u16string& target, const InfoSheetEnv& env, std::u16string* error) {
  std::string source = plat::ToUtf8(workbook);
  // Declared before the workbook object and so destroyed after it: a converted source file lasts
  // as long as the book opened from it.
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
  // Sheets count from 1, and the SheetCount test above makes sure that this one exists.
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
  // A script that does not mention the function would run nothing: the
  // user is told where it was looked for.
  const std::u16string& script = source.script.empty() && table ? table->GetScriptText() : source.script;
  // A plain text search, so a mere mention of the name passes; RunFieldScript then decides whether
  // there is a function to run. Without a table the search is skipped.
  if (table && script.find(kCopyPicFunction) == std::u16string::npos) {
    if (env.notice) env.notice(MissingCopyPicNotice(table, source));
    return nullptr;
  }
  std::u16string answer;
  // A null script pointer stands for the table's own script.
  if (!RunFieldScript(table, kCopyPicFunction, nullptr, &answer, &source.workbook,
                      source.script.empty() ? nullptr : &source.script, env.report, env.consent))
    return nullptr;
  WorkFolder work;
  if (work.path.empty()) return nullptr;
  const std::string folder = plat::ToUtf8(work.path);
  const std::u16string filled = work.path + u"sheet.xlsx";
  // No error text is asked for: a failure from here on yields null without a notice.
  if (!FillInfoSheetCopy(source.workbook, ParseInfoSheetAnswer(answer), filled, env, nullptr)) return nullptr;
  const std::string pdf = Convert(env, plat::ToUtf8(filled), folder, "pdf");
  if (pdf.empty()) return nullptr;
  // The first page is rendered once to find the sheet's area on it (what is
  // not white), then again with that area W pixels wide.
  const int width = env.width > 0 ? env.width : 2048;
  // The height of -1 lets the renderer keep the page's proportions.
  std::unique_ptr<OrvImage> whole = Render(env, pdf, folder, {"-scale-to-x", std::to_string(width), "-scale-to-y", "-1"});
  if (!whole) return nullptr;
  const InkBox ink = FindInk(*whole);
  // Nothing but white, or unreadable pixels: there is no area to enlarge, and the scale below
  // would have no valid width to divide by.
  if (ink.x2 <= ink.x1 || ink.y2 <= ink.y1) return whole.release();
  // A margin of a hundredth of the width around the area.
  const int margin = std::max(1, width / 100);
  // Clamped to the page, since ink near an edge leaves no room for the full margin. At width 2048
  // the margin is 20, so ink from 276 to 1260 gives x1 = 256 and x2 = 1280.
  const double x1 = std::max(0, ink.x1 - margin), y1 = std::max(0, ink.y1 - margin);
  const double x2 = std::min(whole->GetWidth(), ink.x2 + margin), y2 = std::min(whole->GetHeight(), ink.y2 + margin);
  // Continuing that example, the area is 1024 wide and the scale is 2; an area from y = 100 to
  // 1100 becomes 2000 high.
  const double scale = width / (x2 - x1);
  const int height = std::max(1, static_cast<int>((y2 - y1) * scale));
  // The PDF is rendered anew at the larger size instead of stretching the first image, which keeps
  // text sharp. In the example a page 2048 wide is rendered 4096 wide and cropped at x = 512, y =
  // 200 to 2048 by 2000.
  std::unique_ptr<OrvImage> area = Render(
      env, pdf, folder,
      {"-scale-to-x", std::to_string(static_cast<long long>(whole->GetWidth() * scale)), "-scale-to-y", "-1", "-x",
       std::to_string(static_cast<long long>(x1 * scale)), "-y", std::to_string(static_cast<long long>(y1 * scale)),
       "-W", std::to_string(width), "-H", std::to_string(height)});
  // release hands the image to the caller, who must delete it.
  return area ? area.release() : whole.release();
}

