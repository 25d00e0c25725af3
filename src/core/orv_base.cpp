/*
 * Implements the state that framework objects share: identity, path, file lock, password,
 * modification stamp and access flags. A path enters through SetPathName, is tidied when
 * GetPathName first reads it, and is what LockFile then opens. Changes reported through
 * SetModified draw a number from one process-wide counter and set the time stamp, unless the
 * object is read-only. The owner project is held as an id and looked up through an installed
 * finder at each request. The access setters and tests compare the caller's level with the
 * object's thresholds before they touch or report a flag.
 */
#include "core/orv_base.h"

#include "core/orv_key_pair.h"
#include "core/orv_sign.h"
#include "foundation/qy_mem_file.h"
#include "net/qy_xml_object.h"

#include <atomic>
#include <ctime>
#include <vector>

#include "foundation/qy_codepage.h"
#include "foundation/qy_file.h"
#include "foundation/qy_file_query.h"
#include "foundation/qy_path.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"

namespace {

OrvProjectFinder g_projectFinder = nullptr;
// The process-wide change counter. The user-interface thread's objects
// tick it, and so do the layers that download threads build from tiles
// before they hand them over.
std::atomic<uint64_t> g_changeCounter{0};

OrvBase* CreateOrvBase() { return new OrvBase(); }

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Removes "." and ".." folders from a path by text, keeping its drive or
// share, its separators and a trailing separator. ".." steps above the first
// folder are dropped.
std::u16string CanonicalizePath(const std::u16string& path) {
  size_t start = 0;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    start = 2;  // "\\server\share" stays as it is
    // Moves start past the server and share names, stopping on the separator after the share. For
    // "\\srv\pub\a\..\b" the prefix is "\\srv\pub", so no ".." can remove the share, and the
    // result is "\\srv\pub\b".
    for (int parts = 0; parts < 2 && start < path.size(); ++parts) {
      while (start < path.size() && !IsSeparator(path[start])) ++start;
      if (parts == 0 && start < path.size()) ++start;
    }
  } else if (path.size() >= 2 && path[1] == u':') {
    start = 2;
  }
  std::u16string prefix = path.substr(0, start);
  bool rooted = start < path.size() && IsSeparator(path[start]);
  // One separator serves the whole result: a rooted path's first one, so "C:\a/b" becomes
  // "C:\a\b".
  const char16_t separator = rooted ? path[start] : QyPathSeparatorFor(path);
  std::vector<std::u16string> parts;
  size_t i = start;
  while (i < path.size()) {
    while (i < path.size() && IsSeparator(path[i])) ++i;
    size_t j = i;
    while (j < path.size() && !IsSeparator(path[j])) ++j;
    if (j > i) {
      std::u16string part = path.substr(i, j - i);
      if (part == u"..") {
        // A ".." cancels the folder before it. With none left to cancel it is dropped after a
        // root, drive or share ("C:\..\x" gives "C:\x") but kept in a purely relative path, where
        // "..\..\x" must keep both steps.
        if (!parts.empty() && parts.back() != u"..") parts.pop_back();
        else if (!rooted && prefix.empty()) parts.push_back(part);
      } else if (part != u".") {
        parts.push_back(part);
      }
    }
    i = j;
  }
  std::u16string result = prefix;
  if (rooted) result.push_back(separator);
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) result.push_back(separator);
    result += parts[k];
  }
  // Without the test for parts, "C:\" would gain a second separator, since the root's own is
  // already written. Parts being present also means that path is not empty, which back() requires.
  if (!parts.empty() && IsSeparator(path.back())) result.push_back(separator);
  return result;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so that a leap day falls at its end; January and February
  // belong to the year before. For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080,
  // and 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

OrvProjectFinder OrvSetProjectFinder(OrvProjectFinder finder) {
  const OrvProjectFinder previous = g_projectFinder;
  g_projectFinder = finder;
  return previous;
}

