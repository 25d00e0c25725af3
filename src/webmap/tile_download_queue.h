// TileDownloadQueue: downloads handed to the process's worker pool, for the
// web-tile background and the WMTS layers. Records are offered to an idle
// worker or wait in order; finished ones are taken on the user-interface
// thread, which starts the next waiting record; URLs that answered 404 are
// remembered; the abort at the end of a pass withdraws what has not started,
// waits at most 5 s for what runs, cancelling it over the last 2 s, and
// leaves a record whose worker is still busy for that worker to free.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/qy_thread_pool.h"
#include "webmap/tile_download.h"

class QyFile;

class TileDownloadQueue {
 public:
  TileDownloadQueue() = default;
  ~TileDownloadQueue();
  TileDownloadQueue(const TileDownloadQueue&) = delete;
  TileDownloadQueue& operator=(const TileDownloadQueue&) = delete;

  // Binds the pool (at least that many workers) and empties the lists.
  void ResetDownloads(int workers);
  void QueueTileDownload(const std::u16string& url, QyFile* target, int tileX, int tileY, int tag, int kind,
                         const std::u16string* headers);
  // Copies the record (its file goes with it) with the queue's retry count.
  void QueueDownloadRecord(const TileDownload& record);
  int PendingDownloadCount() const;
  // 1 and the record (its file now the caller's) of a finished download;
  // busy counts the downloads seen handed over or running.
  int TakeFinishedDownload(TileDownload* record, int* busy);
  int IsMissingTile(const std::u16string& url) const { return missingTileUrls.count(url) != 0 ? 1 : 0; }
  void SetDownloadRetries(int count) { downloadRetries = count; }
  void AbortDownloads();
  // Bounds of AbortDownloads: passes and the wait between them (5 s in
  // all), and the last passes, in which a download still running is told to
  // stop before its worker is left to free it.
  static constexpr int kAbortPasses = 100;
  static constexpr int kAbortPassMs = 50;
  static constexpr int kCancelPasses = 40;
  // The passes of the first, patient wait (kAbortPasses unless changed).
  int abortPasses = kAbortPasses;

  // Records owned by the queue, by task handle.
  std::map<QyTaskHandle, std::unique_ptr<TileDownload>> runningDownloads;
  std::vector<QyTaskHandle> startedDownloads;
  std::deque<std::unique_ptr<TileDownload>> waitingDownloads;
  QyThreadPool* downloadPool = nullptr;
  int32_t downloadRetries = 0;
  std::set<std::u16string> missingTileUrls;

 private:
  QyTaskHandle StartOnPool(TileDownload* record);
};
