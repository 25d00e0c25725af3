#include "net/qy_http_request.h"

#include <memory>
#include <string>

#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_crypt.h"
#include "foundation/qy_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_trace.h"
#include "net/net_bytes.h"
#include "net/qy_http_client.h"
#include "net/qy_http_reader.h"
#include "net/qy_url_encode.h"
#include "net/qy_xml_parser.h"
#include "net/qy_xml_values.h"
#include "net/xml_node.h"
#include "net/xml_text_compare.h"

namespace {

constexpr char16_t kSection[] = u"QyHttpRequest";
constexpr int kLoginReplyLimit = 998;

std::u16string Encoded(const std::u16string& text) {
  const std::string bytes = QyUrlEncodeUtf8(text);
  return std::u16string(bytes.begin(), bytes.end());
}

bool SameName(const char16_t* a, const char16_t* b) { return XmlEqualsNoCase(a, b); }

bool FindFileElement(const COXParserElement* element, QyHttpFileInfo& info, int depth) {
  if (element == nullptr || depth > 64) return false;
  for (int i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* child = element->GetObject(i);
    if (child == nullptr || !child->IsElement()) continue;
    const auto* node = static_cast<const COXParserElement*>(child);
    if (SameName(node->GetName(), u"File")) {
      if (const COXAttribute* time = node->FindAttribute(u"FileTime")) info.FileTime = QyXmlAttrInt64(time);
      if (const COXAttribute* size = node->FindAttribute(u"FileSize")) info.FileSize = QyXmlAttrInt64(size);
      return true;
    }
    if (SameName(node->GetName(), u"[Root]") && FindFileElement(node, info, depth + 1)) return true;
  }
  return false;
}

// Whether what goes to the address stays between this program and the
// service: an https address, or one on this machine's loopback. The login's
// cipher is keyed by the session text the service sends in the clear, so
// over plain http anybody on the way could read the password.
bool IsPrivateChannel(const std::u16string& url) {
  std::string lower;
  for (char16_t c : url) lower += c < 0x80 ? static_cast<char>(c >= u'A' && c <= u'Z' ? c + 32 : c) : '?';
  if (lower.rfind("https://", 0) == 0) return true;
  if (lower.rfind("http://", 0) != 0) return false;
  std::string host = lower.substr(7, lower.find_first_of("/?#", 7) - 7);
  const size_t at = host.rfind('@');
  if (at != std::string::npos) host.erase(0, at + 1);
  if (host.rfind("[::1]", 0) == 0) return host.size() == 5 || host[5] == ':';
  host = host.substr(0, host.find(':'));
  if (host == "localhost") return true;
  // 127.0.0.0/8, written as four decimal numbers.
  if (host.rfind("127.", 0) != 0) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  return dots == 3;
}

}  // namespace

QyHttpFileInfo QyReadHttpFileInfo(QyFile* reply) {
  QyHttpFileInfo info;
  if (reply == nullptr) return info;
  std::string bytes = QyReadWholeFile(*reply);
  if (bytes.empty()) return info;
  QyXmlParser parser;
  if (parser.ParseBuffer(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size())) == 0)
    return info;
  const COXParserElement* root = parser.GetRoot();
  // A document without a "File" element says nothing of the file.
  if (SameName(root->GetName(), u"File") || FindFileElement(root, info, 0)) info.valid = 1;
  return info;
}

QyHttpRequest::QyHttpRequest() {
  QySetUpRequestCache();
}

int QyHttpRequest::Post(const std::u16string& url, const std::u16string& parameters, QyFile* output, int* status) {
  // The service's HTTP credentials go only where nobody on the way reads them.
  const bool private_ = IsPrivateChannel(url);
  HttpReader reader(userAgent_.c_str(), private_ ? httpUser_.c_str() : u"", private_ ? httpPassword_.c_str() : u"");
  reader.url = url;
  reader.parameters = parameters;
  const int done = reader.Run(output, nullptr);
  if (status != nullptr) *status = reader.status;
  return done;
}

