#include "media/jpeg_info_ex.h"

#include <filesystem>
#include <iterator>
#include <utility>

#include "core/orv_base.h"
#include "core/orv_key_pair.h"
#include "foundation/qy_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_fs.h"
#include "platform/plat_process.h"
#include "platform/plat_utf8.h"

namespace {

constexpr char16_t kSection[] = u"exiftool";
constexpr int kToolTimeoutMs = 30000;
constexpr size_t kLineUnits = 1024;
constexpr size_t kOutputBytes = size_t{1} << 20;
constexpr size_t kNameUnitsLooked = 100;
// The GPano tags written back after a save, by index.
constexpr const char16_t* kPanoramaTags[] = {
    u"ProjectionType",         u"UsePanoramaViewer",     u"CroppedAreaImageWidthPixels", u"CroppedAreaImageHeightPixels",
    u"FullPanoWidthPixels",    u"FullPanoHeightPixels",  u"CroppedAreaLeftPixels",       u"CroppedAreaTopPixels",
    u"PosePitchDegrees",       u"PoseRollDegrees"};

std::u16string Trimmed(const std::u16string& text) {
  const size_t first = text.find_first_not_of(u" \t");
  if (first == std::u16string::npos) return std::u16string();
  return text.substr(first, text.find_last_not_of(u" \t") - first + 1);
}

}  // namespace

JpegInfoEx::JpegInfoEx(const char16_t* photo) {
  // The tool beside the program, else the installed one; a stored path wins
  // over both and counts only when it exists.
  std::u16string fallback = QyGetModulePath(u"exiftool", nullptr, 0);
  if (!QyFileExists(fallback)) fallback = plat::FromUtf8(plat::FindProgram("exiftool"));
  toolPath_ = QyGetProfileString(kSection, u"Path", fallback.c_str());
  found_ = !toolPath_.empty() && QyFileExists(toolPath_);
  options_ = QyGetProfileString(kSection, u"Cmd", u"-t ");
  if (photo && *photo) ReadAllTags(photo);
}

int JpegInfoEx::RunExifTool(const std::u16string& photo, const std::u16string& arguments, int /*copyBack*/,
                            std::vector<std::u16string>* lines) {
  std::vector<std::string> words;
  if (!plat::SplitShellWords(plat::ToUtf8(arguments), &words)) {
    tags_.clear();
    order_.clear();
    return 0;
  }
  return RunWords(photo, std::move(words), lines);
}

int JpegInfoEx::RunWords(const std::u16string& photo, std::vector<std::string> words,
                         std::vector<std::u16string>* lines) {
  tags_.clear();
  order_.clear();
  if (!found_ || photo.empty()) return 0;
  plat::ProcessRun run;
  run.argv.push_back(plat::ToUtf8(toolPath_));
  run.argv.insert(run.argv.end(), words.begin(), words.end());
  // The photo as an absolute path: no name can pass for one of the tool's
  // options. The tool works on the photo itself (its name, Japanese or not,
  // goes to it as it is), so there is no copy to bring back; a tool past
  // the time limit is stopped, and exiftool replaces a file it writes only
  // once the new one is whole.
  std::error_code error;
  const std::filesystem::path file = std::filesystem::absolute(plat::ToUtf8(photo), error);
  if (error) return 0;
  run.argv.push_back(file.string());
  run.capture = true;
  run.timeoutMs = kToolTimeoutMs;
  run.keepBytes = kOutputBytes;
  run.limits = plat::ToolChildLimits();
  const plat::ProcessResult result = plat::RunProcess(run);
  if (!result.started) return 0;
  const std::u16string text = plat::FromUtf8(result.output);
  int count = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    if (line.size() > kLineUnits) line.resize(kLineUnits);
    if (lines) lines->push_back(line);
    ++count;
    start = end + 1;
  }
  return count + 1;
}

void JpegInfoEx::Take(const std::u16string& name, const std::u16string& value) {
  order_.push_back(name);
  tags_.emplace(name, value);
}

int JpegInfoEx::ReadAllTags(const std::u16string& photo) {
  std::vector<std::u16string> lines;
  RunExifTool(photo, options_, 0, &lines);
  int taken = 0;
  for (const std::u16string& line : lines) {
    const size_t tab = line.find(u'\t');
    if (tab == std::u16string::npos) continue;
    const size_t next = line.find(u'\t', tab + 1);
    Take(line.substr(0, tab), line.substr(tab + 1, next == std::u16string::npos ? next : next - tab - 1));
    ++taken;
  }
  return taken;
}

int JpegInfoEx::ReadPanoramaTags(const std::u16string& photo) {
  std::vector<std::u16string> lines;
  RunExifTool(photo, u"-XMP-GPano:all", 0, &lines);
  int taken = 0;
  for (const std::u16string& line : lines) {
    const size_t colon = line.find(u':');
    if (colon == std::u16string::npos) continue;
    const size_t next = line.find(u':', colon + 1);
    Take(Trimmed(line.substr(0, colon)),
         Trimmed(line.substr(colon + 1, next == std::u16string::npos ? next : next - colon - 1)));
    ++taken;
  }
  return taken;
}

int JpegInfoEx::ApplyTags(OrvBase* object) const {
  if (!object) return 0;
  int set = 0;
  for (const std::u16string& name : order_) {
    const auto found = tags_.find(name);
    if (found == tags_.end()) continue;
    object->SetParam(name.c_str(), found->second.c_str());
    ++set;
  }
  return set;
}

int JpegInfoEx::CollectImageTags(const OrvBase& object) {
  for (const OrvKeyPair& pair : object.GetKeyPairs()) Take(pair.key, pair.value);
  return static_cast<int>(order_.size());
}

int JpegInfoEx::SetPanoramaTags(const std::u16string& photo) {
  std::vector<std::string> words;
  for (int index = static_cast<int>(std::size(kPanoramaTags)) - 1; index >= 0; --index) {
    const std::u16string wanted = kPanoramaTags[index];
    for (const auto& [name, value] : tags_) {
      std::u16string packed;
      for (size_t k = 0; k < name.size() && k < kNameUnitsLooked; ++k)
        if (name[k] != u' ' && name[k] != u'\t') packed += name[k];
      if (!plat::EqualIgnoreCase(packed, wanted)) continue;
      // One argument word a tag: a value's quotes and backslashes are the
      // value's own and never reach any other option of the tool.
      words.push_back("-XMP-GPano:" + plat::ToUtf8(wanted) + "=" + plat::ToUtf8(value));
      break;
    }
  }
  if (words.empty()) return 0;
  // No "_original" copy is left beside the photo, where it would list as a
  // file of its own.
  words.insert(words.begin(), "-overwrite_original");
  return RunWords(photo, std::move(words), nullptr);
}
