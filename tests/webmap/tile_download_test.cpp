// The tile download queue and its worker against a loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "../support/test_scratch.h"
#include "foundation/qy_file.h"
#include "foundation/qy_thread_pool.h"
#include "net/qy_http_impl.h"
#include "platform/plat_utf8.h"
#include "tile_test_server.h"
#include "webmap/orv_cjbk.h"

namespace {

std::mutex g_sleepsMutex;
std::vector<int> g_sleeps;

void RecordSleep(int ms, const std::atomic<int>*) {
  std::lock_guard<std::mutex> lock(g_sleepsMutex);
  g_sleeps.push_back(ms);
}
int FixedJitter() { return 7; }

class Downloads : public ::testing::Test {
 protected:
  void SetUp() override {
    previousSleep = SetTileRetrySleep(&RecordSleep);
    previousJitter = SetTileRetryJitter(&FixedJitter);
    g_sleeps.clear();
  }
  void TearDown() override {
    SetTileRetrySleep(previousSleep);
    SetTileRetryJitter(previousJitter);
  }
  std::u16string Url(const std::string& path) { return server.Base() + plat::FromUtf8(path); }
  QyFile* NewFile(const std::string& name) { return QyCreateFile(plat::FromUtf8(scratch.Path(name))); }
  // Takes downloads until none is pending; the records taken.
  std::vector<TileDownload> Drain(OrvCJBK& b) {
    std::vector<TileDownload> taken;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (b.PendingDownloadCount() > 0 && std::chrono::steady_clock::now() < until) {
      TileDownload r;
      int busy = 0;
      const auto seen = b.downloadPool->DoneGeneration();
      if (b.TakeFinishedDownload(&r, &busy)) {
        taken.push_back(r);
        delete r.targetFile;
      } else if (busy > 0) {
        b.downloadPool->WaitForDone(seen, 100);
      } else {
        break;
      }
    }
    return taken;
  }
  TileRetrySleep previousSleep = nullptr;
  TileRetryJitter previousJitter = nullptr;
  TestScratch scratch;
  TileTestServer server;
};

}  // namespace

TEST_F(Downloads, RetriesWithJitteredWaitsAfter503) {
  server.Put("/t.png", "PNGDATA");
  server.Script("/t.png", {503, 503});
  TileDownload r;
  r.url = Url("t.png");
  std::unique_ptr<QyFile> file(NewFile("t.png"));
  r.targetFile = file.get();
  r.retries = 2;
  EXPECT_EQ(200, TileDownloadWorker(r));
  EXPECT_EQ(3, server.Hits("/t.png"));
  EXPECT_EQ((std::vector<int>{7 + 3000, 7 + 0, 7 + 3000, 7 + 100}), g_sleeps);
  EXPECT_EQ(7, r.byteCount);
}