void QyHttpRequest::SetOfflineMode(int on) {
  offline_ = on != 0 ? 1 : 0;
  if (offline_) {
    skipCacheLookup_ = 0;
    noCacheWrite_ = 1;
  }
}

int QyHttpRequest::GetSession(const std::u16string& url) {
  if (offline_) return 1;
  QyFile reply(QyFile::kMemory);
  int status = 0;
  if (!Post(url, u"GetSession=1", &reply, &status) || status != 200) return 0;
  const std::string bytes = QyReadWholeFile(reply);
  QyAnsiToCString(sessionId_, bytes.c_str());
  const std::string key = QyGetBuiltinKeyText(QyBuiltinKey::kFileServiceSession);
  loginKey_ = sessionId_ + std::u16string(key.begin(), key.end());
  return 1;
}

int QyHttpRequest::Login(const std::u16string& url, const std::u16string* user, const std::u16string* password) {
  if (user != nullptr) user_ = *user;
  if (password != nullptr) password_ = *password;
  if (offline_) return kQyLoginOk;
  // The user name and password never go over plain http to another host.
  if (!IsPrivateChannel(url)) return kQyLoginFailed;
  const std::string key = QyUtf16LeBytes(loginKey_);
  QyCrypt cipher;
  cipher.DeriveKey(key.data(), static_cast<int>(key.size()));
  std::u16string userText, passwordText;
  const std::string userBytes = QyUtf16LeBytes(user_), passwordBytes = QyUtf16LeBytes(password_);
  cipher.EncryptToBase64(userBytes.data(), static_cast<int>(userBytes.size()), &userText);
  cipher.EncryptToBase64(passwordBytes.data(), static_cast<int>(passwordBytes.size()), &passwordText);
  QyFile reply(QyFile::kMemory);
  int status = 0;
  if (!Post(url, u"login=1&sid=" + Encoded(sessionId_) + u"&user=" + Encoded(userText) + u"&passwd=" +
                     Encoded(passwordText),
            &reply, &status))
    return kQyLoginFailed;
  const std::string answer = QyReadWholeFile(reply).substr(0, kLoginReplyLimit);
  if (answer == "OK") {
    loggedIn_ = 1;
    return kQyLoginOk;
  }
  if (answer == "NG" || answer == "UserNotFound") return kQyLoginRefused;
  if (answer == "PasswordNG") return kQyLoginPassword;
  if (answer == "ServiceInvalidity") return kQyLoginServiceInvalid;
  return kQyLoginOther;
}

int QyHttpRequest::LockFile(const std::u16string& url, const std::u16string& path, const std::u16string& ref) {
  if (offline_) return 0;
  int status = 0;
  Post(url, u"lockFile=1&sid=" + Encoded(sessionId_) + u"&file=" + Encoded(path) + u"&ref=" + Encoded(ref), nullptr,
       &status);
  return status == 200 ? 1 : 0;
}

