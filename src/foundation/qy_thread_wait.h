// Waiting without freezing the windows: a thread started and waited for
// while the user may cancel, waiting for a process, and the message pumps
// that long operations call.
#pragma once
#include <cstddef>
#include <cstdint>

// A thread's work: its exit code is what it answers.
using QyThreadProc = unsigned (*)(void* parameter);
// Asked with phase 0 while waiting (non-zero: the user wants to cancel) and
// with phase 1 on a cancel: 0 carries on, 1 or 2 stop waiting for the thread
// (999), any other answer stops waiting with the last exit code known.
using QyThreadCancel = int (*)(int phase, void* parameter);

inline constexpr unsigned kQyThreadStillActive = 259;
inline constexpr int kQyThreadNotStarted = -9999;
inline constexpr int kQyThreadAbandoned = 999;

// Runs the procedure on a thread of its own and waits for it, pumping the
// window events (and with a cancel callback, watching Escape and the
// callback). Threads end only by returning: a thread given up on a cancel
// runs on until its procedure notices its own stop request (the parameter's
// business) and then ends by itself. The stack size and flags are accepted
// for the callers' sake; the system's default stack is used.
int QyRunThreadWait(QyThreadProc procedure, void* parameter, QyThreadCancel cancel, size_t stackSize,
                    unsigned flags);

// Waits until the process has ended, in steps of 50 ms; with flag 0x01 the
// window events are pumped between steps. 0 for a process id of 0 or less,
// else 1.
int QyWaitProcess(int pid, int flags);

// Dispatches the waiting window events (input to ordinary windows is
// dropped while a long operation runs); answers 0 when the queue is empty.
int QyPumpMessages(int count);
int QyPumpMessagesDefault();
// Pumps until the milliseconds have passed on the monotonic clock.
int QyWaitPumping(int64_t milliseconds);

// Whole quarter hours from OLE date b to OLE date a (negative when a is
// earlier): the difference in seconds rounded to the second, then divided
// by 60 and by 15, truncated toward zero.
int64_t QyQuarterHoursBetween(double a, double b);
