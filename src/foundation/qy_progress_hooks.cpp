#include "foundation/qy_progress_hooks.h"

#include <atomic>
#include <chrono>

namespace {

std::atomic<QyEscapePoller> g_escape_poller{nullptr};
std::atomic<QyMessagePeeker> g_message_peeker{nullptr};
std::atomic<QyTickSource> g_tick_source{nullptr};

}  // namespace

QyEscapePoller QySetEscapePoller(QyEscapePoller poller) { return g_escape_poller.exchange(poller); }

QyMessagePeeker QySetMessagePeeker(QyMessagePeeker peeker) {
  return g_message_peeker.exchange(peeker);
}

QyTickSource QySetProgressTickSource(QyTickSource source) { return g_tick_source.exchange(source); }

int QyPollEscape() {
  QyEscapePoller poller = g_escape_poller.load();
  return poller ? poller() : 0;
}

void QyPeekMessages() {
  if (QyMessagePeeker peeker = g_message_peeker.load()) peeker();
}

uint64_t QyProgressTickCount() {
  if (QyTickSource source = g_tick_source.load()) return source();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}
