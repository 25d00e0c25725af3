#include "webmap/tile_download_queue.h"

#include <algorithm>

#include "foundation/qy_file.h"

namespace {
constexpr int kNotFound = 404;
}

TileDownloadQueue::~TileDownloadQueue() {
  if (!startedDownloads.empty() || !waitingDownloads.empty()) AbortDownloads();
}

QyTaskHandle TileDownloadQueue::StartOnPool(TileDownload* record) {
  if (downloadPool == nullptr) return 0;
  return downloadPool->Run(&TileDownloadTask, record);
}

void TileDownloadQueue::ResetDownloads(int workers) {
  downloadPool = QyThreadPool::Instance(workers);
  runningDownloads.clear();
  startedDownloads.clear();
  waitingDownloads.clear();
}

void TileDownloadQueue::QueueDownloadRecord(const TileDownload& record) {
  auto copy = std::make_unique<TileDownload>(record);
  copy->result = nullptr;
  copy->retries = downloadRetries;
  copy->status = 0;
  if (downloadPool == nullptr) ResetDownloads(2);
  const QyTaskHandle handle = StartOnPool(copy.get());
  if (handle != 0) {
    startedDownloads.push_back(handle);
    runningDownloads[handle] = std::move(copy);
  } else {
    waitingDownloads.push_back(std::move(copy));
  }
}

void TileDownloadQueue::QueueTileDownload(const std::u16string& url, QyFile* target, int tileX, int tileY, int tag, int kind,
                                const std::u16string* headers) {
  TileDownload record;
  record.url = url;
  if (headers != nullptr) record.headers = *headers;
  record.targetFile = target;
  record.tileX = tileX;
  record.tileY = tileY;
  record.tag = tag;
  record.kind = kind;
  QueueDownloadRecord(record);
}

int TileDownloadQueue::PendingDownloadCount() const {
  const auto started = std::count_if(startedDownloads.begin(), startedDownloads.end(),
                                     [](QyTaskHandle h) { return h != 0; });
  return static_cast<int>(waitingDownloads.size()) + static_cast<int>(started);
}

int TileDownloadQueue::TakeFinishedDownload(TileDownload* record, int* busy) {
  *busy = 0;
  if (downloadPool == nullptr) return 0;
  size_t takenAt = startedDownloads.size();
  for (size_t i = 0; i < startedDownloads.size(); ++i) {
    const QyTaskHandle handle = startedDownloads[i];
    if (handle == 0) continue;
    const int state = downloadPool->GetState(handle);
    if (state > 0) ++*busy;
    if (state != kQyTaskDone) continue;
    downloadPool->ReleaseIfDone(handle);
    if (runningDownloads.count(handle) != 0) {
      takenAt = i;
      break;
    }
  }
  if (takenAt == startedDownloads.size()) return 0;
  const QyTaskHandle handle = startedDownloads[takenAt];
  auto it = runningDownloads.find(handle);
  *record = *it->second;  // the file object now belongs to the caller
  runningDownloads.erase(it);
  startedDownloads.erase(startedDownloads.begin() + static_cast<std::ptrdiff_t>(takenAt));
  if (!waitingDownloads.empty()) {
    TileDownload* next = waitingDownloads.front().get();
    const QyTaskHandle started = StartOnPool(next);
    if (started != 0) {
      startedDownloads.push_back(started);
      runningDownloads[started] = std::move(waitingDownloads.front());
      waitingDownloads.pop_front();
    }
  }
  if (record->status == kNotFound) missingTileUrls.insert(record->url);
  return 1;
}

void TileDownloadQueue::AbortDownloads() {
  auto discard = [&](QyTaskHandle handle) {
    auto it = runningDownloads.find(handle);
    if (it == runningDownloads.end()) return;
    delete it->second->targetFile;
    runningDownloads.erase(it);
  };
  // Passes of 50 ms: a download not yet started is withdrawn, a finished one
  // discarded; one still running is waited for, and over the last passes
  // told to stop, so that the whole wait stays within the passes.
  const int cancelFrom = std::max(0, abortPasses - kCancelPasses);
  for (int pass = 0; pass < abortPasses && downloadPool != nullptr; ++pass) {
    bool running = false;
    for (QyTaskHandle& handle : startedDownloads) {
      if (handle == 0) continue;
      if (downloadPool->ReleaseTask(handle) == 0) {
        running = true;
        auto it = runningDownloads.find(handle);
        if (pass >= cancelFrom && it != runningDownloads.end())
          it->second->cancel.store(1, std::memory_order_release);
        continue;
      }
      discard(handle);
      handle = 0;
    }
    if (!running) break;
    if (pass + 1 < abortPasses) downloadPool->WaitForDone(downloadPool->DoneGeneration(), kAbortPassMs);
  }
  // A download still running after the last pass is no longer tracked: its
  // worker frees the record and its file and becomes idle when it ends, so
  // that no record or worker is lost.
  if (downloadPool != nullptr) {
    for (QyTaskHandle handle : startedDownloads) {
      if (handle == 0) continue;
      auto it = runningDownloads.find(handle);
      if (it == runningDownloads.end()) {
        downloadPool->ReleaseWhenDone(handle);
        continue;
      }
      TileDownload* record = it->second.release();
      runningDownloads.erase(it);
      record->cancel.store(1, std::memory_order_release);
      downloadPool->ReleaseWhenDone(handle);
      if (record->orphaned.exchange(kTileOrphaned, std::memory_order_acq_rel) == kTileWorkerDone) {
        // The worker ended in between: the record is ours to free.
        delete record->targetFile;
        delete record;
      }
    }
  }
  startedDownloads.clear();
  runningDownloads.clear();
  for (auto& record : waitingDownloads) delete record->targetFile;
  waitingDownloads.clear();
}