OrvBase* OrvFindProjectById(int id) {
  // Id 0 stands for no project, so the finder is not asked for it.
  if (id == 0 || g_projectFinder == nullptr) return nullptr;
  return g_projectFinder(id);
}

uint64_t OrvGetChangeCounter() { return g_changeCounter.load(std::memory_order_relaxed); }

double OrvCurrentOleDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the corrections. The time of day becomes the
  // fraction: 06:00 is 21600 / 86400 = 0.25.
  const int64_t days = DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                     static_cast<unsigned>(local.tm_mday)) +
                       25569;  // 1899-12-30 to 1970-01-01
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  return static_cast<double>(days) + seconds / 86400.0;
}

const OrvRuntimeClass OrvBase::kRuntimeClass = {"OrvBase", &CreateOrvBase};

OrvBase::OrvBase() { m_timeValues[0] = OrvCurrentOleDate(); }

OrvBase::~OrvBase() { ReleaseLock(); }

// Not virtual, so the destructor can call it without depending on a derived class. An exception
// from Close is swallowed because one that left the destructor would end the process.
void OrvBase::ReleaseLock() {
  if (m_lockFile) {
    try {
      m_lockFile->Close();
    } catch (...) {
    }
    m_lockFile.reset();
  }
}

const OrvRuntimeClass* OrvBase::GetRuntimeClass() const { return &kRuntimeClass; }

OrvBase* OrvBase::GetOwnerProject() const {
  return OrvFindProjectById(m_ownerProjectId);
}

void OrvBase::SetOwnerProject(OrvBase* project) {
  // Only the id is kept, so the project needs its object id before this call; an id set on it
  // later is not followed here.
  m_ownerProjectId = project ? project->GetObjectId() : 0;
}

void OrvBase::SetOwnerProjectId(int id) { m_ownerProjectId = id; }
void OrvBase::SetObjectId(int id) { m_objectId = id; }
int OrvBase::GetObjectId() const { return m_objectId; }

std::u16string OrvBase::GetPathName() {
  if (IsUntitled()) return std::u16string();
  // A web address ("http://...") is no file path: folding its "//" would
  // break it.
  if (!m_path.empty() && m_path[0] != u'.' && m_path.find(u"://") == std::u16string::npos)
    m_path = CanonicalizePath(m_path);
  return m_path;
}

void OrvBase::SetPathName(const char16_t* path) {
  const std::u16string text = path ? path : u"";
  if (!text.empty() && !m_path.empty()) {
    QySplitPath parts(text);
    const std::u16string& name = parts.Name();
    // Once the object has a path, a name ending in "~bk~", such as "plan~bk~", does not replace
    // it. An object without a path accepts such a name.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, u"~bk~") == 0) return;
  }
  m_path = text;
  SetUntitled(m_path.empty() ? 1 : 0);
}

void OrvBase::MakePathAbsolute(const std::u16string& baseFolder) {
  const std::u16string path = GetPathName();
  if (path.empty() || baseFolder.empty()) return;
  m_path = QyMakeAbsolutePath(path, baseFolder);
}

void OrvBase::MakePathRelative(const std::u16string& base) {
  const std::u16string path = GetPathName();
  if (path.empty() || base.empty()) return;
  m_path = QyMakeRelativePath(base, IsSeparator(base.back()), path, false);
}

std::u16string OrvBase::GetSecurityCopyPath() const { return m_securityCopyPath; }
std::u16string OrvBase::GetStoredPathName() const { return m_path; }
std::u16string OrvBase::GetTitle() const { return m_title; }

int OrvBase::SetTitle(const char16_t* title) {
  const std::u16string text = title ? title : u"";
  if (text.empty()) {
    if (m_title.empty()) return 0;
    m_title.clear();
    // Sets the flag directly rather than through SetModified, so a new title neither advances the
    // change counter nor renews the time stamp.
    m_modified = 1;
    return 1;
  }
  if (text == m_title) return 0;
  m_title = text;
  m_modified = 1;
  return 1;
}

