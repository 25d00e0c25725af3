// The settings store: the process-wide default profile, the ini-file
// backend with its write locks, and the scoped locks over the store.
//
// A profile name selects the store: null or empty for the default profile,
// "@None" for no store (reads give the default, writes succeed and change
// nothing), "@Reg" for the application's own store (a settings file of our
// own under $XDG_CONFIG_HOME/velunor/), anything else for that ini file.
// Profile names, sections and keys compare without regard to case.
//
// The ini file's section "Profile" holds two options of the store:
// "UTF16" (1: convert the profile file to UTF-16LE when it is set, after a
// copy with ".bak" appended) and "Semaphore" (the write-lock mode: 1 the two
// lock files "%s.sem%d" around each ini write, 2 an in-process lock, other
// values no extra locking).
#pragma once
#include <string>
#include <vector>

// Sets the default profile; an empty or null name stands for the program's
// path with ".ini". Reads the new profile's options "UTF16" and "Semaphore"
// and prepares an ini file. The same name (in any case) changes nothing.
void QySetProfileFile(const char16_t* name);
// The default profile; with a non-zero flag an empty one is set first.
std::u16string QyGetProfileFile(int init);
// The default profile's path (set first when empty); with a name or an
// extension, the path of that file in the same folder (the name replacing
// the file title, the extension, with its dot, replacing the extension).
std::u16string QyGetProfileFileName(const char16_t* name = nullptr,
                                    const char16_t* extension = nullptr);

// Reads one value of an ini file (the default when missing); returns the
// number of characters copied into the buffer.
int QyReadIniString(const char16_t* section, const char16_t* key, const char16_t* default_value,
                    char16_t* buffer, int size, const char16_t* file);
// Writes one value of an ini file under the write-lock mode; a null value
// deletes the key, a null key the section. Returns 1 on success, 0 on
// failure (in mode 1 also when the lock files could not be had within the
// waiting time), 2 while the store is read-only.
int QyWriteIniString(const char16_t* section, const char16_t* key, const char16_t* value,
                     const char16_t* file);
// Brings a profile file into UTF-16LE form (FF FE, an empty line, then its
// lines): always for a file starting with a UTF-8 mark, for an unmarked file
// when the flag is set, and for a missing file. Returns 1 when it wrote the
// file, 0 when it left it as it was, -1 when the lock files could not be had
// or the file could not be created.
int QyPrepareProfileFile(const char16_t* path, int utf16);

// Reads one value from the store a profile name selects (see above) into
// the buffer; the default when missing. Returns the characters copied.
// The typed accessors are built on it.
int QyReadProfileValue(const char16_t* section, const char16_t* key, const char16_t* default_value,
                       char16_t* buffer, int size, const char16_t* profile);
// Writes one value into the store a profile name selects; a null value
// deletes the key. Returns the backend's result (non-zero on success).
int QyWriteProfileValue(const char16_t* section, const char16_t* key, const char16_t* value,
                        const char16_t* profile);

// The section names of the store a profile name selects (see
// QyGetPrivateProfileSectionNames); 0 and nothing for "@None" or no store.
int QyListProfileSections(const char16_t* profile, std::vector<std::u16string>* names);

// The ini file a profile name selects: the default profile's (set first
// when for_write is non-zero and none is set yet), the "@Reg" store's, or
// the named file; empty for "@None" and for no default profile.
std::u16string QyProfileIniPath(const char16_t* profile, int for_write);

// The current write-lock mode (tests and diagnostics).
int QyGetProfileWriteLockMode();
// The path of the "@Reg" store's file.
std::u16string QyGetRegProfilePath();
// How many times a write in mode 1 tries to take the lock files before it
// gives up (200 unless changed); returns the previous count.
int QySetProfileLockAttempts(int attempts);
// Forgets the default profile and puts the write-lock mode back to 2, as at
// start; for tests that set up the store afresh.
void QyResetProfileStore();

// Holds the store's re-entrant lock for its lifetime. The name has no effect.
class _csLock {
 public:
  explicit _csLock(const char16_t* name = u"Profile");
  ~_csLock();
  _csLock(const _csLock&) = delete;
  _csLock& operator=(const _csLock&) = delete;
};

// Holds the whole store over a scope: enters the store lock and suspends the
// per-write locks (write-lock mode 0) until destroyed, which restores the
// mode in force before. Flags 0 (the only form used) take nothing else.
class QyProfileLock {
 public:
  explicit QyProfileLock(int flags = 0);
  ~QyProfileLock();
  QyProfileLock(const QyProfileLock&) = delete;
  QyProfileLock& operator=(const QyProfileLock&) = delete;

 private:
  int saved_mode_;
};

// Scoped read-only switch: while set, ini writes write nothing and answer 2.
class _csReadOnly {
 public:
  explicit _csReadOnly(int flag);
  ~_csReadOnly();
  _csReadOnly(const _csReadOnly&) = delete;
  _csReadOnly& operator=(const _csReadOnly&) = delete;

 private:
  int saved_;
};
