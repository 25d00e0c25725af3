// QyHttpImpl: one plain GET of an http or https address into a file, for the
// tile and map downloads. Made on the caller's stack for each download; many
// may run at once on worker threads (their connections come from the
// process's shared pool). Requests carry the application's name as their
// agent. Results: the HTTP status (200 success), 0 when nothing was sent (no
// URL, not http or https, no file), a negative transport error code, or -4
// when the target file cannot be created.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/plat_transfer_limit.h"

class CFile;

inline constexpr int kHttpNothingSent = 0;
inline constexpr int kHttpCannotCreateTarget = -4;

class QyHttpImpl {
 public:
  // Takes acceptInvalidCert from QyInvalidCertificatesAccepted().
  QyHttpImpl();
  virtual ~QyHttpImpl() = default;

  // GET into the open file; the body of a 200 answer is written from the
  // file's position. byteCount (optional) receives the body bytes written.
  int DownloadToFile(const std::u16string& url, const std::u16string* headers, CFile* file, int reserved,
                     std::int64_t* byteCount);
  int DownloadToFile(const std::u16string& url, CFile* file, int reserved, std::int64_t* byteCount) {
    return DownloadToFile(url, nullptr, file, reserved, byteCount);
  }
  // GET into a file created (replaced) at the path; an answer other than 200
  // leaves the file empty. A file that cannot be created answers
  // kHttpCannotCreateTarget, and nothing is sent.
  int Download(const std::u16string& url, const std::u16string* headers, const std::u16string& path, int reserved,
               std::int64_t* byteCount);

  // Certificates of an unknown authority, a wrong name or date are accepted.
  int acceptInvalidCert = 0;
  // Set from another thread: the transfer stops and answers a negative code.
  const std::atomic<int>* cancel = nullptr;
  // The kind of answer, whose limits bound the transfer (QyHttpLimitForTarget:
  // a document written into a file on disk is a download).
  plat::TransferKind kind = plat::TransferKind::kDocument;
};

// Whether HTTPS goes through the outside HTTPS client program
// (net/qy_https_helper.h): the setting "HttpsEx" of section "QyHttpEx", by
// default whether that program lies beside the executable.
int QyUseHttpsHelper();

// Whether certificates of an unknown authority, a wrong name or date are
// accepted: the setting "EnableInvalidCert" of section "QyHttpEx" (default 0).
bool QyInvalidCertificatesAccepted();
