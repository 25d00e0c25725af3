// NetConnectParams: how a server-linked project reaches its server (URL, user
// name, password, the project's path there and a few carried values), kept
// as a 304-byte head and scrambled texts in the project file, and the
// fetching of the project's files through the program's HTTP form client
// with its cache.
#pragma once
#include <cstdint>
#include <string>

// Fetch flags of the file-service road: the file neither enciphered (plain)
// nor deflated (uncompressed) in transfer.
inline constexpr std::uint32_t kNetFetchPlain = 0x20;
inline constexpr std::uint32_t kNetFetchUncompressed = 0x10;

class CFile;
class QyFile;
class QyHttpRequest;
class QyProgress;

inline constexpr std::uint32_t kNetConnectHeadSize = 304;
inline constexpr std::int32_t kNetConnectServerSections = 0x10000;

// Last-error codes.
inline constexpr int kNetErrorSession = 4096;
inline constexpr int kNetErrorUserRefused = 4097;
inline constexpr int kNetErrorNoFile = 4098;
inline constexpr int kNetErrorPassword = 4113;
inline constexpr int kNetErrorServiceInvalid = 4114;
inline constexpr int kNetErrorLogin = 4116;

class NetConnectParams {
 public:
  NetConnectParams() = default;
  // Copies share the session client (its reference count).
  NetConnectParams(const NetConnectParams& other);
  NetConnectParams& operator=(const NetConnectParams& other);
  virtual ~NetConnectParams();

  NetConnectParams* Clone() const;
  // The block record at the file's position; the length is not used.
  int ReadBlock(CFile* file, std::uint64_t length);
  void WriteBlock(CFile* file) const;

  int IsHttpRequest() const { return !Url.empty() && mode != 0; }
  int IsClientProject() const { return !Url.empty() && mode == 0; }
  int IsNetProject() const { return IsHttpRequest() || IsClientProject(); }
  int UseServerSections() const {
    return (IsHttpRequest() && mode > 1) || (IsClientProject() && (flags & kNetConnectServerSections) != 0);
  }

  // The file at the path (null: HttpOrgPath), rewound, owned by the caller;
  // null when the project is not on a server or nothing came.
  QyFile* GetData(const std::u16string* path, std::uint32_t requestFlags, QyProgress* progress);
  QyFile* GetDataByNet(const std::u16string& path, std::uint32_t requestFlags, QyProgress* progress);
  QyFile* GetDataByHttpRequest(const std::u16string& path, std::uint32_t requestFlags, QyProgress* progress);
  int _Login();
  void EnsureHttpRequest();
  QyHttpRequest* httpRequest() const { return http_; }
  // ".../dir/project.orv" gives ".../dir/command.ashx".
  static std::u16string MakeCommandUrl(const std::u16string& url);

  std::u16string HttpOrgPath;
  std::u16string text1;
  std::u16string text2;
  std::int32_t number1 = 0;
  std::u16string Url;
  std::u16string UserName;
  std::u16string Password;
  std::u16string comment;
  std::int32_t flags = 0;
  std::int32_t mode = 0;
  int lastError = 0;
  // How the last GetData ended: the status word of the file client (the
  // HTTP status with the kQyHttp bits of qy_http_client.h), and whether the
  // file came from the cache without the server being asked.
  int lastStatus = 0;
  bool lastFromCache = false;

 private:
  void Release();
  QyHttpRequest* http_ = nullptr;
};