// The growing wait starts at 0 for the background tile queue and at 100 ms
// for the web-map clients' downloads; a 503 adds 3000 ms before it. The
// clients' downloads end once the file holds any bytes, so a body that broke
// off keeps its failure; the queue's start the file again and retry.
TEST_F(Downloads, TheGrowingRetryWaitStartsAtTheRecordsFirstStep) {
  constexpr int kCut = TileTestServer::kCutBody;
  constexpr int kTransportError = -1;  // any negative code
  struct Row {
    int firstStep;
    int stopOnAnyContent;
    std::vector<int> answers;
    int retries;
    std::vector<int> sleeps;
    int hits;
    int status;
    std::string file;
  };
  const Row rows[] = {
      {0, 0, {503, 503}, 2, {7 + 3000, 7 + 0, 7 + 3000, 7 + 100}, 3, 200, "PNGDATA"},
      {1, 1, {503, 503}, 2, {7 + 3000, 7 + 100, 7 + 3000, 7 + 200}, 3, 200, "PNGDATA"},
      {1, 1, {503}, 1, {7 + 3000, 7 + 100}, 2, 200, "PNGDATA"},
      {1, 1, {503, 503, 503}, 2, {7 + 3000, 7 + 100, 7 + 3000, 7 + 200}, 3, 503, ""},
      {1, 1, {}, 0, {}, 1, 200, "PNGDATA"},
      {1, 1, {kCut}, 2, {}, 1, kTransportError, "PNG"},
      {1, 1, {503, kCut}, 2, {7 + 3000, 7 + 100}, 2, kTransportError, "PNG"},
      {0, 0, {kCut}, 2, {7 + 0}, 2, 200, "PNGDATA"},
  };
  int serial = 0;
  for (const Row& row : rows) {
    const std::string name = "s" + std::to_string(serial++) + ".png";
    server.Put("/" + name, "PNGDATA");
    if (!row.answers.empty()) server.Script("/" + name, row.answers);
    g_sleeps.clear();
    TileDownload r;
    r.url = Url(name);
    std::unique_ptr<QyFile> file(NewFile(name));
    r.targetFile = file.get();
    r.retries = row.retries;
    r.firstRetryStep = row.firstStep;
    r.stopOnAnyContent = row.stopOnAnyContent;
    const int status = TileDownloadWorker(r);
    if (row.status == kTransportError) EXPECT_LT(status, 0) << name;
    else EXPECT_EQ(row.status, status) << name;
    EXPECT_EQ(row.hits, server.Hits("/" + name)) << name;
    EXPECT_EQ(row.sleeps, g_sleeps) << name;
    EXPECT_EQ(static_cast<int>(row.file.size()), r.byteCount) << name;
    file.reset();
    EXPECT_EQ(row.file, TestScratch::ReadFile(scratch.Path(name))) << name;
  }
}

TEST_F(Downloads, A404IsNotRetriedAndA200IntoAPathNotRepeated) {
  TileDownload r;
  r.url = Url("none.png");
  r.targetPath = plat::FromUtf8(scratch.Path("none.png"));
  r.retries = 5;
  EXPECT_EQ(404, TileDownloadWorker(r));
  EXPECT_EQ(1, server.Hits("/none.png"));
  server.Put("/ok.png", "x");
  r.url = Url("ok.png");
  EXPECT_EQ(200, TileDownloadWorker(r));
  EXPECT_EQ(1, server.Hits("/ok.png"));
  EXPECT_TRUE(g_sleeps.empty());
  // Other failures are retried up to the count; the last status stays.
  server.Script("/bad.png", {500, 500, 500, 500});
  r.url = Url("bad.png");
  r.retries = 2;
  EXPECT_EQ(500, TileDownloadWorker(r));
  EXPECT_EQ(3, server.Hits("/bad.png"));
  // Not http: nothing is sent.
  r.url = u"ftp://127.0.0.1/x";
  EXPECT_EQ(0, TileDownloadWorker(r));
}

TEST_F(Downloads, QueueStartsWaitingDownloadsAsFinishedOnesAreTaken) {
  OrvCJBK b;
  QyThreadPool::Instance(2);
  b.ResetDownloads(2);
  const int workers = b.downloadPool->WorkerCount();
  const int count = workers + 6;
  for (int i = 0; i < count; ++i) {
    const std::string path = "/q" + std::to_string(i) + ".png";
    server.Put(path, "tile" + std::to_string(i));
    b.QueueTileDownload(Url(path.substr(1)), NewFile("q" + std::to_string(i)), i, 2 * i, 0, kTileKindPng, nullptr);
  }
  EXPECT_EQ(count, b.PendingDownloadCount());
  EXPECT_EQ(6u, b.waitingDownloads.size());
  const auto taken = Drain(b);
  ASSERT_EQ(static_cast<size_t>(count), taken.size());
  for (const auto& r : taken) {
    EXPECT_EQ(200, r.status);
    EXPECT_EQ(2 * r.tileX, r.tileY);
    EXPECT_EQ(static_cast<int>(("tile" + std::to_string(r.tileX)).size()), r.byteCount);
  }
  EXPECT_EQ(0, b.PendingDownloadCount());
  TileDownload none;
  int busy = 7;
  EXPECT_EQ(0, b.TakeFinishedDownload(&none, &busy));
  EXPECT_EQ(0, busy);
}

