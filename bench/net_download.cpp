// A large download from a loopback server: 1 GB (VELUNOR_BENCH_DOWNLOAD_MB)
// through the form client's transfer (QyHttpPost into a file) and the URL
// downloader (QyHttpImpl::Download), beside `curl -s -o` of the same URL,
// all writing a file in the same scratch folder. Each client's peak resident
// memory over its download is noted (for curl, its whole process, from
// /usr/bin/time). Goal: within 1.1 of curl, memory flat (peak under 100 MB).
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_scratch.h"
#include "../tests/support/loopback_listener.h"
#include "../tests/support/peak_memory.h"
#include "../tests/support/test_scratch.h"
#include "foundation/qy_file.h"
#include "net/qy_http_impl.h"
#include "net/qy_http_transfer.h"
#include "platform/plat_utf8.h"

namespace {

// Serves a fixed number of bytes from a thread of this process and times three clients that save
// them to disk. Each benchmark hands Timed a callable that takes the address and the target path
// and reports success; Timed adds the clock, the size check, the memory reading and the removal of
// the file. The results meet in two maps keyed "form", "impl" and "curl", which main reads once
// the benchmarks have run.
const long kMegabytes = BenchSize("VELUNOR_BENCH_DOWNLOAD_MB", 1024);
// The cast comes before the shift so that the product is formed in 64 bits: 1024 becomes
// 1,073,741,824.
const std::uint64_t kBytes = static_cast<std::uint64_t>(kMegabytes) << 20;

std::map<std::string, double>& Times() {
  static std::map<std::string, double> times;
  return times;
}

// Megabytes at the peak over each client's download.
std::map<std::string, double>& PeakMegabytes() {
  static std::map<std::string, double> peaks;
  return peaks;
}

// Answers every request with kBytes of a repeating pattern.
class StreamServer {
 public:
  // The listener is opened before the thread starts, so port_ is set and Url() can be used as soon
  // as the constructor returns.
  StreamServer() {
    listener_ = OpenLoopbackListener(&port_);
    thread_ = std::thread([this] { Loop(); });
  }
  // The order matters: the flag is set, the shutdown wakes a thread waiting in accept, and the
  // descriptor is closed only after the join, when the loop can no longer use it.
  ~StreamServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/big.bin"; }

 private:
  // Connections are served one at a time, each to its end before the next accept; a failing accept
  // ends the thread, which is how the destructor stops it.
  void Loop() {
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31);
    while (!stopping_) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      std::string head;
      char buffer[4096];
      while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        head.append(buffer, static_cast<std::size_t>(got));
      }
      const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBytes) +
                                "\r\nConnection: close\r\n\r\n";
      ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
      for (std::uint64_t sent = 0; sent < kBytes;) {
        // The last piece is cut to what remains, so the body matches the announced Content-Length
        // exactly.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), kBytes - sent));
        // send may take fewer than n bytes, so sent advances by its answer. MSG_NOSIGNAL makes a
        // client that hung up an error here instead of a SIGPIPE that would end the benchmark.
        const ssize_t put = ::send(fd, block.data(), n, MSG_NOSIGNAL);
        if (put <= 0) break;
        sent += static_cast<std::uint64_t>(put);
      }
      ::close(fd);
    }
  }
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// Members are destroyed in reverse order, so the server's thread is joined before the scratch
// folder goes.
struct World {
  TestScratch scratch;
  StreamServer server;
};
World& TheWorld() {
  static World world;
  return world;
}

// Runs one client under the given key, which names both its target file and its entries in the
// maps. Only the call of run lies between the two clock readings; the size check and the removal
// are left out of the reported time.
template <typename Run>
void Timed(benchmark::State& state, const char* key, Run run) {
  World& w = TheWorld();
  const std::string target = w.scratch.Path(std::string(key) + ".bin");
  for (auto _ : state) {
    const PeakMemory peak;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = run(w.server.Url(), target);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // An entry already present is kept: the curl callable has stored its own figure by now, and
    // this process's reading must not replace it.
    if (peak.Valid() && !PeakMegabytes().count(key)) PeakMegabytes()[key] = peak.Above() / 1048576.0;
    std::error_code error;
    // With an error code, file_size answers the largest value for a missing file instead of
    // throwing, so that case fails the comparison too.
    if (!ok || std::filesystem::file_size(target, error) != kBytes) state.SkipWithError("download incomplete");
    state.SetIterationTime(s);
    Times()[key] = s;
    std::filesystem::remove(target, error);
  }
  state.counters["MB/s"] = static_cast<double>(kMegabytes) / Times()[key];
  if (PeakMegabytes().count(key)) state.counters["peak_MB"] = PeakMegabytes()[key];
}

// The file is closed inside the callable, so its time counts and the size check sees the finished
// file.
void BM_FormTransfer(benchmark::State& state) {
  Timed(state, "form", [](const std::string& url, const std::string& target) {
    std::unique_ptr<QyFile> file(QyCreateOutputFile(plat::FromUtf8(target)));
    int status = 0;
    const int done = QyHttpPost(plat::FromUtf8(url), u"", u"", file.get(), &status, nullptr);
    file->Close();
    return done == 1 && status == 200;
  });
}

void BM_UrlDownloader(benchmark::State& state) {
  Timed(state, "impl", [](const std::string& url, const std::string& target) {
    QyHttpImpl impl;
    std::int64_t bytes = 0;
    return impl.Download(plat::FromUtf8(url), nullptr, plat::FromUtf8(target), 0, &bytes) == 200;
  });
}

void BM_Curl(benchmark::State& state) {
  Timed(state, "curl", [](const std::string& url, const std::string& target) {
    const std::string report = target + ".rss";
    // curl's memory lies outside this process, so time writes its peak in kilobytes to a report
    // file beside the target, read and deleted below.
    const bool ok = std::system(("/usr/bin/time -f %M -o '" + report + "' curl -s -o '" + target + "' '" + url +
                                 "'").c_str()) == 0;
    if (FILE* f = std::fopen(report.c_str(), "r")) {
      long kb = 0;
      if (std::fscanf(f, "%ld", &kb) == 1) PeakMegabytes()["curl"] = kb / 1024.0;
      std::fclose(f);
      std::remove(report.c_str());
    }
    return ok;
  });
}

}  // namespace

BENCHMARK(BM_FormTransfer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UrlDownloader)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Curl)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  auto& t = Times();
  // If a benchmark filter leaves curl out, the lookup creates a zero and the ratios are skipped
  // rather than divided by it.
  if (t["curl"] > 0)
    std::printf("%ld MB: form transfer %.3f s, URL downloader %.3f s, curl -o %.3f s: ratios %.2f and %.2f "
                "(goal at most 1.1)\n",
                kMegabytes, t["form"], t["impl"], t["curl"], t["form"] / t["curl"], t["impl"] / t["curl"]);
  auto& m = PeakMegabytes();
  std::printf("peak memory: form transfer %.1f MB, URL downloader %.1f MB (added over the download), curl %.1f MB "
              "(whole process) (goal under 100 MB)\n",
              m["form"], m["impl"], m["curl"]);
  return 0;
}