int OrvBase::GetPasswordA(char* buffer, int capacity) const {
  if (buffer == nullptr || capacity <= 0) return 0;
  // Terminated before the password is looked at, so the caller gets an empty string when there is
  // none.
  buffer[0] = 0;
  if (m_password.empty()) return 0;
  return QyWideToAnsi(m_password.c_str(), static_cast<int>(m_password.size()), buffer, capacity);
}

std::u16string OrvBase::GetPassword() const { return m_password; }

void OrvBase::SetPassword(const char16_t* password, int options) {
  m_password = password ? password : u"";
  m_passwordOptions = options;
}

int OrvBase::GetPasswordOptions() const { return m_passwordOptions; }

int OrvBase::IsUntitled() const { return (m_untitled != 0 || m_path.empty()) ? 1 : 0; }

void OrvBase::SetUntitled(int untitled) {
  // The lock goes before the flag is set: LockFile asks GetPathName for the path, which is empty
  // for an untitled object, and an empty path makes it return before it releases anything.
  if (untitled && m_lockFile) UnlockFile();
  m_untitled = untitled;
}

int OrvBase::SetWatchedFile(const char16_t* path) {
  if (path == nullptr) {
    m_watchedFileName.clear();
    m_watchedFileTime = 0;
    return 1;
  }
  int64_t written = 0;
  // When the write time cannot be read, the former watch stays in force; a null path is the way to
  // end it.
  if (!QyGetFileWriteTime(path, &written)) return 0;
  m_watchedFileName = path;
  m_watchedFileTime = written;
  return 1;
}

int OrvBase::IsWatchedFileChanged(const std::u16string& path) const {
  if (m_watchedFileTime == 0 || m_watchedFileName.empty()) return 0;
  if (!plat::EqualIgnoreCase(path, m_watchedFileName)) return 0;
  return QyIsFileNewerThan(path, m_watchedFileTime);
}

int OrvBase::IsModified() const {
  if (IsReadOnly()) return 0;
  return m_modified;
}

void OrvBase::SetModified(int modified) {
  // A read-only object ignores clearing as well as setting, and IsModified answers 0 for it
  // whatever the flag holds.
  if (IsReadOnly()) return;
  m_modified = modified;
  if (modified) {
    // fetch_add answers the value before the addition, so adding 1 gives this change its own
    // number, the first being 1. Relaxed order is enough for distinct numbers but publishes no
    // other data between threads. Clearing the flag keeps the last number and time.
    m_changeCount = g_changeCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    SetTimeStamp(0);
  }
}

void OrvBase::ClearModified() { SetModified(0); }
uint32_t OrvBase::GetChangeCount() const { return static_cast<uint32_t>(m_changeCount); }
int64_t OrvBase::GetTimeStamp() const { return m_timeStamp; }
void OrvBase::SetTimeStamp(int64_t seconds) { m_timeStamp = seconds != 0 ? seconds : QyGetCurrentTime(); }
int OrvBase::GetAuxValue() const { return m_auxValue; }
void OrvBase::SetAuxValue(int value) { m_auxValue = value; }

int OrvBase::TestAccessA(int userLevel) const {
  // A set bit denies: with bit 0 set the answer is 0 at every level. Flags of 0 leave the decision
  // to the threshold alone.
  return MeetsAccessLevel2(userLevel) && !(m_accessFlags & 1) ? 1 : 0;
}

int OrvBase::TestAccessB(int userLevel) const {
  return MeetsAccessLevel3(userLevel) && !(m_accessFlags & 2) ? 1 : 0;
}

OrvBase* OrvBase::SetAccessFlagA(int userLevel, int allow) {
  if (!MeetsAccessLevel2(userLevel)) return nullptr;
  if (allow) m_accessFlags &= ~1;
  else m_accessFlags |= 1;
  return this;
}

OrvBase* OrvBase::SetAccessFlagB(int userLevel, int allow) {
  if (!MeetsAccessLevel3(userLevel)) return nullptr;
  if (allow) m_accessFlags &= ~2;
  else m_accessFlags |= 2;
  return this;
}

