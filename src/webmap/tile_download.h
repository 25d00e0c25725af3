// TileDownload: one HTTP download of the web-tile background's queue, the
// worker that runs it on the pool, and the two synchronous GET helpers.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/plat_transfer_limit.h"

class QyFile;
class CFile;
struct TileDownload;

inline constexpr int kTileOrphaned = 1;
inline constexpr int kTileWorkerDone = 2;

using TileDownloadCallback = int (*)(TileDownload& record);

// Content kinds of a download (the caller's tag).
inline constexpr int kTileKindJpeg = 0;
inline constexpr int kTileKindPng = 1;
inline constexpr int kTileKindVector = 2;

struct TileDownload {
  std::u16string url;
  std::u16string headers;
  std::u16string targetPath;
  QyFile* targetFile = nullptr;  // not owned by the record
  int32_t tileX = 0;
  int32_t tileY = 0;
  int32_t tag = 0;
  int32_t zoom = 0;
  int32_t kind = 0;
  int32_t retries = 2;
  // The number of the first retry in the growing part of the wait: the
  // background tile queue waits jitter + 100 x (retry - 1) ms (0 here), the
  // web-map clients' downloads jitter + 100 x retry ms (1).
  int32_t firstRetryStep = 0;
  // Non-zero (the web-map clients' downloads): the retries end once the
  // target file holds any bytes, whatever the status of that attempt; a body
  // that broke off keeps its status and is not fetched again. Otherwise
  // only a 200 with content ends them, and a retry starts the file afresh.
  int32_t stopOnAnyContent = 0;
  int32_t status = 0;
  int32_t byteCount = 0;
  TileDownloadCallback onFinished = nullptr;
  void* result = nullptr;
  std::u16string savePath;
  std::u16string renderName;
  std::u16string schemaPath;
  int32_t options = 0;
  // Set by the queue when it stops waiting for the download: the transfer
  // ends at its next progress check and the worker gives up its retries.
  std::atomic<int> cancel{0};
  // The hand-over of a download the queue stops tracking: the queue marks it
  // kTileOrphaned, the worker marks kTileWorkerDone when it is finished with
  // the record; whichever comes second frees the record and its file.
  std::atomic<int> orphaned{0};

  TileDownload() = default;
  TileDownload(const TileDownload& other) { *this = other; }
  TileDownload& operator=(const TileDownload& other);
};

// Waits of the worker between attempts, in ms; the jitter spreads the
// retries of many workers.
inline constexpr int kTileRetryJitterMask = 0xFFF;
inline constexpr int kTileRetryAfter503Ms = 3000;
inline constexpr int kTileRetryStepMs = 100;

// The path of the record's target file, which is closed and freed (the
// record's file becomes null); empty without a file.
std::u16string TakeDownloadFile(TileDownload& record);

// The pool task: runs the GETs of the record with its retries, then its
// completion callback after a 200; answers the final status.
int TileDownloadWorker(TileDownload& record);
void TileDownloadTask(void* record);

// The waits the worker takes (tests replace it to see them without waiting);
// setting answers the previous one.
using TileRetrySleep = void (*)(int milliseconds, const std::atomic<int>* cancel);
TileRetrySleep SetTileRetrySleep(TileRetrySleep sleep);
// The jitter source, 0 to 4095 ms (tests pin it); setting answers the previous.
using TileRetryJitter = int (*)();
TileRetryJitter SetTileRetryJitter(TileRetryJitter jitter);

// Synchronous GETs. Certificate checks stay on unless "EnableInvalidCert" of
// section "CJBK" is set, and then only for these tile requests (a trace line
// says so). Each is bounded by the limits of its kind of answer (QyHttpLimit).
int HttpDownloadToFile(const std::u16string& url, CFile* file, int32_t* byteCount, const std::u16string* headers,
                       const std::atomic<int>* cancel = nullptr,
                       plat::TransferKind kind = plat::TransferKind::kTile);
int HttpDownloadToPath(const std::u16string& url, const std::u16string& path, const std::u16string* headers,
                       const std::atomic<int>* cancel = nullptr);
// Whether tile requests accept invalid certificates (traced once when so).
int TileRequestsAcceptInvalidCert();
