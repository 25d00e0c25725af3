/*
 * Recognises the addresses of an account-based tile service, builds the address that validates an
 * account and takes the key out of the reply; separately, it looks up the elevation at one
 * position. The service's hosts are asked from the profile on each call. The elevation lookup
 * keeps its question and its answer in one shared state, and both public queries hold the same
 * lock for the whole lookup, download included, so a second caller waits for the first.
 */
#include "webmap/service_urls.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "platform/plat_message_target.h"
#include "platform/plat_utf8.h"
#include "webmap/tile_download.h"

namespace {

constexpr int kAuthUrlKeys = 10;
// Counted in bytes of the reply, before the conversion to UTF-16.
constexpr size_t kSourceLimit = 63;

bool Contains(const std::u16string& text, const std::u16string& part) {
  // The empty test matters because find locates an empty string in any text, so a blank setting
  // would otherwise match every address.
  return !part.empty() && text.find(part) != std::u16string::npos;
}

std::u16string HostOf(const std::u16string& url) {
  const size_t scheme = url.find(u"://");
  if (scheme == std::u16string::npos) return std::u16string();
  const size_t start = scheme + 3;
  const size_t end = url.find_first_of(u"/?#", start);
  std::u16string host = url.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
  // A user part goes, a port stays: "user@host:8080" becomes "host:8080".
  const size_t at = host.rfind(u'@');
  if (at != std::u16string::npos) host.erase(0, at + 1);
  return host;
}

}  // namespace

std::u16string AuthPrimaryHost() { return QyGetProfileString(u"CJBK", u"AuthHost", u"tile.account-tiles.invalid"); }
std::u16string AuthSecondaryHost() {
  return QyGetProfileString(u"CJBK", u"AuthSecureHost", u"stile.account-tiles.invalid");
}

int AuthServiceKind(const std::u16string& url) {
  const std::u16string primary = AuthPrimaryHost(), secondary = AuthSecondaryHost();
  if (Contains(url, primary)) return 1;
  if (Contains(url, secondary)) return 2;
  // With the default primary host the label is "tile". The label and the domain may stand anywhere
  // in the address, not just side by side.
  const std::u16string label = primary.substr(0, primary.find(u'.'));
  const std::u16string domain = QyGetProfileString(u"CJBK", u"AuthDomain", u"account-tiles.invalid");
  if (Contains(url, label) && Contains(url, domain)) return 3;
  for (int n = 1; n <= kAuthUrlKeys; ++n) {
    char key[16];
    std::snprintf(key, sizeof key, "AuthUrl%d", n);
    const std::u16string name = plat::FromUtf8(key);
    const std::u16string text = QyGetProfileString(u"CJBK", name.c_str(), u"");
    if (text.empty()) break;
    if (Contains(url, text)) return 3;
  }
  return 0;
}

std::u16string AuthValidateUrl(const std::u16string& url, const std::u16string& user, const std::u16string& key) {
  const int kind = AuthServiceKind(url);
  // Kind 3 has no host setting of its own, so the validation goes to the host named in the
  // address.
  std::u16string host = kind == 2 ? AuthSecondaryHost() : kind == 1 ? AuthPrimaryHost() : HostOf(url);
  if (host.empty()) return std::u16string();
  return u"https://" + host + u"/auth/Validate/" + user + u"/" + key + u"/";
}

std::u16string AuthKeyFromReply(const std::string& reply) {
  const size_t at = reply.find("authorizeKey");
  if (at == std::string::npos) return std::u16string();
  // Tokens at '"', ':' and '}' from the word on; the one after it is the key.
  std::vector<std::string> tokens;
  std::string token;
  // From the text authorizeKey":"abc"} the first token is the word itself and the second is abc.
  // The empty pieces between neighbouring delimiters are dropped, so they do not shift the count.
  for (size_t i = at; i < reply.size(); ++i) {
    const char c = reply[i];
    if (c == '"' || c == ':' || c == '}') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
      if (tokens.size() >= 2) break;
    } else {
      token.push_back(c);
    }
  }
  // A reply cut off before a closing delimiter still gives its last piece.
  if (!token.empty() && tokens.size() < 2) tokens.push_back(token);
  if (tokens.size() < 2) return std::u16string();
  return plat::FromUtf8(tokens[1]);
}

