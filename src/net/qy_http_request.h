// QyHttpRequest: the client of the session-based file service that holds
// server projects. It opens a session, logs in (user name and password
// enciphered under the session's key), and fetches files by path, checking
// the service's file time before it uses a copy of its enciphered cache.
// Shared by reference count among the connection parameters of one project.
#pragma once
#include <cstdint>
#include <string>

class QyFile;
class QyProgress;

// Login results.
inline constexpr int kQyLoginOk = 1;
inline constexpr int kQyLoginFailed = 0;
inline constexpr int kQyLoginRefused = -1;
inline constexpr int kQyLoginPassword = -2;
inline constexpr int kQyLoginServiceInvalid = -3;
inline constexpr int kQyLoginOther = -9999;

// Errors of GetFile beside the request's status.
inline constexpr int kQyFileServiceGone = 910;
inline constexpr int kQyFileLockFailed = 912;

// A getFileInfo reply: the "File" element's "FileTime" and "FileSize".
struct QyHttpFileInfo {
  int valid = 0;
  std::int64_t FileTime = 0;
  std::int64_t FileSize = 0;
};
// Valid only when the document parses and holds a "File" element.
QyHttpFileInfo QyReadHttpFileInfo(QyFile* reply);

class QyHttpRequest {
 public:
  QyHttpRequest();

  int GetSession(const std::u16string& url);
  int Login(const std::u16string& url, const std::u16string* user, const std::u16string* password);
  int IsLoggedIn() const { return loggedIn_; }
  QyFile* GetFile(const std::u16string& url, const std::u16string& path, const std::u16string& ref, int crypt,
                  int compress, int foreground, QyProgress* progress, int* error);
  int LockFile(const std::u16string& url, const std::u16string& path, const std::u16string& ref);
  void SetCacheSwitches(int skipLookup, int noWrite) {
    skipCacheLookup_ = skipLookup;
    noCacheWrite_ = noWrite;
  }
  void SetOfflineMode(int on);

  // The enciphered cache (its cache files: a 160-byte head, the content
  // enciphered under user name, built-in key text and password).
  int FindCacheFile(const std::u16string& url, const std::u16string& path, std::u16string* cachePath,
                    std::uint64_t* written, std::uint64_t* created);
  int TouchCacheFile(const std::u16string& url, const std::u16string& path, std::uint64_t time);
  int DeleteCacheFile(const std::u16string& url, const std::u16string& path);
  int AddCacheFile(const std::u16string& url, const std::u16string& path, QyFile* file, int foreground, int crypt,
                   const std::uint64_t* serverTime, std::u16string* cachePath);
  std::int64_t ReadCache(const std::u16string& cachePath, std::u16string* url, std::u16string* path,
                         std::u16string* user, std::u16string* password, int* flags, QyFile* file, int crypt,
                         std::uint64_t* created = nullptr);
  QyFile* ReadCacheFile(const std::u16string& cachePath, int crypt);

  int refCount = 1;

 private:
  std::u16string CacheKeyText() const;
  int WriteCache(const std::u16string& cachePath, const std::u16string& url, const std::u16string& path, int flags,
                 QyFile* file, int crypt, std::uint64_t serverTime);
  int Post(const std::u16string& url, const std::u16string& parameters, QyFile* output, int* status);

  std::u16string userAgent_ = u"OrvQyHttpRequest.7";
  std::u16string user_;
  std::u16string password_;
  std::u16string sessionId_;
  std::u16string loginKey_;
  std::u16string httpUser_;
  std::u16string httpPassword_;
  int loggedIn_ = 0;
  int skipCacheLookup_ = 0;
  int noCacheWrite_ = 0;
  int offline_ = 0;
};

// The process-wide cache state of the file-service client (section
// "QyHttpRequest"), set up by the first client.
struct QyRequestCacheState {
  std::u16string folder;
  std::int64_t limitKb = 262144;
  std::int64_t tallyKb = 0;
  int mode = 1;
  std::uint64_t ageLimit = 0;  // 100-ns units
  int ready = 0;
};
QyRequestCacheState& QyRequestCache();
// Reads the settings and prepares the folder, once.
void QySetUpRequestCache();
// Reads the settings again at the next client (tests, a new settings file).
void QyResetRequestCache();
