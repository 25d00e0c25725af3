// QyHttpTransfer: one form POST (or GET) of the file-service clients into a
// file, with the progress object's reports and cancel, and the one-shot
// QyHttpPost built on it. Each transfer runs on the calling thread.
#pragma once
#include <cstdint>
#include <string>

class CFile;
class QyProgress;
namespace plat {
struct HttpGetOptions;
}

// The status of a transfer that failed on the way (no answer, a broken or
// short body, a refused certificate).
inline constexpr int kQyHttpTransportFailure = 999;

class QyHttpTransfer {
 public:
  explicit QyHttpTransfer(const char16_t* userAgent);
  // Runs the transfer; answers the done flag.
  int Execute();

  std::u16string url;
  std::u16string form;  // empty: a GET
  std::u16string userAgent;
  int status = 0;
  int done = 0;
  std::int64_t byteCount = 0;
  CFile* output = nullptr;  // not owned; null: the body is not read
  std::uint32_t requestFlags = 0;
  QyProgress* progress = nullptr;  // not owned
  int reserved = 0;
  int autoDelete = 0;
};

// Runs the transfer, then deletes a heap record whose auto-delete flag is set.
int QyHttpExecuteTransfer(QyHttpTransfer* transfer);

// One transfer on the stack; answers its done flag and writes its status.
// Nothing is sent (0, status untouched) when the URL is not an http or https
// address.
int QyHttpPost(const std::u16string& url, const std::u16string& form, const std::u16string& userAgent,
               CFile* output, int* status, QyProgress* progress);

// Section "InternetSession": "AccessType" (3: through "ProxyName"),
// "ProxyName", "ProxyBypass" and "Flags".
void QyReadInternetSessionSettings(int* accessType, std::u16string* proxyName, std::u16string* proxyBypass,
                                   int* flags);

// The proxy of the session settings (access type 3) put into the options.
void QyApplySessionSettings(plat::HttpGetOptions& options);
