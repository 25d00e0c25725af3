#include "media/jpeg_info_ex.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <utility>

#include "core/orv_base.h"
#include "core/orv_key_pair.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_encoding_detect.h"
#include "foundation/qy_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_temp_name.h"
#include "foundation/qy_text_file.h"
#include "platform/plat_codepage.h"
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

// The bytes the text reader looks at to tell UTF-8 from the OEM code page.
constexpr size_t kSniffBytes = 16384;

// The lines of a text (split at line feeds, a carriage return before one
// dropped), each cut at kLineUnits; decode turns one line's units into text.
template <class Text, class Decode>
void SplitLines(const Text& text, Decode decode, std::vector<std::u16string>* lines) {
  using Unit = typename Text::value_type;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(Unit('\n'), start);
    if (end == Text::npos) end = text.size();
    size_t length = end - start;
    if (length > 0 && text[end - 1] == Unit('\r')) --length;
    std::u16string line = decode(text.substr(start, length));
    if (line.size() > kLineUnits) line.resize(kLineUnits);
    lines->push_back(std::move(line));
    start = end + 1;
  }
}

// The tool's output lines: UTF-16 after its byte-order mark; otherwise
// UTF-8 when it carries the UTF-8 mark (dropped) or its bytes read as
// UTF-8, else the OEM code page, a line that is not valid there being read
// as UTF-8, as the text reader does.
std::vector<std::u16string> OutputLines(const std::string& bytes) {
  std::vector<std::u16string> lines;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
    const bool little = byte(0) == 0xFF;
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(little ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1)));
    SplitLines(text, [](std::u16string line) { return line; }, &lines);
    return lines;
  }
  std::string_view text(bytes);
  bool utf8 = false;
  if (text.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
    text.remove_prefix(3);
    utf8 = true;
  } else {
    const int sniffed = static_cast<int>(std::min<size_t>(text.size(), kSniffBytes));
    utf8 = QyIsUtf8Text(text.data(), sniffed) == QyTextFile::kUtf8;
  }
  SplitLines(
      text,
      [utf8](std::string_view line) {
        if (utf8) return plat::FromUtf8(line);
        std::u16string wide = QyMultiByteToWideStr(line, static_cast<int>(plat::kCpOemCp));
        return wide.empty() && !line.empty() ? plat::FromUtf8(line) : wide;
      },
      &lines);
  return lines;
}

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
  run.workingFolder = plat::ToUtf8(QyGetTempFolder());
  run.timeoutMs = kToolTimeoutMs;
  run.keepBytes = kOutputBytes;
  run.limits = plat::ToolChildLimits();
  const plat::ProcessResult result = plat::RunProcess(run);
  if (!result.started) return 0;
  std::vector<std::u16string> read = OutputLines(result.output);
  const int count = static_cast<int>(read.size());
  if (lines) lines->insert(lines->end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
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
