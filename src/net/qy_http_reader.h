// HttpReader: one request of the file-service client. A form POST (or a GET
// without parameters) whose reply goes to a file, deciphered (RC4 keyed from
// the key text, or the program's scrambler) and inflated on the way when the
// request asks for that.
#pragma once
#include <cstdint>
#include <string>

class QyFile;
class QyProgress;

// The status of a reply whose cipher cannot be keyed.
inline constexpr int kQyCipherUnavailable = 939;

class HttpReader {
 public:
  HttpReader(const char16_t* userAgent, const char16_t* httpUser, const char16_t* httpPassword);
  virtual ~HttpReader() = default;

  // Runs the request; the success flag.
  int Run(QyFile* output, QyProgress* progress);

  std::u16string url;
  std::u16string parameters;
  std::u16string userAgent;
  std::u16string keyText;
  int crypt = 0;     // 0 none, 1 RC4, 2 the program's scrambler
  int compress = 0;  // 1: the reply is a zlib stream
  std::u16string httpUser;
  std::u16string httpPassword;
  std::u16string errorText;
  int status = 0;
  std::int64_t bytesRead = 0;
  int success = 0;
  QyFile* output = nullptr;
  QyProgress* progress = nullptr;
};
