// CAD file converters: a DWG drawing is turned into a temporary DXF file by
// an outside converter program before the DXF reader reads it. The program
// is a setting: section "CadConverter", key "DwgToDxf", the full path of a
// program that is run with the argument list (source, destination) — never
// through a shell — and must end with exit code 0 within the time limit
// (key "TimeLimitSeconds", default 120) and leave a non-empty DXF file.
// Without a configured program no DWG can be converted.
#pragma once
#include <string>
#include <vector>

inline constexpr const char16_t* kCadConverterSection = u"CadConverter";
inline constexpr const char16_t* kCadConverterProgramKey = u"DwgToDxf";
inline constexpr const char16_t* kCadConverterTimeLimitKey = u"TimeLimitSeconds";
inline constexpr int kCadConverterDefaultTimeLimit = 120;

// Conversion kinds.
inline constexpr int kCadToDxf = 1;
inline constexpr int kCadToDwg = 2;

// How a conversion ended.
enum CadConvertOutcome : int {
  kCadConverted = 0,
  kCadNoConverter,     // no program configured, or it is not an executable file
  kCadCannotStart,     // the program did not start
  kCadFailed,          // it ended with an exit code other than 0
  kCadNoOutput,        // it ended well but wrote no DXF
  kCadTimedOut,        // it ran past the time limit and was stopped
  kCadUnsupported,     // a kind the converter does not make (to DWG)
};

// Temporary files of one import, deleted with the list (failures ignored).
class TempFileList {
 public:
  TempFileList() = default;
  ~TempFileList();
  TempFileList(const TempFileList&) = delete;
  TempFileList& operator=(const TempFileList&) = delete;
  void Add(const std::u16string& path) { paths.push_back(path); }
  std::vector<std::u16string> paths;
};

// The configured converter program; empty when none is set.
std::u16string CadConverterProgram();
// Non-zero when the configured program is an executable file. The program
// is not started to find out.
int IsCadConverterAvailable();
// Converts source into destination (kind kCadToDxf); non-zero on success.
// versionCode is the DXF release asked for (3: release 14), passed to the
// program as nothing: the converter writes the release it writes.
int ConvertCadFile(const std::u16string& source, const std::u16string& destination, int kind, int versionCode,
                   CadConvertOutcome* outcome = nullptr);
// Converts source into a new temporary DXF file, gives its path and records
// it in the list; non-zero on success (nothing recorded on failure).
int DwgToTempDxf(TempFileList& list, const std::u16string& source, std::u16string* destination, int versionCode,
                 CadConvertOutcome* outcome = nullptr);
// The user's text for an outcome that is not kCadConverted, naming the file.
std::u16string CadConvertMessage(CadConvertOutcome outcome, const std::u16string& path);
