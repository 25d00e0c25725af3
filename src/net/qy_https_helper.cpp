#include "net/qy_https_helper.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_temp_name.h"
#include "platform/plat_crypto.h"
#include "platform/plat_process.h"
#include "platform/plat_utf8.h"

namespace {

constexpr std::size_t kStatusBytes = 255;
constexpr int kStatusWithoutOutput = 200;
constexpr int kHttpsHelperCopyFailed = -999;

std::atomic<int> nameCounter{0};

// folder + "orvhttps-" + the 40 hexadecimal digits of the SHA-1 digest of the
// address's UTF-16LE bytes + "-" + the counter in five digits + ".png".
std::u16string TemporaryTarget(const std::u16string& folder, const std::u16string& url) {
  std::string bytes;
  bytes.reserve(url.size() * 2);
  for (char16_t c : url) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  const plat::Sha1Digest digest = plat::Sha1Of(bytes.data(), bytes.size());
  std::string hex;
  char two[3];
  for (std::uint8_t b : digest) {
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  char counter[16];
  std::snprintf(counter, sizeof counter, "%05d", ++nameCounter);
  return folder + u"orvhttps-" + plat::FromUtf8(hex) + u"-" + plat::FromUtf8(counter) + u".png";
}

// Starts the program on the address and the target and waits for its end
// without a time limit: 0 when it did not start, else the status.
int RunHelper(const std::u16string& url, const std::u16string& target, int mode) {
  plat::ProcessRun run;
  run.argv.push_back(plat::ToUtf8(QyHttpsHelperPath()));
  if (mode & kHttpsHelperAcceptInvalidCert) run.argv.push_back("-CS");
  run.argv.push_back("-SF");
  run.argv.push_back(plat::ToUtf8(url));
  run.argv.push_back(plat::ToUtf8(target));
  run.workingFolder = plat::ToUtf8(QyGetTempFolder());
  run.capture = (mode & kHttpsHelperReadStatus) != 0;
  run.wait = true;
  run.keepBytes = kStatusBytes;
  const plat::ProcessResult result = plat::RunProcess(run);
  if (!result.started) return 0;
  if (!run.capture || result.output.empty()) return kStatusWithoutOutput;
  return static_cast<int>(std::strtol(result.output.c_str(), nullptr, 10));
}

}  // namespace

std::u16string QyHttpsHelperPath() { return QyGetModulePath(u"OrvHttpClient", nullptr, 0); }

int QyHttpsHelperAvailable() {
  static std::once_flag decided;
  static int available = 0;
  std::call_once(decided, [] { available = QyFileExists(QyHttpsHelperPath()) ? 1 : 0; });
  return available;
}

int QyRunHttpsHelperToFile(const std::u16string& url, CFile* target, int mode, std::int64_t* byteCount) {
  if (byteCount != nullptr) *byteCount = 0;
  const std::u16string folder = QyGetTempFolder();
  if (folder.empty()) return 0;
  const std::u16string temporary = TemporaryTarget(folder, url);
  const int status = RunHelper(url, temporary, mode);
  int answer = status;
  if (status == 200 && target != nullptr) {
    try {
      std::unique_ptr<CFile> body(QyOpenMemFile(temporary));
      if (body) {
        const std::uint64_t copied = QyCopyFileData(body.get(), target, -1);
        if (byteCount != nullptr) *byteCount = static_cast<std::int64_t>(copied);
      }
    } catch (...) {
      answer = kHttpsHelperCopyFailed;  // the target could not take the body
    }
  }
  QyDeleteFile(temporary, 0);
  return answer;
}

int QyRunHttpsHelper(const std::u16string& url, const std::u16string& path, int mode, std::int64_t* byteCount) {
  if (byteCount != nullptr) *byteCount = 0;
  return RunHelper(url, path, mode);
}