QyFile* QyHttpRequest::GetFile(const std::u16string& url, const std::u16string& path, const std::u16string& ref,
                               int crypt, int compress, int foreground, QyProgress* progress, int* error) {
  const std::u16string key = QyMakeAbsolutePath(path, ref);
  const int noCrypt = QyGetProfileInt(kSection, u"NoCrypt", 0);
  if (noCrypt == 1) crypt = 0;
  else if (noCrypt == 2) crypt = 2;
  QyTrace(u"QyHttpRequest::GetFile url=<%s> path=<%s> ref=<%s>", url.c_str(), path.c_str(), ref.c_str());
  const QyRequestCacheState& cache = QyRequestCache();
  std::uint64_t serverTime = 0;
  bool serverTimeKnown = false;
  if (!skipCacheLookup_ || offline_) {
    std::u16string cachePath;
    std::uint64_t written = 0, created = 0;
    if (!FindCacheFile(url, key, &cachePath, &written, &created)) {
      if (offline_) return nullptr;
    } else {
      const std::uint64_t now = QyHttpNow();
      // A copy written "in the future" has a negative age and counts as young.
      const bool young = now < written || now - written < cache.ageLimit;
      if (offline_ || (cache.mode == 1 && foreground == 0 && young)) {
        if (QyFile* file = ReadCacheFile(cachePath, crypt)) {
          file->SeekToBegin();
          return file;
        }
        if (offline_) return nullptr;
      } else {
        std::unique_ptr<QyFile> reply(QyCreateTempFile(1));
        int status = 0;
        const int done = Post(url, u"getFileInfo=1&sid=" + Encoded(sessionId_) + u"&file=" + Encoded(path) +
                                       u"&ref=" + Encoded(ref),
                              reply.get(), &status);
        if (!done && status == kQyFileServiceGone) {
          if (error != nullptr) *error = kQyFileServiceGone;
          DeleteCacheFile(url, key);
          return nullptr;
        }
        if (done) {
          const QyHttpFileInfo info = QyReadHttpFileInfo(reply.get());
          if (!info.valid) {
            DeleteCacheFile(url, key);
          } else if (static_cast<std::uint64_t>(info.FileTime) <= created) {
            TouchCacheFile(url, key, static_cast<std::uint64_t>(info.FileTime));
            std::unique_ptr<QyFile> file(ReadCacheFile(cachePath, crypt));
            if (!file) {
              DeleteCacheFile(url, key);
            } else if (foreground == 0 || LockFile(url, path, ref)) {
              QyTrace(u" QyHttpRequest::GetFile return ByCache");
              file->SeekToBegin();
              return file.release();
            } else {
              DeleteCacheFile(url, key);  // the lock was refused: the copy is dropped
            }
          } else {
            DeleteCacheFile(url, key);
            serverTime = static_cast<std::uint64_t>(info.FileTime);
            serverTimeKnown = true;
          }
        }
      }
    }
  }
  // The service's HTTP credentials go only where nobody on the way reads them.
  const bool private_ = IsPrivateChannel(url);
  HttpReader reader(userAgent_.c_str(), private_ ? httpUser_.c_str() : u"", private_ ? httpPassword_.c_str() : u"");
  reader.url = url;
  reader.crypt = crypt;
  reader.keyText = loginKey_;
  reader.compress = compress;
  const std::u16string tail = u"&file=" + Encoded(path) + u"&ref=" + Encoded(ref) + u"&crypt=" +
                              std::u16string(1, static_cast<char16_t>(u'0' + (crypt % 10))) + u"&compress=" +
                              std::u16string(1, static_cast<char16_t>(u'0' + (compress != 0))) + u"&foreground=" +
                              std::u16string(1, static_cast<char16_t>(u'0' + (foreground != 0)));
  reader.parameters = u"getFileData=1&sid=" + Encoded(sessionId_) + tail;
  QyTrace(u" QyHttpRequest::HttpReader params=<%s>", (u"getFileData=1&sid=" + tail).c_str());
  std::unique_ptr<QyFile> output(crypt != 0 && foreground == 0 ? new QyFile(QyFile::kMemory) : QyCreateTempFile(1));
  const int done = reader.Run(output.get(), progress);
  QyTrace(u" QyHttpRequest::HttpReader Request Res=%d ReadBytes=%d %d", done, static_cast<int>(reader.bytesRead),
          static_cast<int>(output->GetLength()));
  if (!done || reader.bytesRead == 0 || reader.status == kQyFileServiceGone) {
    if (error != nullptr) *error = reader.status;
    return nullptr;
  }
  if (foreground != 0 && !LockFile(url, path, ref)) {
    if (error != nullptr) *error = kQyFileLockFailed;
    return nullptr;
  }
  if (!noCacheWrite_) {
    std::u16string cachePath;
    const int stored = AddCacheFile(url, key, output.get(), foreground, crypt, serverTimeKnown ? &serverTime : nullptr,
                                    &cachePath);
    QyTrace(u" QyHttpRequest::HttpReader AddCacheFile csCachePath=<%s> res=%d", cachePath.c_str(), stored);
  }
  output->SeekToBegin();
  return output.release();
}