int OrvBase::GetAccessFlags() const { return m_accessFlags; }

void OrvBase::SetAccessFlags(int userLevel, int flags) {
  if (MeetsAccessLevel4(userLevel)) m_accessFlags = flags;
}

// The low byte of userLevel is the level and higher bits are ignored, so 0x103 counts as 3.
// Thresholds start at 0, which every level meets.
int OrvBase::MeetsAccessLevel1(int userLevel) const { return (userLevel & 0xFF) >= m_accessThresholds[0]; }
int OrvBase::MeetsAccessLevel2(int userLevel) const { return (userLevel & 0xFF) >= m_accessThresholds[1]; }
int OrvBase::MeetsAccessLevel3(int userLevel) const { return (userLevel & 0xFF) >= m_accessThresholds[2]; }
int OrvBase::MeetsAccessLevel4(int userLevel) const { return (userLevel & 0xFF) >= m_accessThresholds[3]; }

int OrvBase::LockFile(int mode) {
  const std::u16string path = GetPathName();
  if (path.empty() || mode < 0 || mode > 2) return 0;
  // The old lock is dropped before the new attempt, so a failed call does not bring it back.
  ReleaseLock();
  m_lockMode = 0;
  if (mode == 0) return 1;
  // Both modes must first succeed in opening with 2. Mode 1 then closes that file before opening
  // with 1, because reset would keep the first one open until the second open had finished.
  std::unique_ptr<QyFile> file(QyOpenExisting(path, 2));
  if (file) {
    if (mode == 1) {
      file->Close();
      file.reset(QyOpenExisting(path, 1));
    }
    m_lockFile = std::move(file);
    m_lockMode = mode;
    return 1;
  }
  if (QyFileExists(path)) {
    // The mode is recorded although no lock is held: GetLockMode(0) then answers 0 and
    // GetLockMode(1) the mode asked for. A path with no file counts as success, with mode 0.
    m_lockMode = mode;  // someone else holds the file
    return 0;
  }
  return 1;
}

int OrvBase::UnlockFile() { return LockFile(0); }

int OrvBase::GetLockMode(int stored) const { return (m_lockFile || stored) ? m_lockMode : 0; }
void OrvBase::SetLockModeValue(int mode) { m_lockMode = mode; }
int OrvBase::GetLockModeValue() const { return m_lockMode; }
int OrvBase::GetStatus() const { return m_status; }
void OrvBase::SetStatus(int status) { m_status = status; }
int OrvBase::LoadBinary(CFile*, int*, QyProgress*) { return 0; }
int OrvBase::SaveBinary(CFile*, int*, QyProgress*) { return 0; }
int OrvBase::GetLoadState() const { return m_loadState; }
void OrvBase::SetLoadState(int state) { m_loadState = state; }
int OrvBase::IsReadOnly() const { return m_readOnly; }
void OrvBase::SetReadOnly(int readOnly) { m_readOnly = readOnly; }

int OrvBase::AddSign(int64_t time, int newEntry) {
  if (!m_signList) m_signList = std::make_unique<OrvSignList>();
  return m_signList->Add(time, newEntry);
}

void OrvBase::SetSignList(const OrvSignList* list) {
  if (list == nullptr) m_signList.reset();
  else m_signList = std::make_unique<OrvSignList>(*list);
}

void OrvBase::SetTimeValue(int index, double date) {
  if (index >= 0 && index < 4) m_timeValues[index] = date;
}

OrvBase* OrvOwnerProjectOf(const OrvBase* object) { return object ? object->GetOwnerProject() : nullptr; }
int OrvObjectIdOf(const OrvBase* object) { return object ? object->GetObjectId() : 0; }
std::u16string OrvPathNameOf(OrvBase* object) { return object ? object->GetPathName() : std::u16string(); }
std::u16string OrvTitleOf(const OrvBase* object) { return object ? object->GetTitle() : std::u16string(); }
int OrvIsModified(const OrvBase* object) { return object ? object->IsModified() : 0; }
