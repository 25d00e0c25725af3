// The fetch of a server project's file off the calling thread: the fetch
// runs on a worker of its own with a relay progress object, while the
// calling (window) thread keeps the windows answering, draws the relay's
// progress into its own progress object and passes that object's cancel on
// to the worker. How the fetch ended is kept on the project: the cause of a
// failure, and whether the file came from the cache unasked.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/qy_file.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_thread_wait.h"
#include "foundation/qy_trace.h"
#include "net/net_connect_params.h"
#include "net/net_fetch_cause.h"
#include "project/orv_mgr.h"

namespace {

constexpr auto kWaitStep = std::chrono::milliseconds(50);

// The worker's progress object: it keeps what the fetch reports for the
// waiting thread and answers the cancel that thread passes on. Nothing here
// touches a window.
class FetchRelay : public QyProgress {
 public:
  int SetProgress(int64_t done, int64_t total) override {
    return total > 0 ? OnProgress(static_cast<double>(done) / static_cast<double>(total)) : Cancelled();
  }
  int OnProgress(double fraction) override {
    std::lock_guard<std::mutex> hold(lock_);
    fraction_ = fraction;
    ++serial_;
    return cancel_ ? 1 : 0;
  }
  int SetPos(double position) override { return OnProgress(position / (maximum_ > 0 ? maximum_ : 1.0)); }
  void SetDetailText(const char16_t* text) override {
    std::lock_guard<std::mutex> hold(lock_);
    detail_ = text != nullptr ? text : u"";
    ++serial_;
  }
  void SetLabel1(const char16_t* text) override {
    std::lock_guard<std::mutex> hold(lock_);
    label_ = text != nullptr ? text : u"";
  }
  void SetText(const char16_t*) override {}
  void End() override {}
  int QueryCancel() override { return Cancelled(); }
  int IsCancelled() override { return Cancelled(); }
  int CheckCancel() override { return Cancelled(); }
  void PumpMessages() override {}

  void Cancel() {
    std::lock_guard<std::mutex> hold(lock_);
    cancel_ = true;
  }
  int Cancelled() {
    std::lock_guard<std::mutex> hold(lock_);
    return cancel_ ? 1 : 0;
  }
  // What changed since the serial given: the fraction (negative: none
  // known) and the detail text.
  bool Changed(unsigned* serial, double* fraction, std::u16string* detail) {
    std::lock_guard<std::mutex> hold(lock_);
    if (serial_ == *serial) return false;
    *serial = serial_;
    *fraction = fraction_;
    *detail = detail_;
    return true;
  }
  std::u16string Label() {
    std::lock_guard<std::mutex> hold(lock_);
    return label_;
  }

 private:
  std::mutex lock_;
  bool cancel_ = false;
  unsigned serial_ = 0;
  double fraction_ = -1;
  std::u16string detail_, label_;
};

}  // namespace

QyFile* OrvMgr::OpenNetworkFile(const std::u16string* path, uint32_t fetchFlags, QyProgress* progress) {
  if (!IsNetworkProject()) return nullptr;
  m_netFailure.clear();
  m_netFromCache = 0;
  NetConnectParams& params = *m_netConnect;
  const std::u16string target = path != nullptr ? *path : params.HttpOrgPath;
  FetchRelay relay;
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  std::unique_ptr<QyFile> fetched;
  std::thread worker([&] {
    std::unique_ptr<QyFile> file(params.GetData(path, fetchFlags, &relay));
    std::lock_guard<std::mutex> hold(lock);
    fetched = std::move(file);
    done = true;
    ended.notify_all();
  });
  if (progress != nullptr) progress->SetText((u"サーバーから " + target + u" を取得しています（Escキーで中止）").c_str());
  unsigned serial = 0;
  bool cancelled = false;
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(lock);
      if (ended.wait_for(hold, kWaitStep, [&] { return done; })) break;
    }
    QyPumpMessagesDefault();
    double fraction = -1;
    std::u16string detail;
    if (progress != nullptr && relay.Changed(&serial, &fraction, &detail)) {
      if (fraction >= 0 && progress->OnProgress(fraction) != 0) cancelled = true;
      if (!detail.empty())
        progress->SetText((u"サーバーから " + target + u" を取得しています  " + detail + u"（Escキーで中止）").c_str());
    }
    if (progress != nullptr && !cancelled && progress->IsCancelled() != 0) cancelled = true;
    if (cancelled && !relay.Cancelled()) {
      QyTrace(u"project: the fetch of %s was cancelled", target.c_str());
      relay.Cancel();
    }
  }
  worker.join();
  if (fetched) {
    m_netFromCache = params.lastFromCache ? 1 : 0;
    if (m_netFromCache) QyTrace(u"project: %s came from the cache, the server was not asked", target.c_str());
    return fetched.release();
  }
  m_netFailure = NetFetchFailureCause(params, relay.Label(), cancelled || relay.Cancelled());
  QyTrace(u"project: %s could not be fetched from the server: %s (status %d)", target.c_str(), m_netFailure.c_str(),
          params.lastStatus);
  return nullptr;
}