GsiElevationState& GsiElevation() {
  static GsiElevationState state;
  return state;
}

namespace {

std::mutex& GsiElevationLock() {
  static std::mutex lock;
  return lock;
}

// The caller must hold the lock, since the state is read and written throughout.
int QueryElevation(GsiElevationState& s) {
  char buffer[96];
  // Positions are compared through this text, so two that round to the same six decimals, such as
  // 139.7671249 and 139.7671251, count as the same.
  std::snprintf(buffer, sizeof buffer, "?lon=%.6f&lat=%.6f&outtype=JSON", s.longitude, s.latitude);
  const std::u16string query = plat::FromUtf8(buffer);
  // The same position again: the last answer, found or not, without a
  // request.
  if (s.answer == 0 && query == s.lastQuery) {
    s.answer = s.lastElevation;
    return s.lastResult;
  }
  const std::u16string base = QyGetProfileString(
      u"CJBK", u"UrlBaseH", u"https://cyberjapandata2.gsi.go.jp/general/dem/scripts/getelevation.php");
  QyFile memory(QyFile::kMemory);
  int32_t bytes = 0;
  if (HttpDownloadToFile(base + query, &memory, &bytes, nullptr, nullptr, plat::TransferKind::kCapabilities) != 200)
    return -1;
  std::string reply(static_cast<size_t>(memory.GetLength()), '\0');
  memory.SeekToBegin();
  reply.resize(memory.Read(reply.data(), static_cast<unsigned>(reply.size())));
  const size_t src = reply.find("\"hsrc\":");
  if (src != std::string::npos) {
    // The 7 skips the searched text "hsrc": with its quotes and colon, so the next quote opens the
    // value.
    const size_t open = reply.find('"', src + 7);
    if (open != std::string::npos) {
      const size_t end = reply.find_first_of("\"\\", open + 1);
      // Without a closing quote or backslash, end is npos and the difference is huge; the limit
      // then bounds the copy.
      s.source = plat::FromUtf8(reply.substr(open + 1, std::min(kSourceLimit, end - open - 1)));
    }
  }
  const size_t el = reply.find("\"elevation\":");
  if (el == std::string::npos) return -1;
  const std::string value = reply.substr(el + 12);
  // The value starts right after the colon. A quoted "-----" has dashes at places 1 and 2, while a
  // negative number such as -3.5 has its only dash at place 0 and is still read as a height.
  const bool noData = value.size() >= 3 && value[1] == '-' && value[2] == '-';
  s.answer = noData ? 0 : std::atof(value.c_str());
  s.lastQuery = query;
  s.lastElevation = s.answer;
  s.lastResult = noData ? 0 : 1;
  return s.lastResult;
}

}  // namespace

int GsiElevationQuery() {
  std::lock_guard<std::mutex> hold(GsiElevationLock());
  return QueryElevation(GsiElevation());
}

GsiElevationAnswer GsiElevationQueryAt(double longitude, double latitude) {
  std::lock_guard<std::mutex> hold(GsiElevationLock());
  GsiElevationState& s = GsiElevation();
  s.longitude = longitude, s.latitude = latitude;
  GsiElevationAnswer answer;
  answer.result = QueryElevation(s);
  answer.longitude = longitude, answer.latitude = latitude;
  // After a failure the state may still hold an older position's answer, which must not be passed
  // on as this one's.
  answer.elevation = answer.result >= 0 ? s.answer : 0;
  answer.source = s.source;
  return answer;
}

void GsiElevationThread(plat::MessageTarget* window, unsigned message, double longitude, double latitude) {
  auto answer = std::make_unique<GsiElevationAnswer>(GsiElevationQueryAt(longitude, latitude));
  if (window == nullptr) return;
  if (window->PostMessage(message, 0, reinterpret_cast<intptr_t>(answer.get()))) answer.release();
}
