/*
 * Builds argument vectors for the GDAL command-line tools and runs them as child processes. Locate
 * reads the settings, prepares the environment and probes ogr2ogr; the conversions go through
 * RunToolWithProgress, which calls RunTool on a worker thread. RunTool leaves the command, exit
 * code and output in members that the next run overwrites, so read them before starting another.
 */
#include "raster/qy_gdal.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "foundation/qy_file.h"
#include "foundation/qy_temp_name.h"
#include "foundation/qy_thread_wait.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_fs.h"
#include "platform/plat_process.h"
#include "raster/orv_picture_limits.h"
#include "platform/plat_utf8.h"

namespace {

constexpr char16_t kSection[] = u"GDAL";
// A higher nice value means a lower priority, hence the positive number for the ordinary runs.
constexpr int kNiceBelowNormal = 5;
constexpr int kNiceAboveNormal = -5;

bool IsFolder(const std::string& path) {
  // The overload with an error code makes an unreadable path count as no folder instead of
  // throwing.
  std::error_code ignored;
  return !path.empty() && std::filesystem::is_directory(path, ignored);
}

std::vector<std::string> Words(const std::u16string& text) {
  std::vector<std::string> words;
  plat::SplitShellWords(plat::ToUtf8(text), &words);
  return words;
}

// Keeps the trailing slash, so a relative root can be appended directly; empty when the path has
// no slash.
std::string ProgramFolder() {
  const std::string exe = plat::ToUtf8(plat::GetModuleFileName());
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

}  // namespace

// PATH is rebuilt from the search path the process started with (kept in
// PATH00), so locating again does not lengthen it.
void QySetGdalEnvironment(const std::string& root, bool searchPath) {
  ::setenv("SDK_ROOT", root.c_str(), 1);
  ::setenv("GDAL_DATA", (root + "gdal-data").c_str(), 1);
  ::setenv("GEOTIFF_CSV", (root + "gdal-data").c_str(), 1);
  ::setenv("GDAL_DRIVER_PATH", (root + "gdalplugins").c_str(), 1);
  ::setenv("PROJ_LIB", (root + "projlib").c_str(), 1);
  ::setenv("PYTHONPATH", (root + "python").c_str(), 1);
  if (!searchPath) return;
  // With PATH "/usr/bin" and root "/opt/gdal/", PATH00 keeps "/usr/bin" and PATH becomes
  // "/opt/gdal/:/usr/bin"; a second call builds the same value from PATH00.
  const char* saved = std::getenv("PATH00");
  if (saved == nullptr || *saved == '\0') {
    const char* path = std::getenv("PATH");
    ::setenv("PATH00", path ? path : "", 1);
  }
  const std::string start = std::getenv("PATH00");
  ::setenv("PATH", (root + ":" + start).c_str(), 1);
}

QyGDAL::QyGDAL() { Locate(); }

QyGDAL::~QyGDAL() = default;

int QyGDAL::Locate() {
  // Success is kept, while a failed attempt can be repeated and then reads the settings again.
  if (m_ready) return 1;
  const std::u16string rootSetting = QyGetProfileString(kSection, u"Root", u"");
  m_ready = 0;
  m_conda = 0;
  if (plat::EqualIgnoreCase(rootSetting, u"Conda")) {
    m_conda = 1;
  } else if (!rootSetting.empty()) {
    std::string root = plat::ToUtf8(rootSetting);
    // The root is tried as written first, then as a folder beside the program. When neither
    // exists, Locate ends before any variable is set.
    if (!IsFolder(root)) root = ProgramFolder() + root;
    if (!IsFolder(root)) return 0;
    // QySetGdalEnvironment joins names straight onto the root, so the slash must be there.
    if (root.back() != '/') root += '/';
    QySetGdalEnvironment(root, true);
  }
  // Read before the probe, because RunTool adds the common options to every command, the probe's
  // included.
  m_commonOptions = Words(QyGetProfileString(kSection, u"OpCommon", u""));
  m_geoJsonOptions = Words(QyGetProfileString(kSection, u"OpMVTtoGeoJSON", u""));
  // The probe waits for the tool's usage text, so that no probe outlives
  // the runner.
  m_ready = RunTool(u"ogr2ogr", {}, kCapture, 0) ? 1 : 0;
  return m_ready;
}

// Does not test m_ready, since Locate itself calls it to find out. The answer tells only whether
// the process started; a tool that ran and failed shows in the exit code.
int QyGDAL::RunTool(const std::u16string& tool, const std::vector<std::u16string>& arguments, int flags,
                    int timeoutMs) {
  plat::ProcessRun run;
  if (m_conda) run.argv = {"conda", "run"};
  run.argv.push_back(plat::ToUtf8(tool));
  for (const std::u16string& argument : arguments) run.argv.push_back(plat::ToUtf8(argument));
  // The common options come last, after the file names.
  run.argv.insert(run.argv.end(), m_commonOptions.begin(), m_commonOptions.end());
  run.capture = (flags & kCapture) != 0;
  run.wait = (flags & (kCapture | kHighPriority)) != 0;
  run.niceness = (flags & kHighPriority) ? kNiceAboveNormal : kNiceBelowNormal;
  run.timeoutMs = timeoutMs;
  run.keepBytes = m_outputLimit;
  // Tools run in the temporary folder, so a relative path among the arguments is resolved there
  // and not in the program's current folder.
  run.workingFolder = plat::ToUtf8(QyGetTempFolder());
  // What a tool writes is read back as one picture at most: the memory
  // limit of one picture bounds it, with room for its tags and overviews.
  run.limits = plat::ToolChildLimits(2 * OrvPictureMemoryLimit());
  // Stored before the run, so the command can be read even when the start fails.
  m_command = run.argv;
  const plat::ProcessResult result = plat::RunProcess(run);
  m_exitCode = result.exitCode;
  m_timedOut = result.timedOut;
  if (!result.started) {
    m_output = plat::FromUtf8(plat::ErrorText(result.startError));
    return 0;
  }
  // Without kCapture a started run leaves the output of an earlier one in m_output.
  if (run.capture) m_output = plat::FromUtf8(result.output);
  return 1;
}

namespace {

// Only points at the caller's arguments, which stay alive because RunToolWithProgress waits for
// the worker.
struct ToolJob {
  QyGDAL* gdal;
  const std::u16string* tool;
  const std::vector<std::u16string>* arguments;
  int flags, timeoutMs;
};

unsigned RunToolJob(void* parameter) {
  const auto* job = static_cast<const ToolJob*>(parameter);
  return static_cast<unsigned>(job->gdal->RunTool(*job->tool, *job->arguments, job->flags, job->timeoutMs));
}

}  // namespace

int QyGDAL::RunToolWithProgress(const std::u16string& tool, const std::vector<std::u16string>& arguments, int flags,
                                int timeoutMs) {
  // The calling thread keeps pumping its window events while the tool runs;
  // no cancelling is offered.
  ToolJob job{this, &tool, &arguments, flags, timeoutMs};
  const int answer = QyRunThreadWait(RunToolJob, &job, nullptr, 0, 0);
  return answer == kQyThreadNotStarted ? -9999 : answer;
}

int QyGDAL::ToJpeg2000(const std::u16string& source, const std::u16string& destination, int flags,
                       const std::u16string& extraOptions) {
  // Gives "gdal_translate -of JP2OpenJPEG", the extra options, source and destination, followed by
  // the common options.
  std::vector<std::u16string> arguments = {u"-of", u"JP2OpenJPEG"};
  for (const std::string& word : Words(extraOptions)) arguments.push_back(plat::FromUtf8(word));
  arguments.push_back(source);
  arguments.push_back(destination);
  return RunToolWithProgress(u"gdal_translate", arguments, flags, 0);
}

int QyGDAL::ToPixelInterleaved(const std::u16string& source, const std::u16string& destination, int flags) {
  return RunToolWithProgress(u"gdal_translate", {u"-co", u"INTERLEAVE=PIXEL", source, destination}, flags, 0);
}

int QyGDAL::DescribeRaster(const std::u16string& path, std::string* json) {
  std::error_code error;
  // Made absolute here because the tool runs in another working folder.
  const std::filesystem::path absolute = std::filesystem::absolute(plat::ToUtf8(path), error);
  if (error || !std::filesystem::is_regular_file(absolute, error)) return 0;
  // A description carries its coordinate system's whole text.
  const size_t limit = m_outputLimit;
  // Raises the limit from 4095 bytes to 1 MiB for this run alone; it is put back before any of the
  // returns below.
  m_outputLimit = 1 << 20;
  const int ran = RunToolWithProgress(u"gdalinfo", {u"-json", plat::FromUtf8(absolute.string())}, kCapture, 60000);
  m_outputLimit = limit;
  // A run that was started can still have failed or been stopped after its 60 seconds, so the exit
  // code must be 0 too.
  if (ran != 1 || m_exitCode != 0) return 0;
  const std::string text = plat::ToUtf8(m_output);
  const size_t start = text.find('{');  // after any warning lines
  if (start == std::string::npos) return 0;
  *json = text.substr(start);
  return 1;
}

// ogr2ogr takes the destination before the source, the reverse of gdal_translate.
int QyGDAL::Reproject(const std::u16string& source, const std::u16string& destination, int flags) {
  return RunToolWithProgress(u"ogr2ogr", {u"-t_srs", u"EPSG:4326", destination, source}, flags, 0);
}

int QyGDAL::ConvertToGeoJson(const std::u16string& source, const std::u16string& destination, int flags) {
  QyDeleteFile(destination, 0);
  std::vector<std::u16string> arguments = {u"-skipfailures", u"-f", u"GeoJSON", destination, source};
  if (flags & 0x80000000) {
    // For source code 3857 (0x0F11) the flags hold 0x8F110000; the shift gives 0x8F11 and the mask
    // drops bit 31, leaving 0x0F11. The low bits stay free for the run flags, which travel in the
    // same value.
    const std::string code = "EPSG:" + std::to_string((static_cast<unsigned>(flags) >> 16) & 0x7FFF);
    arguments.insert(arguments.end(), {u"-s_srs", plat::FromUtf8(code), u"-a_srs", u"EPSG:6668"});
  } else if (flags & 0x10) {
    arguments.insert(arguments.end(), {u"-s_srs", u"EPSG:3857", u"-a_srs", u"EPSG:6668"});
  } else if (flags & 0x20) {
    arguments.insert(arguments.end(), {u"-s_srs", u"EPSG:6668", u"-a_srs", u"EPSG:6668"});
  } else {
    // -t_srs transforms the coordinates, whereas -a_srs in the branches above only labels the
    // output and leaves the numbers as they are.
    arguments.insert(arguments.end(), {u"-s_srs", u"EPSG:3857", u"-t_srs", u"EPSG:6668"});
  }
  for (const std::string& word : m_geoJsonOptions) arguments.push_back(plat::FromUtf8(word));
  return RunToolWithProgress(u"ogr2ogr", arguments, flags, 0);
}
