/*
 * Runs the configured outside program to turn a drawing into a DXF file and reports how that
 * ended. ConvertCadFile reads the settings afresh on each call, checks the program, runs it and
 * judges the result by start, time, exit code and output size, in that order. DwgToTempDxf wraps
 * it with a unique temporary path, which the caller's TempFileList deletes when it goes out of
 * scope, so the list must outlive the reading of the DXF. CadConvertMessage turns the outcome into
 * text for the user.
 */
#include "exchange/cad/cad_converter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "foundation/qy_codepage.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_temp_name.h"
#include "platform/plat_process.h"

namespace {

constexpr unsigned kUtf8CodePage = 65001;
constexpr int kMillisecondsPerSecond = 1000;

std::string Utf8(const std::u16string& text) { return QyWideToMultiByteStr(text, kUtf8CodePage); }

// Requires an absolute path, so a bare program name is never looked up relative to the current
// folder. The regular-file test is needed because directories can carry the execute permission
// too.
bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && path[0] == '/' && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// Gives 0 for a missing or unreadable file as well as an empty one, so one comparison covers all
// of them.
uint64_t FileSize(const std::string& path) {
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

}  // namespace

TempFileList::~TempFileList() {
  for (const std::u16string& path : paths) {
    // The error_code form of remove reports failure without throwing, which matters inside a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove(Utf8(path), ignored);
  }
}

std::u16string CadConverterProgram() {
  return QyGetProfileString(kCadConverterSection, kCadConverterProgramKey, u"");
}

int IsCadConverterAvailable() { return IsExecutableFile(Utf8(CadConverterProgram())) ? 1 : 0; }

int ConvertCadFile(const std::u16string& source, const std::u16string& destination, int kind, int,
                   CadConvertOutcome* outcome) {
  CadConvertOutcome result = kCadConverted;
  const std::string program = Utf8(CadConverterProgram());
  if (kind != kCadToDxf) {
    result = kCadUnsupported;
  } else if (!IsExecutableFile(program)) {
    result = kCadNoConverter;
  } else {
    const std::string target = Utf8(destination);
    std::error_code ignored;
    // A file left at the target from earlier would otherwise pass the size check even if the
    // program wrote nothing.
    std::filesystem::remove(target, ignored);
    plat::ProcessRun run;
    run.argv = {program, Utf8(source), target};
    run.wait = true;
    run.limits = plat::ToolChildLimits();
    const int seconds =
        QyGetProfileInt(kCadConverterSection, kCadConverterTimeLimitKey, kCadConverterDefaultTimeLimit);
    // A setting of 45 gives 45000 ms; zero or a negative number falls back to the default, 120000
    // ms.
    run.timeoutMs = (seconds > 0 ? seconds : kCadConverterDefaultTimeLimit) * kMillisecondsPerSecond;
    const plat::ProcessResult ran = plat::RunProcess(run);
    if (!ran.started) {
      result = kCadCannotStart;
    } else if (ran.timedOut) {
      result = kCadTimedOut;
    } else if (ran.exitCode != 0) {
      result = kCadFailed;
    } else if (FileSize(target) == 0) {
      result = kCadNoOutput;
    }
    // After a failed run a partly written file is removed, so DwgToTempDxf can return without
    // recording the path.
    if (result != kCadConverted) std::filesystem::remove(target, ignored);
  }
  if (outcome) *outcome = result;
  return result == kCadConverted ? 1 : 0;
}

int DwgToTempDxf(TempFileList& list, const std::u16string& source, std::u16string* destination, int versionCode,
                 CadConvertOutcome* outcome) {
  const std::u16string temporary = QyMakeUniquePath(u"dwg", u".dxf");
  if (!ConvertCadFile(source, temporary, kCadToDxf, versionCode, outcome)) return 0;
  list.Add(temporary);
  if (destination) *destination = temporary;
  return 1;
}

std::u16string CadConvertMessage(CadConvertOutcome outcome, const std::u16string& path) {
  switch (outcome) {
    case kCadConverted:
      return std::u16string();
    case kCadNoConverter:
      return u"DWGファイル " + path + u" は読み込めません: DWGをDXFに変換するプログラムが設定されていません";
    case kCadCannotStart:
      return u"DxfImport: " + path + u" 失敗しました (変換プログラム " + CadConverterProgram() + u" を起動できません)";
    case kCadFailed:
      return u"DxfImport: " + path + u" 失敗しました (変換プログラムがエラーで終了しました)";
    case kCadNoOutput:
      return u"DxfImport: " + path + u" 失敗しました (変換プログラムがDXFを出力しませんでした)";
    case kCadTimedOut:
      return u"DxfImport: " + path + u" 失敗しました (変換プログラムが時間内に終わりませんでした)";
    case kCadUnsupported:
      // Leaves the switch for the general failure text, which also serves any value not listed.
      break;
  }
  return u"DxfImport: " + path + u" 失敗しました";
}
