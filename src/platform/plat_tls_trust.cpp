#include "platform/plat_tls_trust.h"

#include <curl/curl.h>

#include <mutex>

namespace plat {

namespace {

std::mutex g_lock;
std::string g_caFile;

}  // namespace

std::string SetTrustedCaFile(const std::string& file) {
  std::lock_guard<std::mutex> hold(g_lock);
  std::string before = g_caFile;
  g_caFile = file;
  return before;
}

void ApplyCertificateChecks(void* handle, bool acceptInvalid) {
  CURL* curl = static_cast<CURL*>(handle);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, acceptInvalid ? 0L : 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, acceptInvalid ? 0L : 2L);
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, g_caFile.c_str());
}

}  // namespace plat