TEST_F(Downloads, ParallelDownloadsKeepTheirConnections) {
  OrvCJBK b;
  QyThreadPool::Instance(8);
  b.ResetDownloads(8);
  const int workers = b.downloadPool->WorkerCount();
  // A little latency so that the workers' transfers overlap.
  server.SetLatencyMs(5);
  const int before = server.Connections();
  const int count = 12 * workers;
  for (int i = 0; i < count; ++i) {
    const std::string path = "/c" + std::to_string(i) + ".png";
    server.Put(path, "tile");
    b.QueueTileDownload(Url(path.substr(1)), NewFile("c" + std::to_string(i)), i, 0, 0, kTileKindPng, nullptr);
  }
  const auto taken = Drain(b);
  ASSERT_EQ(static_cast<size_t>(count), taken.size());
  for (const auto& r : taken) EXPECT_EQ(200, r.status);
  // At most one connection a worker, whatever the number of tiles.
  EXPECT_LE(server.Connections() - before, workers);
}

TEST_F(Downloads, MissingTilesAreRememberedExactlyAndKeptOverAReset) {
  OrvCJBK b;
  b.ResetDownloads(2);
  b.QueueTileDownload(Url("gone.png"), NewFile("gone"), 1, 1, 0, kTileKindPng, nullptr);
  const auto taken = Drain(b);
  ASSERT_EQ(1u, taken.size());
  EXPECT_EQ(404, taken[0].status);
  EXPECT_EQ(1, b.IsMissingTile(Url("gone.png")));
  EXPECT_EQ(0, b.IsMissingTile(Url("GONE.png")));
  b.ResetDownloads(2);
  EXPECT_EQ(1, b.IsMissingTile(Url("gone.png")));
}

TEST_F(Downloads, CompletionCallbackRunsAfterA200AndItsAnswerIsTheStatus) {
  OrvCJBK b;
  b.ResetDownloads(2);
  server.Put("/v.pbf", "vector");
  TileDownload r;
  r.url = Url("v.pbf");
  r.targetPath = plat::FromUtf8(scratch.Path("v.pbf"));
  r.kind = kTileKindVector;
  r.onFinished = [](TileDownload& d) { return d.targetPath.empty() ? 1 : 2000; };
  b.QueueDownloadRecord(r);
  // A file of its own: the two run at once, and a target that the other
  // download holds open cannot be made.
  r.url = Url("missing.pbf");
  r.targetPath = plat::FromUtf8(scratch.Path("missing.pbf"));
  b.QueueDownloadRecord(r);
  const auto taken = Drain(b);
  ASSERT_EQ(2u, taken.size());
  for (const auto& d : taken) EXPECT_EQ(d.url == Url("v.pbf") ? 2000 : 404, d.status);
}

TEST_F(Downloads, AbortIsBoundedCancelsStuckTransfersAndFreesTheirWorkers) {
  SetTileRetrySleep(previousSleep);  // real (cancellable) waits here
  OrvCJBK b;
  b.ResetDownloads(2);
  server.Hang("/stuck.png");
  const int workers = b.downloadPool->WorkerCount();
  for (int i = 0; i < workers + 3; ++i)
    b.QueueTileDownload(Url("stuck.png"), NewFile("s" + std::to_string(i)), i, 0, 0, kTileKindPng, nullptr);
  EXPECT_EQ(3u, b.waitingDownloads.size());
  const auto start = std::chrono::steady_clock::now();
  b.AbortDownloads();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 10.0);  // the bound: 5 s of passes, the last 2 s cancelling
  EXPECT_EQ(0, b.PendingDownloadCount());
  EXPECT_TRUE(b.runningDownloads.empty());
  EXPECT_TRUE(b.waitingDownloads.empty());
  // Every worker is idle again: the pool takes as many tasks as it has workers.
  std::atomic<int> ran{0};
  std::vector<QyTaskHandle> handles;
  for (int i = 0; i < workers; ++i) {
    const QyTaskHandle h = b.downloadPool->Run([](void* d) { ++*static_cast<std::atomic<int>*>(d); }, &ran);
    ASSERT_NE(0u, h) << i << " after " << seconds << " s";
    handles.push_back(h);
  }
  for (QyTaskHandle h : handles)
    while (b.downloadPool->ReleaseIfDone(h) != 1) b.downloadPool->WaitForDone(b.downloadPool->DoneGeneration(), 50);
  EXPECT_EQ(workers, ran.load());
}

