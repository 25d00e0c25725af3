#include "foundation/qy_profile_store.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_private_profile.h"
#include "foundation/qy_profile_file_io.h"
#include "foundation/qy_profile_file_lock.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_exception.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace {

constexpr size_t kMaxProfileName = 2047;
constexpr int kDefaultWriteLockMode = 2;
// Line buffer of the conversion: a longer line comes back in pieces.
constexpr size_t kConversionLineLength = 79999;

struct StoreState {
  std::recursive_mutex store_lock;
  std::mutex write_lock;
  std::u16string default_profile;
  int write_lock_mode = kDefaultWriteLockMode;
  int read_only = 0;
  std::atomic<int> lock_attempts{200};
};

StoreState& State() {
  static StoreState state;
  return state;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) { return plat::EqualIgnoreCase(a, b); }

bool IsNone(std::u16string_view profile) { return EqualNoCase(profile, u"@None"); }
bool IsReg(std::u16string_view profile) { return EqualNoCase(profile, u"@Reg"); }

// The program's path with ".ini" in place of its extension.
std::u16string ModuleIniPath() { return QyGetModulePath(nullptr, u".ini", 0); }

// Writes one ini value in the current write-lock mode; the store lock is held.
int WriteIni(const char16_t* section, const char16_t* key, const char16_t* value, const char16_t* file) {
  StoreState& state = State();
  if (state.read_only) return 2;
  switch (state.write_lock_mode) {
    case 2: {
      std::lock_guard<std::mutex> guard(state.write_lock);
      return QyWritePrivateProfileString(section, key, value, file);
    }
    case 1: {
      // The lock files are retried (a failed attempt costs little), so that a
      // write is not lost while another process writes; only when they stay
      // taken for the whole waiting time does the write fail, and say so.
      std::optional<QyProfileFileLock> lock =
          QyProfileFileLock::Acquire(file ? file : u"", state.lock_attempts.load());
      if (!lock) return 0;
      return QyWritePrivateProfileString(section, key, value, file);
    }
    default:
      return QyWritePrivateProfileString(section, key, value, file);
  }
}

// The profile file's bytes through the one opener by name (QyOpenMemFile);
// nothing when it does not open or cannot be read whole.
std::optional<std::string> LoadWhole(const std::u16string& path) {
  std::unique_ptr<CFile> file(QyOpenMemFile(path));
  if (!file) return std::nullopt;
  std::string bytes;
  try {
    const uint64_t length = file->GetLength();
    if (length >= 0x80000000ULL) return std::nullopt;
    bytes.resize(static_cast<size_t>(length));
    if (length && QyReadFileFully(*file, bytes.data(), static_cast<uint32_t>(length)) != length) {
      return std::nullopt;
    }
  } catch (CException&) {
    return std::nullopt;
  }
  return bytes;
}

// Set once a settings file has been chosen; from then on the built-in key
// settings come from the default profile.
std::atomic<bool> g_profileChosen{false};

}  // namespace

bool QyReadBuiltinKeySetting(const char16_t* section, const char16_t* key, std::u16string* value) {
  if (!g_profileChosen.load()) return false;
  std::u16string text = QyGetProfileString(section, key, u"", nullptr);
  if (text.empty()) return false;
  if (value) *value = std::move(text);
  return true;
}

_csLock::_csLock(const char16_t*) { State().store_lock.lock(); }

_csLock::~_csLock() { State().store_lock.unlock(); }

QyProfileLock::QyProfileLock(int) {
  StoreState& state = State();
  state.store_lock.lock();
  saved_mode_ = state.write_lock_mode;
  state.write_lock_mode = 0;
}

QyProfileLock::~QyProfileLock() {
  StoreState& state = State();
  state.write_lock_mode = saved_mode_;
  state.store_lock.unlock();
}

_csReadOnly::_csReadOnly(int flag) {
  _csLock lock;
  saved_ = State().read_only;
  State().read_only = flag;
}

_csReadOnly::~_csReadOnly() {
  _csLock lock;
  State().read_only = saved_;
}

void QySetProfileFile(const char16_t* name) {
  _csLock lock;
  StoreState& state = State();
  std::u16string profile = (name && *name) ? std::u16string(name) : ModuleIniPath();
  profile = profile.substr(0, kMaxProfileName);
  if (EqualNoCase(profile, state.default_profile)) return;
  state.default_profile = profile;
  g_profileChosen = true;
  int utf16 = QyGetProfileInt(u"Profile", u"UTF16", 0, nullptr);
  state.write_lock_mode = QyGetProfileInt(u"Profile", u"Semaphore", state.write_lock_mode, nullptr);
  if (!IsReg(profile) && !IsNone(profile)) QyPrepareProfileFile(profile.c_str(), utf16);
}

