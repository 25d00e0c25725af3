#include "webmap/tile_download.h"

#include <chrono>
#include <memory>
#include <thread>

#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_trace.h"
#include "net/qy_http_impl.h"

namespace {

constexpr int kNotFound = 404;
constexpr int kUnavailable = 503;
constexpr int kOk = 200;

// Sleeps in short steps so that a cancelled download stops waiting at once.
void SleepUnlessCancelled(int milliseconds, const std::atomic<int>* cancel) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < until) {
    if (cancel != nullptr && cancel->load(std::memory_order_acquire) != 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int TickJitter() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  return static_cast<int>(ms & kTileRetryJitterMask);
}

std::atomic<TileRetrySleep> g_sleep{&SleepUnlessCancelled};
std::atomic<TileRetryJitter> g_jitter{&TickJitter};

bool Cancelled(const TileDownload& r) { return r.cancel.load(std::memory_order_acquire) != 0; }

}  // namespace

TileDownload& TileDownload::operator=(const TileDownload& o) {
  if (this == &o) return *this;
  url = o.url;
  headers = o.headers;
  targetPath = o.targetPath;
  targetFile = o.targetFile;
  tileX = o.tileX;
  tileY = o.tileY;
  tag = o.tag;
  zoom = o.zoom;
  kind = o.kind;
  retries = o.retries;
  firstRetryStep = o.firstRetryStep;
  stopOnAnyContent = o.stopOnAnyContent;
  status = o.status;
  byteCount = o.byteCount;
  onFinished = o.onFinished;
  result = o.result;
  savePath = o.savePath;
  renderName = o.renderName;
  schemaPath = o.schemaPath;
  options = o.options;
  return *this;
}

TileRetrySleep SetTileRetrySleep(TileRetrySleep sleep) {
  return g_sleep.exchange(sleep != nullptr ? sleep : &SleepUnlessCancelled);
}

TileRetryJitter SetTileRetryJitter(TileRetryJitter jitter) {
  return g_jitter.exchange(jitter != nullptr ? jitter : &TickJitter);
}

int TileRequestsAcceptInvalidCert() {
  const int on = QyGetProfileInt(u"CJBK", u"EnableInvalidCert", 0) != 0 ? 1 : 0;
  static std::atomic<int> traced{0};
  if (on && traced.exchange(1) == 0)
    QyTrace(u"Tile requests accept invalid certificates (EnableInvalidCert of CJBK is on).");
  return on;
}

int HttpDownloadToFile(const std::u16string& url, CFile* file, int32_t* byteCount, const std::u16string* headers,
                       const std::atomic<int>* cancel, plat::TransferKind kind) {
  if (byteCount != nullptr) *byteCount = 0;
  QyHttpImpl http;
  http.kind = kind;
  http.acceptInvalidCert = TileRequestsAcceptInvalidCert();
  http.cancel = cancel;
  std::int64_t bytes = 0;
  const int status = http.DownloadToFile(url, headers, file, 0, &bytes);
  if (byteCount != nullptr) *byteCount = static_cast<int32_t>(bytes);
  return status;
}

int HttpDownloadToPath(const std::u16string& url, const std::u16string& path, const std::u16string* headers,
                       const std::atomic<int>* cancel) {
  QyHttpImpl http;
  http.kind = plat::TransferKind::kTile;
  http.acceptInvalidCert = TileRequestsAcceptInvalidCert();
  http.cancel = cancel;
  return http.Download(url, headers, path, 0, nullptr);
}

std::u16string TakeDownloadFile(TileDownload& record) {
  if (record.targetFile == nullptr) return {};
  std::u16string path = record.targetFile->GetFilePath();
  delete record.targetFile;
  record.targetFile = nullptr;
  return path;
}

int TileDownloadWorker(TileDownload& r) {
  const std::u16string* headers = r.headers.empty() ? nullptr : &r.headers;
  int status = 0;
  for (int k = 0;; ++k) {
    if (r.targetFile != nullptr) {
      // A retry starts the body again from the beginning of the file.
      if (k > 0) {
        try {
          r.targetFile->SetLength(0);
          r.targetFile->SeekToBegin();
        } catch (...) {
        }
      }
      status = HttpDownloadToFile(r.url, r.targetFile, nullptr, headers, &r.cancel);
    } else {
      status = HttpDownloadToPath(r.url, r.targetPath, headers, &r.cancel);
    }
    if (status == kNotFound) break;
    if (r.stopOnAnyContent != 0 && r.targetFile != nullptr && r.targetFile->GetLength() > 0) break;
    if (status == kOk && (r.targetFile == nullptr || r.targetFile->GetLength() > 0)) break;
    if (k >= r.retries || Cancelled(r)) break;
    const int jitter = g_jitter.load()();
    if (status == kUnavailable) g_sleep.load()(jitter + kTileRetryAfter503Ms, &r.cancel);
    g_sleep.load()(jitter + kTileRetryStepMs * (k + r.firstRetryStep), &r.cancel);
    if (Cancelled(r)) break;
  }
  if (r.targetFile != nullptr) r.byteCount = static_cast<int32_t>(r.targetFile->GetLength() & 0xFFFFFFFFu);
  if (status == kOk && r.onFinished != nullptr && !Cancelled(r)) status = r.onFinished(r);
  r.status = status;
  return status;
}

void TileDownloadTask(void* data) {
  auto* record = static_cast<TileDownload*>(data);
  TileDownloadWorker(*record);
  // A download the queue gave up on is freed by its worker, file and all;
  // otherwise the mark tells the queue that the worker is done with it.
  if (record->orphaned.exchange(kTileWorkerDone, std::memory_order_acq_rel) == kTileOrphaned) {
    delete record->targetFile;
    delete record;
  }
}
