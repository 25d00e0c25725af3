#include "platform/plat_download.h"

#include <curl/curl.h>

#include <mutex>

#include "platform/plat_tls_trust.h"

namespace plat {

namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t Append(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

Download Fetch(const std::string& url, const std::string& userAgent, const char* protocols) {
  GlobalInit();
  Download result;
  CURL* curl = curl_easy_init();
  if (!curl) return result;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.c_str());
  ApplyCertificateChecks(curl, false);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // A connection (TLS handshake included) not made within a minute, or a
  // transfer that stalls for a minute, is given up, as the internet library of
  // the desktop platform does with its connect and receive time-outs.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 60L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
  curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 1L);
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  result.transferred = code == CURLE_OK;
  curl_easy_cleanup(curl);
  return result;
}

}  // namespace

Download DownloadHttp(const std::string& url, const std::string& userAgent) {
  return Fetch(url, userAgent, "http,https");
}

Download DownloadFtp(const std::string& url, const std::string& userAgent) {
  return Fetch(url, userAgent, "ftp");
}

}  // namespace plat
