// Process-wide hooks through which the progress object's throttled polling
// reaches the user interface and the clock. The foundation has no window
// system: the GUI installs an Escape poller and a message peeker at start-up;
// without them the cancel test reads only the cancel flag and the peek does
// nothing. Tests install a tick source instead of waiting.
#pragma once
#include <cstdint>

// Returns the Escape key's state in the bits of an asynchronous key query:
// 0x8000 when the key is down now, 0x0001 when it was pressed since the
// previous query.
using QyEscapePoller = int (*)();
// Looks at the calling thread's message queue without taking or dispatching
// anything, so that the system sees the program as responsive.
using QyMessagePeeker = void (*)();
// Milliseconds since an arbitrary start, never going back.
using QyTickSource = uint64_t (*)();

// Each setter returns the hook it replaces; null restores the default.
QyEscapePoller QySetEscapePoller(QyEscapePoller poller);
QyMessagePeeker QySetMessagePeeker(QyMessagePeeker peeker);
QyTickSource QySetProgressTickSource(QyTickSource source);

// The state of the Escape key through the installed poller (0 without one).
int QyPollEscape();
// Peeks the message queue through the installed peeker (nothing without one).
void QyPeekMessages();
// The progress clock: the installed tick source, else the steady clock.
uint64_t QyProgressTickCount();