// A worker that cannot be stopped (its completion callback holds it) does not
// stretch the abort past its passes: the record is left to the worker, which
// frees it and becomes idle when it ends. A download not yet started is
// withdrawn, never run.
std::atomic<int> g_callbackEntered{0};
std::atomic<int> g_callbackGate{0};

TEST_F(Downloads, AbortStaysWithinItsPassesWhenAWorkerCannotBeStopped) {
  OrvCJBK b;
  b.ResetDownloads(1);
  server.Put("/held.pbf", "vector");
  g_callbackEntered = 0;
  g_callbackGate = 0;
  TileDownload r;
  r.url = Url("held.pbf");
  r.targetFile = NewFile("held.pbf");
  r.onFinished = [](TileDownload&) {
    g_callbackEntered = 1;
    while (g_callbackGate.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 2000;
  };
  b.QueueDownloadRecord(r);
  ASSERT_EQ(1u, b.startedDownloads.size());
  const QyTaskHandle held = b.startedDownloads[0];
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (g_callbackEntered.load() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(1, g_callbackEntered.load());
  b.abortPasses = 4;  // 150 ms of waiting
  const auto start = std::chrono::steady_clock::now();
  b.AbortDownloads();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // No wait after the passes (a further cancel wait would add 2 s here).
  EXPECT_LT(seconds, 1.5);
  EXPECT_TRUE(b.startedDownloads.empty());
  EXPECT_TRUE(b.runningDownloads.empty());
  EXPECT_EQ(kQyTaskRunning, b.downloadPool->GetState(held));
  g_callbackGate = 1;
  const auto idle = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (b.downloadPool->GetState(held) != kQyTaskIdle && std::chrono::steady_clock::now() < idle)
    b.downloadPool->WaitForDone(b.downloadPool->DoneGeneration(), 50);
  EXPECT_EQ(kQyTaskIdle, b.downloadPool->GetState(held));
}

TEST_F(Downloads, HttpImplWritesOnlyTheBodyOfA200) {
  server.Put("/body", "0123456789");
  QyHttpImpl http;
  std::unique_ptr<QyFile> file(NewFile("body"));
  std::int64_t bytes = -1;
  EXPECT_EQ(200, http.DownloadToFile(Url("body"), file.get(), 0, &bytes));
  EXPECT_EQ(10, bytes);
  EXPECT_EQ(10u, file->GetLength());
  std::unique_ptr<QyFile> other(NewFile("404"));
  EXPECT_EQ(404, http.DownloadToFile(Url("nothing"), other.get(), 0, &bytes));
  EXPECT_EQ(0, bytes);
  EXPECT_EQ(0u, other->GetLength());
  EXPECT_EQ(0, http.DownloadToFile(u"ftp://127.0.0.1/body", other.get(), 0, &bytes));
  EXPECT_EQ(kHttpCannotCreateTarget,
            http.Download(Url("body"), nullptr, plat::FromUtf8(scratch.Path("no/such/folder/f")), 0, nullptr));
  // A refused connection is a transport failure: a negative code.
  TileTestServer closed;
  const std::u16string dead = closed.Base() + u"x";
  closed.Stop();
  EXPECT_LT(http.DownloadToFile(dead, other.get(), 0, nullptr), 0);
  // Connections are kept alive between downloads.
  const int before = server.Connections();
  for (int i = 0; i < 5; ++i) http.DownloadToFile(Url("body"), file.get(), 0, nullptr);
  EXPECT_LE(server.Connections() - before, 1);
}

TEST_F(Downloads, ACancelledTransferEndsPromptly) {
  server.Hang("/stuck");
  std::atomic<int> cancel{0};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel = 1;
  });
  std::unique_ptr<QyFile> file(NewFile("stuck"));
  const auto start = std::chrono::steady_clock::now();
  const int status = HttpDownloadToFile(Url("stuck"), file.get(), nullptr, nullptr, &cancel);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  stopper.join();
  EXPECT_LT(status, 0);
  EXPECT_LT(seconds, 3.0);
}
