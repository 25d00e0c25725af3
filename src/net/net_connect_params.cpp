#include "net/net_connect_params.h"

#include <array>
#include <memory>
#include <vector>

#include "foundation/qy_builtin_keys.h"
#include "foundation/qy_file.h"
#include "foundation/qy_scrambler.h"
#include "foundation/qy_trace.h"
#include "net/net_bytes.h"
#include "net/qy_http_client.h"
#include "net/qy_http_form.h"
#include "net/qy_http_request.h"
#include "platform/plat_file.h"

namespace {

constexpr int kStringCount = 7;
constexpr int kEntrySlots = 16;
constexpr std::size_t kEntriesAt = 48;
constexpr std::size_t kEntrySize = 16;
constexpr std::uint32_t kMaxChars = 0x4000000;

void Put32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint32_t Get32(const std::uint8_t* at) {
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

void ScrambleTextBytes(std::vector<std::uint8_t>& bytes) {
  const std::string key = QyGetBuiltinKeyText(QyBuiltinKey::kBlockFile);
  QyScrambleBuffer(bytes.data(), bytes.size(), key.data(), key.size(), 1);
}

}  // namespace

NetConnectParams::NetConnectParams(const NetConnectParams& other) { *this = other; }

NetConnectParams& NetConnectParams::operator=(const NetConnectParams& other) {
  if (this == &other) return *this;
  if (other.http_ != nullptr) ++other.http_->refCount;
  Release();
  HttpOrgPath = other.HttpOrgPath;
  text1 = other.text1;
  text2 = other.text2;
  number1 = other.number1;
  Url = other.Url;
  UserName = other.UserName;
  Password = other.Password;
  comment = other.comment;
  flags = other.flags;
  mode = other.mode;
  lastError = other.lastError;
  http_ = other.http_;
  return *this;
}

NetConnectParams::~NetConnectParams() { Release(); }

void NetConnectParams::Release() {
  if (http_ != nullptr && --http_->refCount <= 0) delete http_;
  http_ = nullptr;
}

void NetConnectParams::EnsureHttpRequest() {
  if (http_ != nullptr) return;
  http_ = new QyHttpRequest();
  http_->SetOfflineMode(0);
}

int NetConnectParams::_Login() {
  if (http_ == nullptr) return 0;
  if (http_->IsLoggedIn()) return 1;
  if (!http_->GetSession(Url)) {
    lastError = kNetErrorSession;
    return 0;
  }
  switch (http_->Login(MakeCommandUrl(Url), &UserName, &Password)) {
    case kQyLoginOk:
      lastError = 0;
      return 1;
    case kQyLoginRefused:
      lastError = kNetErrorUserRefused;
      break;
    case kQyLoginPassword:
      lastError = kNetErrorPassword;
      break;
    case kQyLoginServiceInvalid:
      lastError = kNetErrorServiceInvalid;
      break;
    default:
      lastError = kNetErrorLogin;
  }
  return 0;
}

NetConnectParams* NetConnectParams::Clone() const {
  auto* copy = new NetConnectParams(*this);
  copy->lastError = 0;
  return copy;
}

void NetConnectParams::WriteBlock(CFile* file) const {
  const std::array<const std::u16string*, kStringCount> texts = {&HttpOrgPath, &text1,    &text2,  &Url,
                                                                  &UserName,    &Password, &comment};
  std::vector<std::uint8_t> record(kNetConnectHeadSize, 0);
  Put32(record.data(), kNetConnectHeadSize);
  Put32(record.data() + 16, static_cast<std::uint32_t>(number1));
  Put32(record.data() + 20, static_cast<std::uint32_t>(flags));
  Put32(record.data() + 24, static_cast<std::uint32_t>(mode));
  for (int i = 0; i < kStringCount; ++i) {
    const std::u16string& text = *texts[i];
    if (text.empty()) continue;
    const std::size_t offset = record.size();
    std::uint8_t* entry = record.data() + kEntriesAt + kEntrySize * i;
    Put32(entry, static_cast<std::uint32_t>(4 + 2 * text.size()));
    Put32(entry + 4, static_cast<std::uint32_t>(text.size()));
    Put32(entry + 8, static_cast<std::uint32_t>(offset));  // the high half stays 0
    const std::string bytes = QyUtf16LeBytes(text);
    std::vector<std::uint8_t> chars(bytes.begin(), bytes.end());
    ScrambleTextBytes(chars);
    std::uint8_t count[4];
    Put32(count, static_cast<std::uint32_t>(text.size()));
    record.insert(record.end(), count, count + 4);
    record.insert(record.end(), chars.begin(), chars.end());
  }
  file->Write(record.data(), static_cast<unsigned>(record.size()));
}

int NetConnectParams::ReadBlock(CFile* file, std::uint64_t) {
  if (file == nullptr) return 0;
  const std::uint64_t start = file->GetPosition();
  std::uint8_t head[kNetConnectHeadSize];
  if (QyReadFileFully(*file, head, kNetConnectHeadSize) != kNetConnectHeadSize ||
      Get32(head) != kNetConnectHeadSize)
    return 0;
  const std::uint64_t fileLength = file->GetLength();
  std::array<std::u16string, kStringCount> texts;
  for (int i = 0; i < kStringCount; ++i) {
    const std::uint8_t* entry = head + kEntriesAt + kEntrySize * i;
    const std::uint32_t length = Get32(entry);
    const std::uint32_t chars = Get32(entry + 4);
    const std::uint64_t offset = Get32(entry + 8) | (static_cast<std::uint64_t>(Get32(entry + 12)) << 32);
    // An entry must describe a counted text that lies inside the file.
    if (length == 0 || chars == 0 || chars > kMaxChars || length != 4 + 2ULL * chars) continue;
    if (offset > fileLength || start + offset > fileLength || fileLength - start - offset < length) continue;
    std::vector<std::uint8_t> bytes(length);
    file->Seek(static_cast<std::int64_t>(start + offset), CFile::begin);
    if (QyReadFileFully(*file, bytes.data(), length) != length || Get32(bytes.data()) != chars) continue;
    std::vector<std::uint8_t> units(bytes.begin() + 4, bytes.end());
    ScrambleTextBytes(units);
    std::u16string& text = texts[i];
    for (std::uint32_t c = 0; c < chars; ++c)
      text.push_back(static_cast<char16_t>(units[2 * c] | (units[2 * c + 1] << 8)));
  }
  number1 = static_cast<std::int32_t>(Get32(head + 16));
  flags = static_cast<std::int32_t>(Get32(head + 20));
  mode = static_cast<std::int32_t>(Get32(head + 24));
  HttpOrgPath = texts[0];
  text1 = texts[1];
  text2 = texts[2];
  Url = texts[3];
  UserName = texts[4];
  Password = texts[5];
  comment = texts[6];
  return 1;
}

std::u16string NetConnectParams::MakeCommandUrl(const std::u16string& url) {
  const std::size_t slash = url.rfind(u'/');
  if (slash == std::u16string::npos || slash == 0) return url;
  return url.substr(0, slash + 1) + u"command.ashx";
}

QyFile* NetConnectParams::GetData(const std::u16string* path, std::uint32_t requestFlags, QyProgress* progress) {
  const std::u16string& target = path != nullptr ? *path : HttpOrgPath;
  lastStatus = 0;
  lastFromCache = false;
  if (IsHttpRequest()) {
    EnsureHttpRequest();
    return GetDataByHttpRequest(target, requestFlags, progress);
  }
  if (IsClientProject()) return GetDataByNet(target, requestFlags | kQyHttpCompress, progress);
  return nullptr;
}

QyFile* NetConnectParams::GetDataByHttpRequest(const std::u16string& path, std::uint32_t requestFlags,
                                               QyProgress* progress) {
  lastError = 0;
  if (!IsHttpRequest()) {
    QyTrace(u"NetConnectParams::GetDataByHttpRequest lpPathName=<%s> IsHttpRequest() failed", path.c_str());
    return nullptr;
  }
  if (http_ == nullptr || path.empty()) {
    QyTrace(u"NetConnectParams::GetDataByHttpRequest lpPathName=<%s> m_pHttp == NULL", path.c_str());
    return nullptr;
  }
  if (!_Login()) {
    QyTrace(u"NetConnectParams::GetDataByHttpRequest lpPathName=<%s> _Login()  failed", path.c_str());
    return nullptr;
  }
  const int crypt = (requestFlags & kNetFetchPlain) != 0 ? 0 : 1;
  const int compress = (requestFlags & kNetFetchUncompressed) != 0 ? 0 : 1;
  int mode = 1;
  QyTheHttpClient().GetCacheMode(&mode, nullptr, nullptr);
  http_->SetCacheSwitches(mode == 0 || (requestFlags & kQyHttpTickStamp) != 0 ? 1 : 0,
                          (requestFlags & kQyHttpNoCacheStore) != 0 ? 1 : 0);
  int status = 0;
  std::unique_ptr<QyFile> file(
      http_->GetFile(MakeCommandUrl(Url), path, HttpOrgPath, crypt, compress, 0, progress, &status));
  if (!file || file->GetLength() == 0) {
    lastError = kNetErrorNoFile;
    lastStatus = status | kQyHttpNotTaken;
    return nullptr;
  }
  file->SeekToBegin();
  return file.release();
}

QyFile* NetConnectParams::GetDataByNet(const std::u16string& path, std::uint32_t requestFlags, QyProgress* progress) {
  if (!IsClientProject() || path.empty()) return nullptr;
  QyHttpClient& client = QyTheHttpClient();
  client.LoadCacheSettings();
  std::u16string unused;
  int status = 0;
  std::unique_ptr<QyFile> file(client.RequestFile(Url, UserName, Password, requestFlags, path, HttpOrgPath, comment,
                                                  progress, &unused, &status));
  lastStatus = status;
  lastFromCache = file && (status & kQyHttpFromCache) != 0;
  if (!file || file->GetLength() == 0) {
    if (file) lastStatus |= kQyHttpNotTaken;
    return nullptr;
  }
  file->SeekToBegin();
  return file.release();
}
