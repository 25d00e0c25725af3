// Starting other programs, with their output captured when asked. A command
// line is cut into words by the shell's quoting rules and run by the
// program's full path with that argument list; no shell ever reads it.
#pragma once
#include <string>
#include <vector>

inline constexpr int kQyRunWaitIdle = 0x01;    // wait until it is ready (nothing to wait for here)
inline constexpr int kQyRunNoWindow = 0x02;    // no console window (there never is one)
inline constexpr int kQyRunCapture = 0x04;     // standard output and error into the output text
inline constexpr int kQyRunAboveNormal = 0x08; // higher priority, where the user may ask for it
inline constexpr int kQyRunBelowNormal = 0x10; // lower priority (ignored with kQyRunAboveNormal)
inline constexpr int kQyRunOwnThread = 0x20;   // run and wait on a thread of its own, pumping events
inline constexpr int kQyRunIdle = 0x40;        // the lowest priority, for work that waits for idle time

// 1 when the program started, 0 when it could not (the output then holds
// the system's text for the error). With capture the call waits for the
// end; the output is decoded from the system code page once, at the end, so
// a character split across reads stays whole. A time-out above 0 ends a
// captured program that runs longer (asked first, then killed, with its own
// children); 0 waits for its end. Without capture the program runs on by
// itself and is collected when it ends.
int QyRunProgramEx(const std::u16string& commandLine, int flags, int timeoutMs, std::u16string* output);
int QyRunProgramArgs(const std::vector<std::u16string>& argv, int flags, int timeoutMs, std::u16string* output);
int QyRunProgram(const std::u16string& commandLine, int flags, int timeoutMs);
// Starts the command line on its own at the lowest priority, without a
// window; 1 when it started.
int QyRunHiddenIdle(const std::u16string& commandLine);
