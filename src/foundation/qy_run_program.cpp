#include "foundation/qy_run_program.h"

#include <cstdint>

#include "foundation/qy_codepage.h"
#include "foundation/qy_thread_wait.h"
#include "platform/plat_process.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace {

constexpr int kAboveNormalNiceness = -5;
constexpr int kBelowNormalNiceness = 5;
constexpr int kIdleNiceness = 19;

// The programs of this system write UTF-8; one made for the code page of
// Japanese Windows writes Shift_JIS.
std::u16string DecodeOutput(const std::string& bytes) {
  if (bytes.empty()) return {};
  // Well-formed UTF-8 decodes without a replacement character that the bytes
  // did not hold.
  std::u16string text = plat::FromUtf8(bytes);
  if (text.find(u'\uFFFD') == std::u16string::npos || bytes.find("\xEF\xBF\xBD") != std::string::npos) return text;
  QyAnsiToCStringN(bytes.data(), static_cast<int>(bytes.size()), text);
  return text;
}

struct ProgramJob {
  std::vector<std::u16string> argv;
  int flags = 0;
  int timeoutMs = 0;
  std::u16string output;
  bool wantOutput = false;
};

unsigned RunJob(void* parameter) {
  auto* job = static_cast<ProgramJob*>(parameter);
  return static_cast<unsigned>(
      QyRunProgramArgs(job->argv, job->flags, job->timeoutMs, job->wantOutput ? &job->output : nullptr));
}

}  // namespace

int QyRunProgramArgs(const std::vector<std::u16string>& argv, int flags, int timeoutMs, std::u16string* output) {
  if (flags & kQyRunOwnThread) {
    // The job lives on the heap: the thread may outlast a wait that is given up.
    auto* job = new ProgramJob{argv, flags & ~kQyRunOwnThread, timeoutMs, {}, output != nullptr};
    const int result = QyRunThreadWait(RunJob, job, nullptr, 0, 0);
    if (result == kQyThreadNotStarted) {
      delete job;
      return kQyThreadNotStarted;
    }
    if (output) *output = job->output;
    delete job;
    return result;
  }
  plat::ProcessRun run;
  for (const std::u16string& word : argv) run.argv.push_back(plat::ToUtf8(word));
  run.workingFolder = plat::ToUtf8(plat::GetTempFolder());
  run.capture = output != nullptr && (flags & kQyRunCapture) != 0;
  run.timeoutMs = run.capture ? timeoutMs : 0;
  run.keepBytes = SIZE_MAX;
  if (flags & kQyRunAboveNormal) run.niceness = kAboveNormalNiceness;
  else if (flags & kQyRunIdle) run.niceness = kIdleNiceness;
  else if (flags & kQyRunBelowNormal) run.niceness = kBelowNormalNiceness;
  const plat::ProcessResult result = plat::RunProcess(run);
  if (!result.started) {
    if (output) *output = plat::FromUtf8(plat::ErrorText(result.startError));
    return 0;
  }
  if (run.capture) {
    *output = DecodeOutput(result.output);
  }
  return 1;
}

int QyRunProgramEx(const std::u16string& commandLine, int flags, int timeoutMs, std::u16string* output) {
  std::vector<std::string> words;
  if (!plat::SplitShellWords(plat::ToUtf8(commandLine), &words) || words.empty()) {
    if (output) *output = plat::FromUtf8(plat::ErrorText(EINVAL));
    return 0;
  }
  std::vector<std::u16string> argv;
  for (const std::string& word : words) argv.push_back(plat::FromUtf8(word));
  return QyRunProgramArgs(argv, flags, timeoutMs, output);
}

int QyRunProgram(const std::u16string& commandLine, int flags, int timeoutMs) {
  return QyRunProgramEx(commandLine, flags, timeoutMs, nullptr);
}

int QyRunHiddenIdle(const std::u16string& commandLine) {
  return QyRunProgramEx(commandLine, kQyRunNoWindow | kQyRunIdle, 0, nullptr);
}
