// The SXF library component's entry points, both families: the part 21
// names (".sfc") and the "_AP202" names (".p21"). Opening a drawing to read
// reads the whole file into a Drawing; the table, assembly and feature reads
// then walk it: tables by code, assemblies by type in the order of the
// file, the features of the assembly read last. Every structure handed out
// is a fresh block that the delete entry points free. Opening one to write
// collects what the write entry points hand over; closing writes the file:
// feature comments at level 1, AP202 entities at level 2. The error list goes to the
// file the caller names, one message a line in Shift_JIS, appended.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "exchange/cad/sxflib/sxf_drawing.h"
#include "exchange/cad/sxflib/sxf_entry_points.h"
#include "exchange/cad/sxflib/sxf_sfc_write.h"
#include "exchange/cad/sxflib/sxf_text.h"
#include "foundation/qy_codepage.h"

namespace {

using namespace sxflib;

constexpr int kHeaderBytes = 1024;
constexpr int kTypeNameBytes = 64;
constexpr int kModeRead = 0;
constexpr int kModeWrite = 1;

struct Session {
  std::unique_ptr<Drawing> drawing;
  size_t tableCursor[kTableCount] = {};
  size_t assemblyCursor[4] = {};
  const StoredAssembly* current = nullptr;
  size_t featureCursor = 0;
  std::unique_ptr<DrawingWriter> writer;
  std::string writePath;
  int writeLevel = 1;
  std::string errorListFile;
  // Kept as the caller sets them: the component reads on past every error
  // it lists, and checks no rules beyond the format's.
  int errorPass = 0;
  int ruleCheck = 0;
};

std::mutex& Lock() {
  static std::mutex mutex;
  return mutex;
}

Session& S() {
  static Session session;
  return session;
}

void WriteErrors(const Session& s) {
  if (s.errorListFile.empty() || !s.drawing || s.drawing->errors.empty()) return;
  FILE* list = std::fopen(s.errorListFile.c_str(), "ab");
  if (list == nullptr) return;
  for (const std::u16string& error : s.drawing->errors) {
    const std::string line = QyWideToMultiByteStr(std::u16string_view(error), kShiftJis) + "\r\n";
    std::fwrite(line.data(), 1, line.size(), list);
  }
  std::fclose(list);
}

// A regular file, read up to the size it had when opened: a pipe or a
// device in a drawing's place cannot make the read go on without end.
bool ReadWholeFile(const char* path, std::string& text) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  struct stat info {};
  if (fstat(fileno(f), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(f);
    return false;
  }
  const size_t size = static_cast<size_t>(info.st_size);
  text.resize(size);
  const size_t got = size > 0 ? std::fread(text.data(), 1, size, f) : 0;
  text.resize(got);
  const bool good = !std::ferror(f);
  std::fclose(f);
  return good;
}

void CopyHeader(char* buffer, const std::string& text) {
  if (buffer == nullptr) return;
  const size_t n = std::min<size_t>(text.size(), kHeaderBytes - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

int Open(const char* file, int mode, double, double, double, int, int level, char* h1, char* h2, char* h3, char* h4) {
  std::lock_guard<std::mutex> guard(Lock());
  Session& s = S();
  s.drawing.reset();
  s.current = nullptr;
  for (size_t& cursor : s.tableCursor) cursor = 0;
  for (size_t& cursor : s.assemblyCursor) cursor = 0;
  s.writer.reset();
  if (file == nullptr || (mode != kModeRead && mode != kModeWrite)) return -1;
  if (mode == kModeWrite) {
    s.writer = std::make_unique<DrawingWriter>();
    s.writePath = file;
    s.writeLevel = level == 2 ? 2 : 1;
    return 0;
  }
  std::string text;
  auto drawing = std::make_unique<Drawing>();
  if (!ReadWholeFile(file, text)) {
    drawing->Error(0, 0, "", u"ファイルを開けません");
    s.drawing = std::move(drawing);
    WriteErrors(s);
    s.drawing.reset();
    return -1;
  }
  if (!ReadDrawing(text, *drawing)) {
    drawing->Error(0, 0, "", u"ISO-10303-21 の交換ファイルではありません");
    s.drawing = std::move(drawing);
    WriteErrors(s);
    s.drawing.reset();
    return -1;
  }
  char* headers[4] = {h1, h2, h3, h4};
  for (int i = 0; i < 4; ++i) CopyHeader(headers[i], drawing->headers[i]);
  s.drawing = std::move(drawing);
  WriteErrors(s);
  return 0;
}

int Close() {
  std::lock_guard<std::mutex> guard(Lock());
  Session& s = S();
  s.drawing.reset();
  s.current = nullptr;
  if (!s.writer) return 0;
  const size_t slash = s.writePath.find_last_of('/');
  const int written = s.writer->Write(s.writePath, slash == std::string::npos ? s.writePath : s.writePath.substr(slash + 1),
                                      s.writeLevel);
  // What the level could not hold goes to the error list.
  if (!s.writer->errors.empty()) {
    Drawing listed;
    listed.errors = s.writer->errors;
    s.drawing = std::make_unique<Drawing>(std::move(listed));
    WriteErrors(s);
    s.drawing.reset();
  }
  s.writer.reset();
  return written;
}

int ReadTable(int code, void* record, int* end) {
  std::lock_guard<std::mutex> guard(Lock());
  Session& s = S();
  if (end) *end = 1;
  if (!s.drawing || code < 1 || code >= kTableCount || record == nullptr || end == nullptr) return -1;
  const std::vector<TableRecord>& table = s.drawing->tables[code];
  size_t& cursor = s.tableCursor[code];
  if (cursor >= table.size()) return 0;
  const TableRecord& r = table[cursor++];
  std::memcpy(record, r.bytes.data(), r.bytes.size());
  *end = 0;
  return r.code;
}

int ReadAssemblyName(int type, void** structure, int* end) {
  std::lock_guard<std::mutex> guard(Lock());
  Session& s = S();
  if (structure) *structure = nullptr;
  if (end) *end = 1;
  if (!s.drawing || type < kAssemblySheet || type > kAssemblyCurve || structure == nullptr || end == nullptr)
    return -1;
  const std::vector<StoredAssembly>& list = s.drawing->assemblies[type];
  size_t& cursor = s.assemblyCursor[type];
  if (cursor >= list.size()) return -1;
  const StoredAssembly& assembly = list[cursor++];
  s.current = &assembly;
  s.featureCursor = 0;
  *structure = HandOut(assembly.head);
  *end = 0;
  return assembly.head.id;
}

int ReadNextFeature(char* typeName, void** structure, int* end) {
  std::lock_guard<std::mutex> guard(Lock());
  Session& s = S();
  if (structure) *structure = nullptr;
  if (end) *end = 1;
  if (typeName) typeName[0] = 0;
  if (!s.drawing || s.current == nullptr || typeName == nullptr || structure == nullptr || end == nullptr) return -1;
  if (s.featureCursor >= s.current->members.size()) return -1;
  const StoredFeature& feature = s.current->members[s.featureCursor++];
  std::snprintf(typeName, kTypeNameBytes, "%.*s", static_cast<int>(feature.layout->typeName.size()),
                feature.layout->typeName.data());
  *structure = HandOut(feature);
  *end = 0;
  return feature.id;
}

int Delete(void** structure) {
  if (structure == nullptr || *structure == nullptr) return -1;
  std::free(*structure);
  *structure = nullptr;
  return 0;
}

int DeleteAssembly(int, void** structure) { return Delete(structure); }
int DeleteFeature(const char*, void** structure) { return Delete(structure); }
int PopMsg() { return 0; }
int WriteFeature(const char* typeName, void* structure) {
  std::lock_guard<std::mutex> guard(Lock());
  return S().writer ? S().writer->Feature(typeName, structure) : -1;
}
int WriteAssembly(int type, void* header) {
  std::lock_guard<std::mutex> guard(Lock());
  return S().writer ? S().writer->Assembly(type, header) : -1;
}
int WriteTable(int code, void* record) {
  std::lock_guard<std::mutex> guard(Lock());
  return S().writer ? S().writer->Table(code, record) : -1;
}
void DoSetErrorList(void*) {}
void DoSetErrorListFile(const char* file) {
  std::lock_guard<std::mutex> guard(Lock());
  S().errorListFile = file ? file : "";
}
void DoSetErrorPass(int value) {
  std::lock_guard<std::mutex> guard(Lock());
  S().errorPass = value;
}
void DoSetRuleCheckFlag(int value) {
  std::lock_guard<std::mutex> guard(Lock());
  S().ruleCheck = value;
}

}  // namespace

// Both families of entry points.
SXF_ENTRY_POINTS()
