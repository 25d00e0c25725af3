// The program's trace log: time-stamped lines appended to one text file,
// which is opened and closed for every line so that it is always complete and
// several processes can append to it. Each line is
//   "[%05d] %04d/%02d/%02d %02d:%02d:%02d  %s\n"
// (process id, local date and time, message in UTF-8). Tracing is off until
// QyTraceOpen succeeds and after QyTraceClose. Trace calls never raise.
#pragma once

// Sets the trace file and the threshold and switches tracing on. An empty or
// null name stands for the program's path with ".log"; a relative name is
// taken against the program's folder. Returns 0, with tracing off, for a
// folder, a name ending in a separator, or a file that cannot be appended to.
int QyTraceOpen(const char16_t* file_name, int threshold);
// Switches tracing off; returns 1.
int QyTraceClose();
// Formats the message printf-style ("%s" takes a UTF-16 text) and writes one
// line; 1 when the line was written, 0 otherwise (nothing is formatted while
// tracing is off or the threshold is above the trace level).
int QyTrace(const char16_t* format, ...);
// The same for a ready text.
int QyTraceText(const char16_t* text);
// Writes one line holding the UTF-8 message.
int QyTraceWrite(const char* utf8_text);
// 1 when the file can be opened for appending (created when missing).
int QyTraceTouch(const char16_t* file_name);
