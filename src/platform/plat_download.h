// Whole-file downloads over libcurl: HTTP and HTTPS GET (redirects followed,
// to http and https only; server certificates checked) and FTP retrieval
// (passive, binary).
#pragma once
#include <string>

namespace plat {

struct Download {
  bool transferred = false;  // the exchange completed (any HTTP status)
  long status = 0;           // HTTP status of the last response; FTP reply code
  std::string body;          // the bytes received
};

// GET of an http:// or https:// address; other schemes are refused.
Download DownloadHttp(const std::string& url, const std::string& userAgent);

// Retrieval of an ftp:// address; other schemes are refused. `transferred` is
// true only when the whole file came.
Download DownloadFtp(const std::string& url, const std::string& userAgent);

}  // namespace plat
