// A stand-in SXF library for the tests: it exports the entry points of both
// families (part 21 names and "_AP202" names) and replays the tables,
// assemblies and features that a test feeds it through the SxfFake*
// functions. Every structure it hands out is a fresh allocation that the
// delete entry points free; it journals the calls it receives.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "exchange/cad/sxflib/sxf_entry_points.h"

namespace {

struct Record {
  int id = 0;
  std::vector<unsigned char> bytes;
  std::string name;
};
struct Assembly {
  Record head;
  std::vector<Record> features;
};

struct State {
  std::map<int, std::vector<Record>> tables;
  std::map<int, size_t> tableCursor;
  std::map<int, std::vector<Assembly>> assemblies;
  std::map<int, size_t> assemblyCursor;
  Assembly* current = nullptr;
  size_t featureCursor = 0;
  int lastType = 0;
  int openResult = 0;
  bool openResultSet = false;
  int live = 0;
  std::string journal;
};

State& S() {
  static State state;
  return state;
}

void Journal(const std::string& line) { S().journal += line + "\n"; }

void* Copy(const std::vector<unsigned char>& bytes) {
  void* p = std::calloc(1, bytes.size() + 1);
  std::memcpy(p, bytes.data(), bytes.size());
  ++S().live;
  return p;
}

int Open(const char* file, int mode, double t1, double t2, double t3, int two, int level, char* h1, char* h2,
         char* h3, char* h4) {
  char line[1400];
  std::snprintf(line, sizeof line, "open %s %d %g %g %g %d %d", file, mode, t1, t2, t3, two, level);
  Journal(line);
  for (char* h : {h1, h2, h3, h4}) std::strcpy(h, "header");
  S().tableCursor.clear();
  S().assemblyCursor.clear();
  S().current = nullptr;
  if (S().openResultSet) return S().openResult;
  FILE* f = std::fopen(file, "rb");
  if (f == nullptr) return -1;
  std::fclose(f);
  return 0;
}

int Close() {
  Journal("close");
  return 0;
}

int ReadTable(int code, void* record, int* end) {
  std::vector<Record>& list = S().tables[code];
  size_t& cursor = S().tableCursor[code];
  if (cursor >= list.size()) {
    *end = 1;
    return 0;
  }
  const Record& r = list[cursor++];
  std::memcpy(record, r.bytes.data(), r.bytes.size());
  *end = 0;
  return r.id;
}

int ReadAssemblyName(int type, void** structure, int* end) {
  std::vector<Assembly>& list = S().assemblies[type];
  size_t& cursor = S().assemblyCursor[type];
  if (cursor >= list.size()) {
    *structure = nullptr;
    *end = 1;
    return -1;
  }
  Assembly& a = list[cursor++];
  S().current = &a;
  S().featureCursor = 0;
  *structure = Copy(a.head.bytes);
  *end = 0;
  return a.head.id;
}

int ReadNextFeature(char* typeName, void** structure, int* end) {
  Assembly* a = S().current;
  if (a == nullptr || S().featureCursor >= a->features.size()) {
    *structure = nullptr;
    *end = 1;
    return -1;
  }
  const Record& r = a->features[S().featureCursor++];
  std::snprintf(typeName, 64, "%s", r.name.c_str());
  *structure = Copy(r.bytes);
  *end = 0;
  return r.id;
}

int Delete(void** structure) {
  if (structure == nullptr || *structure == nullptr) return -1;
  std::free(*structure);
  *structure = nullptr;
  --S().live;
  return 0;
}

int DeleteAssembly(int, void** structure) { return Delete(structure); }
int DeleteFeature(const char*, void** structure) { return Delete(structure); }
int PopMsg() { return 0; }
int WriteFeature(const char*, void*) { return 0; }
int WriteAssembly(int, void*) { return 0; }
int WriteTable(int, void*) { return 0; }
void DoSetErrorList(void*) {}
void DoSetErrorListFile(const char* file) { Journal(std::string("errorlist ") + (file ? file : "(null)")); }
void DoSetErrorPass(int value) { Journal("errorpass " + std::to_string(value)); }
void DoSetRuleCheckFlag(int value) { Journal("rulecheck " + std::to_string(value)); }

}  // namespace

// Both families of entry points.
SXF_ENTRY_POINTS()

// ---- Feeding the replay ----

SXF_EXPORT void SxfFakeReset() {
  State& s = S();
  s.tables.clear();
  s.tableCursor.clear();
  s.assemblies.clear();
  s.assemblyCursor.clear();
  s.current = nullptr;
  s.openResultSet = false;
  s.journal.clear();
}

SXF_EXPORT void SxfFakeAddTable(int code, int id, const void* bytes, int size) {
  Record r;
  r.id = id;
  r.bytes.assign(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + size);
  S().tables[code].push_back(r);
}

SXF_EXPORT void SxfFakeAddAssembly(int type, int id, const void* bytes, int size) {
  Assembly a;
  a.head.id = id;
  a.head.bytes.assign(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + size);
  S().assemblies[type].push_back(a);
  S().lastType = type;
}

// A feature of the assembly added last.
SXF_EXPORT void SxfFakeAddFeature(const char* name, int id, const void* bytes, int size) {
  std::vector<Assembly>& list = S().assemblies[S().lastType];
  if (list.empty()) return;
  Record r;
  r.id = id;
  r.name = name;
  r.bytes.assign(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + size);
  list.back().features.push_back(r);
}

SXF_EXPORT void SxfFakeSetOpenResult(int result) {
  S().openResult = result;
  S().openResultSet = true;
}

SXF_EXPORT const char* SxfFakeJournal() { return S().journal.c_str(); }

SXF_EXPORT int SxfFakeLiveStructures() { return S().live; }
