#include "net/qy_http_client.h"

#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_codepage.h"
#include "foundation/qy_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_ui_language.h"
#include "foundation/qy_zlib_stream.h"
#include "net/net_bytes.h"
#include "net/qy_http_cache_file.h"
#include "net/qy_http_form.h"
#include "net/qy_http_transfer.h"
#include "platform/plat_file_times.h"

namespace {

constexpr char16_t kDefaultAgent[] = u"Orvista/ORV7";
// The bytes of a reply looked at to tell an HTML page.
constexpr unsigned kHtmlSniffBytes = 512;

// Whether the file's first bytes, past white space and a byte-order mark,
// open an HTML page: "<!doctype html" or "<html" in any case.
bool LooksLikeHtml(QyFile& file) {
  char head[kHtmlSniffBytes] = {};
  const unsigned got = file.Read(head, kHtmlSniffBytes);
  std::string text(head, got);
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return false;
  std::string lower;
  for (std::size_t i = start; i < text.size() && lower.size() < 16; ++i)
    lower.push_back(static_cast<char>(text[i] >= 'A' && text[i] <= 'Z' ? text[i] + 32 : text[i]));
  return lower.rfind("<!doctype html", 0) == 0 || lower.rfind("<html", 0) == 0;
}
// A file-info reply: a word 84 or 4096, then the file time on the server.
constexpr std::uint32_t kFileInfoWord = 84;
constexpr std::uint32_t kFileInfoWordEx = 4096;
constexpr std::size_t kFileInfoBytes = 12;
// The server's default file of a project, and a file's time and size.
constexpr std::uint32_t kDefaultFileQuery = kQyHttpOrvType | kQyHttpQueryDefaultFile | kQyHttpTickStamp | kQyHttpNoCacheStore;
constexpr std::uint32_t kFileInfoQuery = kQyHttpOrvType | kQyHttpQueryFileInfo | kQyHttpTickStamp | kQyHttpNoCacheStore;
static_assert(kDefaultFileQuery == 0x1106 && kFileInfoQuery == 0x1206);
// Half a second in file-time units: a server time this much later still
// counts as the cached copy's.
constexpr std::uint64_t kSameTimeSlack = 5000000;
std::uint64_t SystemNow() { return plat::FileTimeTicks(plat::CurrentFileTime()); }

QyHttpClock g_clock = &SystemNow;

std::uint32_t Word(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

QyHttpClock QySetHttpClock(QyHttpClock clock) {
  QyHttpClock previous = g_clock;
  g_clock = clock != nullptr ? clock : &SystemNow;
  return previous;
}

std::uint64_t QyHttpNow() { return g_clock(); }

QyHttpClient& QyTheHttpClient() {
  static QyHttpClient client;
  return client;
}

QyHttpClient::QyHttpClient() : userAgent_(kDefaultAgent) {}

void QyHttpClient::SetUserAgent(const char16_t* agent) {
  userAgent_ = agent != nullptr && agent[0] != 0 ? agent : kDefaultAgent;
}

QyFile* QyHttpClient::Fetch(const std::u16string& url, const std::u16string& user, const std::u16string& password,
                            std::uint32_t flags, const std::u16string& filePath, const std::u16string& refPath,
                            const std::u16string& comment, int, QyProgress* progress, int* status) {
  if (!initialised_ || url.empty()) return nullptr;
  std::u16string form;
  const bool formMade = QyBuildFileRequestForm(form, agentName_, user, password, filePath, refPath, comment, flags);
  std::unique_ptr<QyFile> reply(QyCreateTempFile(1));
  QyHttpTransfer transfer(userAgent_.c_str());
  transfer.url = url;
  transfer.form = form;
  transfer.output = reply.get();
  transfer.progress = progress;
  transfer.requestFlags = flags;
  // A value too long for its field sends nothing.
  if (formMade) QyHttpExecuteTransfer(&transfer);
  int result = transfer.status;
  const bool cancelled = progress != nullptr && progress->QueryCancel() != 0;
  if (!reply || cancelled || !transfer.done || reply->GetLength() == 0) {
    if (status != nullptr) *status = result | kQyHttpNotTaken;
    return nullptr;
  }
  if ((flags & (kQyHttpCompress | kQyHttpCompressEx)) == 0) {
    if (status != nullptr) *status = result;
    return reply.release();
  }
  std::unique_ptr<QyFile> inflated(QyCreateTempFile(1));
  reply->SeekToBegin();
  const bool html = LooksLikeHtml(*reply);
  reply->SeekToBegin();
  if (progress != nullptr) {
    progress->SetText(QyIsJapaneseUi() ? u"ダウンロードファイルを解凍中．．．" : u"Decompressing...");
    progress->ReservedB(0);
  }
  int inflateStatus = 0;
  const std::int64_t made = inflated ? QyInflateFileToFile(inflated.get(), reply.get(), progress, &inflateStatus) : -1;
  reply.reset();
  const bool cancelledNow = progress != nullptr && progress->QueryCancel() != 0;
  if (!inflated || made < 0 || inflateStatus != 0 || cancelledNow) {
    if (status != nullptr) *status = result | kQyHttpInflateFailed | (html ? kQyHttpHtmlAnswer : 0);
    return nullptr;
  }
  if (status != nullptr) *status = result;
  inflated->SeekToBegin();
  return inflated.release();
}

bool QyHttpClient::LockFile(const std::u16string& url, const std::u16string& user, const std::u16string& password,
                            const std::u16string& filePath, const std::u16string& refPath) {
  std::u16string form;
  if (!QyBuildFileRequestForm(form, agentName_, user, password, filePath, refPath, u"", kQyHttpLockFile))
    return false;
  int status = 0;
  QyHttpPost(url, form, userAgent_, nullptr, &status, nullptr);
  return status == 200;
}

QyFile* QyHttpClient::OpenFromCache(const std::u16string& cachePath, const std::u16string& url,
                                    const std::u16string& user, const std::u16string& password, std::uint32_t flags,
                                    const std::u16string& filePath, const std::u16string& refPath,
                                    std::u16string* outPath) {
  std::unique_ptr<QyFile> file(QyHttpOpenCacheFile(cachePath, user, password));
  if (!file) return nullptr;
  if ((flags & kQyHttpReturnCachePath) != 0 && outPath != nullptr) *outPath = cachePath;
  if ((flags & kQyHttpLockFile) != 0 && !LockFile(url, user, password, filePath, refPath)) return nullptr;
  return file.release();
}

QyFile* QyHttpClient::RequestFile(const std::u16string& url, const std::u16string& user,
                                  const std::u16string& password, std::uint32_t flags,
                                  const std::u16string& requestedPath, const std::u16string& refPath,
                                  const std::u16string& comment, QyProgress* progress, std::u16string* outPath,
                                  int* status) {
  if (status != nullptr) *status = 0;
  if (!initialised_ || url.empty()) return nullptr;
  std::u16string filePath = requestedPath;
  if (filePath.empty()) {
    std::unique_ptr<QyFile> answer(Fetch(url, user, password, kDefaultFileQuery, u"", u"", u"", 1, nullptr, nullptr));
    if (!answer) return nullptr;
    const std::string bytes = QyReadWholeFile(*answer);
    QyAnsiToCString(filePath, bytes.c_str());
  }
  if (outPath != nullptr) *outPath = filePath;
  const std::u16string key = QyMakeAbsolutePath(filePath, refPath);

  std::uint64_t serverTime = 0;
  bool serverTimeKnown = false;
  std::u16string cachePath;
  plat::FindData found;
  if ((flags & kQyHttpTickStamp) == 0 && FindCacheEntry(url, key, &cachePath, &found)) {
    const std::uint64_t now = QyHttpNow();
    const std::uint64_t written = plat::FileTimeTicks(found.ftLastWriteTime);
    const std::uint64_t span = static_cast<std::uint64_t>(cacheSpanSeconds_) * 10000000ULL;
    const bool ageRule = cacheMode_ == 1 || (flags & kQyHttpAgeTest) != 0;
    // A copy written "in the future" has a negative age: young.
    if (ageRule && (now < written || now - written < span)) {
      if (QyFile* file = OpenFromCache(cachePath, url, user, password, flags, filePath, refPath, outPath)) {
        TouchCacheEntry(url, key, now);  // a use counts as an access for the trimming
        if (status != nullptr) *status = kQyHttpFromCache;
        return file;
      }
    } else {
      std::unique_ptr<QyFile> info(Fetch(url, user, password, kFileInfoQuery, filePath, refPath, comment, 1, nullptr, nullptr));
      if (info) {
        const std::string bytes = QyReadWholeFile(*info);
        const std::uint32_t word = bytes.size() >= 4 ? Word(bytes, 0) : 0;
        if (bytes.size() >= kFileInfoBytes && (word == kFileInfoWord || word == kFileInfoWordEx)) {
          serverTime = Word(bytes, 4) | (static_cast<std::uint64_t>(Word(bytes, 8)) << 32);
          serverTimeKnown = true;
          if (serverTime <= plat::FileTimeTicks(found.ftCreationTime) + kSameTimeSlack) {
            TouchCacheEntry(url, key, serverTime);
            if (QyFile* file = OpenFromCache(cachePath, url, user, password, flags, filePath, refPath, outPath))
              return file;
          }
        }
        RemoveCacheEntry(url, key);
      }
    }
  }
  int fetchStatus = 0;
  std::unique_ptr<QyFile> file(Fetch(url, user, password, flags | kQyHttpOrvType | kQyHttpTickStamp, filePath,
                                     refPath, comment, 1, progress, &fetchStatus));
  if (status != nullptr) *status = fetchStatus;
  if (!file) return nullptr;
  if ((flags & kQyHttpNoCacheStore) == 0)
    StoreCacheEntry(url, key, file.get(), serverTimeKnown ? &serverTime : nullptr, user, password,
                    (flags & kQyHttpReturnCachePath) != 0 ? outPath : nullptr);
  file->SeekToBegin();
  return file.release();
}