std::u16string QyGetProfileFile(int init) {
  _csLock lock;
  if (init && State().default_profile.empty()) QySetProfileFile(nullptr);
  return State().default_profile;
}

std::u16string QyGetProfileFileName(const char16_t* name, const char16_t* extension) {
  std::u16string path = QyGetProfileFile(1);
  if ((name == nullptr || *name == 0) && (extension == nullptr || *extension == 0)) return path;
  std::u16string drive, folder, title, ext;
  QySplitPathParts(path, &drive, &folder, &title, &ext);
  if (name && *name) title = name;
  if (extension && *extension) ext = extension;
  return drive + folder + title + ext;
}

int QyReadIniString(const char16_t* section, const char16_t* key, const char16_t* default_value,
                    char16_t* buffer, int size, const char16_t* file) {
  _csLock lock;
  return QyGetPrivateProfileString(section, key, default_value, buffer, size, file);
}

int QyWriteIniString(const char16_t* section, const char16_t* key, const char16_t* value,
                     const char16_t* file) {
  _csLock lock;
  return WriteIni(section, key, value, file);
}

std::u16string QyGetRegProfilePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config && *config == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home ? home : "") + "/.config";
  }
  return plat::FromUtf8(folder + "/velunor/registry.ini");
}

int QyReadProfileValue(const char16_t* section, const char16_t* key, const char16_t* default_value,
                       char16_t* buffer, int size, const char16_t* profile) {
  _csLock lock;
  std::u16string name = (profile && *profile) ? std::u16string(profile) : State().default_profile;
  if (name.empty() || IsNone(name)) {
    std::u16string_view fallback = default_value ? default_value : u"";
    if (buffer == nullptr || size <= 0) return 0;
    size_t n = std::min(fallback.size(), static_cast<size_t>(size - 1));
    fallback.copy(buffer, n);
    buffer[n] = 0;
    return static_cast<int>(n);
  }
  if (IsReg(name)) name = QyGetRegProfilePath();
  return QyReadIniString(section, key, default_value, buffer, size, name.c_str());
}

int QyWriteProfileValue(const char16_t* section, const char16_t* key, const char16_t* value,
                        const char16_t* profile) {
  _csLock lock;
  std::u16string name = (profile && *profile) ? std::u16string(profile) : QyGetProfileFile(1);
  if (IsNone(name)) return 1;
  if (IsReg(name)) {
    name = QyGetRegProfilePath();
    std::u16string drive, folder;
    QySplitPathParts(name, &drive, &folder, nullptr, nullptr);
    if (!folder.empty()) QyCreateFolderTree(drive + folder);
  }
  return QyWriteIniString(section, key, value, name.c_str());
}

int QyListProfileSections(const char16_t* profile, std::vector<std::u16string>* names) {
  _csLock lock;
  if (names) names->clear();
  const std::u16string file = QyProfileIniPath(profile, 0);
  return file.empty() ? 0 : QyGetPrivateProfileSectionNames(names, file.c_str());
}

std::u16string QyProfileIniPath(const char16_t* profile, int for_write) {
  _csLock lock;
  std::u16string name = (profile && *profile) ? std::u16string(profile)
                        : for_write           ? QyGetProfileFile(1)
                                              : State().default_profile;
  if (name.empty() || IsNone(name)) return {};
  return IsReg(name) ? QyGetRegProfilePath() : name;
}

int QyPrepareProfileFile(const char16_t* path_text, int utf16) {
  _csLock lock;
  if (path_text == nullptr || *path_text == 0) return 0;
  std::u16string path = path_text;
  std::optional<QyProfileFileLock> file_lock = QyProfileFileLock::Acquire(path, 1);
  if (!file_lock) return -1;

  std::vector<std::u16string> lines;
  std::optional<std::string> bytes = LoadWhole(path);
  if (bytes) {
    const std::string& b = *bytes;
    bool utf8_mark = b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (!utf8_mark) {
      if (utf16 == 0) return 0;
      if (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF &&
          static_cast<unsigned char>(b[1]) == 0xFE) {
        return 0;
      }
    }
    lines = QyProfileReadTextLines(b, kConversionLineLength);
    QyProfileCopyFile(path, path + u".bak");
  } else if (QyProfileFileExists(path)) {
    return 0;
  }

  std::u16string text = u"\r\n";
  for (const std::u16string& line : lines) {
    text += line;
    text += u"\r\n";
  }
  std::string out = "\xFF\xFE";
  out.reserve(2 + text.size() * 2);
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return QyProfileSaveFile(path, out) ? 1 : -1;
}

int QyGetProfileWriteLockMode() {
  _csLock lock;
  return State().write_lock_mode;
}

int QySetProfileLockAttempts(int attempts) { return State().lock_attempts.exchange(attempts); }

void QyResetProfileStore() {
  _csLock lock;
  State().default_profile.clear();
  State().write_lock_mode = kDefaultWriteLockMode;
}
