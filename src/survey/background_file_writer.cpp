#include "survey/background_file_writer.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>


struct BackgroundFileWriter::Shared {
  struct Job {
    uint64_t ticket;
    std::vector<std::u16string> targets;
    OrvFileImage image;
  };
  mutable std::mutex mutex;
  std::condition_variable wake;       // a job arrived or the writer goes
  mutable std::condition_variable idle;  // the worker finished a job
  std::deque<Job> jobs;
  std::vector<Result> results;
  bool running = false;  // the worker writes a job
  bool stop = false;
  bool started = false;
  uint64_t nextTicket = 1;
};

void BackgroundFileWriter::Run(std::shared_ptr<Shared> shared) {
  std::unique_lock<std::mutex> lock(shared->mutex);
  for (;;) {
    shared->wake.wait(lock, [&] { return shared->stop || !shared->jobs.empty(); });
    if (shared->jobs.empty()) return;  // asked to stop with nothing waiting
    Shared::Job job = std::move(shared->jobs.front());
    shared->jobs.pop_front();
    shared->running = true;
    lock.unlock();
    Result result;
    result.ticket = job.ticket;
    for (size_t n = 0; n < job.targets.size() && result.target == kNoTarget; ++n) {
      result.code = 0;
      if (OrvWriteImageSafely(job.targets[n], job.image, &result.code)) result.target = static_cast<int>(n);
    }
    lock.lock();
    shared->results.push_back(result);
    shared->running = false;
    shared->idle.notify_all();
    if (shared->stop) return;
  }
}

BackgroundFileWriter::BackgroundFileWriter() : shared_(std::make_shared<Shared>()) {}

BackgroundFileWriter::~BackgroundFileWriter() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->stop = true;
  shared_->jobs.clear();
  shared_->wake.notify_all();
}

uint64_t BackgroundFileWriter::Write(std::vector<std::u16string> targets, OrvFileImage image,
                                     uint64_t* replaced) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  const uint64_t ticket = shared_->nextTicket++;
  if (replaced) *replaced = 0;
  for (Shared::Job& waiting : shared_->jobs) {
    if (waiting.targets != targets) continue;
    if (replaced) *replaced = waiting.ticket;
    waiting.ticket = ticket;
    waiting.image = std::move(image);
    return ticket;
  }
  shared_->jobs.push_back({ticket, std::move(targets), std::move(image)});
  if (!shared_->started) {
    shared_->started = true;
    std::thread(Run, shared_).detach();
  }
  shared_->wake.notify_all();
  return ticket;
}

std::vector<BackgroundFileWriter::Result> BackgroundFileWriter::TakeResults() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return std::exchange(shared_->results, {});
}

bool BackgroundFileWriter::Busy() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->running || !shared_->jobs.empty();
}

bool BackgroundFileWriter::WaitIdle(int timeoutMs) const {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  return shared_->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [&] { return !shared_->running && shared_->jobs.empty(); });
}
