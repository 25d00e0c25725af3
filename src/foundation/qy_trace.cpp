#include "foundation/qy_trace.h"

#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/qy_codepage.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_path.h"
#include "platform/plat_fs.h"
#include "platform/plat_wformat.h"

namespace {

constexpr size_t kMaxTraceName = 4095;
constexpr int kOpenAttempts = 20;
constexpr unsigned kUtf8CodePage = 65001;
// A line is written while this level reaches the threshold.
constexpr int kTraceLevel = 1;

struct TraceState {
  std::mutex lock;  // serialises the writers of this process
  std::u16string file;
  int threshold = 1;
};

TraceState& State() {
  static TraceState state;
  return state;
}

// The pause after a failed opening: 1 to 64 ms from the low bits of the
// millisecond clock, so that competing processes drift apart.
void PauseBeforeRetry() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
  std::this_thread::sleep_for(std::chrono::milliseconds((ms & 0x3F) + 1));
}

// Opens the file for appending, trying up to 20 times; the caller holds the lock.
FILE* OpenForAppend(const std::u16string& file) {
  std::string path = plat::ToOsPath(file);
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (attempt > 0) PauseBeforeRetry();
    if (FILE* f = std::fopen(path.c_str(), "a")) return f;
  }
  return nullptr;
}

// The trace file's full name: the program's path with ".log" for an empty
// name, a relative name taken against the program's folder.
std::u16string ResolveTraceName(const std::u16string& name) {
  std::u16string program = QyGetModulePath(nullptr, nullptr, 0);
  if (name.empty()) return QyGetModulePath(nullptr, u".log", 0);
  return QyMakeAbsolutePath(name, program);
}

bool NameIsFolder(const std::u16string& name) {
  if (name.empty() || name.back() == u'\\' || name.back() == u'/') return true;
  return QyIsDirectory(name) != 0;
}

// The log's line ends are CR LF, also those inside a message.
std::string WithCrLf(const char* text) {
  std::string out;
  for (const char* c = text; *c; ++c) {
    if (*c == '\n') out += '\r';
    out += *c;
  }
  return out;
}

bool TraceActive(TraceState& state) {
  std::lock_guard<std::mutex> guard(state.lock);
  return !state.file.empty() && kTraceLevel >= state.threshold;
}

}  // namespace

int QyTraceTouch(const char16_t* file_name) {
  if (file_name == nullptr || *file_name == 0) return 0;
  TraceState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  FILE* f = OpenForAppend(file_name);
  if (!f) return 0;
  std::fclose(f);
  return 1;
}

int QyTraceOpen(const char16_t* file_name, int threshold) {
  std::u16string name = ResolveTraceName(file_name ? file_name : u"");
  TraceState& state = State();
  if (NameIsFolder(name) || !QyTraceTouch(name.c_str())) {
    std::lock_guard<std::mutex> guard(state.lock);
    state.file.clear();
    return 0;
  }
  std::lock_guard<std::mutex> guard(state.lock);
  state.threshold = threshold;
  state.file = name.substr(0, kMaxTraceName);
  return 1;
}

int QyTraceClose() {
  TraceState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.file.clear();
  return 1;
}

int QyTraceWrite(const char* utf8_text) {
  TraceState& state = State();
  if (!TraceActive(state)) return 0;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);

  std::lock_guard<std::mutex> guard(state.lock);
  if (state.file.empty()) return 0;  // closed meanwhile
  FILE* f = OpenForAppend(state.file);
  if (!f) return 0;
  std::fprintf(f, "[%05d] %04d/%02d/%02d %02d:%02d:%02d  %s\r\n", static_cast<int>(getpid()),
               local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
               local.tm_sec, WithCrLf(utf8_text ? utf8_text : "").c_str());
  std::fclose(f);
  return 1;
}

int QyTraceText(const char16_t* text) {
  if (!TraceActive(State())) return 0;
  std::u16string_view view = text ? std::u16string_view(text) : std::u16string_view();
  return QyTraceWrite(QyWideToMultiByteStr(view, kUtf8CodePage).c_str());
}

int QyTrace(const char16_t* format, ...) {
  if (!TraceActive(State())) return 0;
  va_list args;
  va_start(args, format);
  std::u16string text = plat::FormatV(format, args);
  va_end(args);
  return QyTraceWrite(QyWideToMultiByteStr(text, kUtf8CodePage).c_str());
}
