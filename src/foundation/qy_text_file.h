// QyTextFile: reads a text file line by line into UTF-16 and writes UTF-16
// text out as bytes, through one 256 KB buffer over any CFile.
//
// Reading: the encoding comes from the byte-order mark (FF FE UTF-16LE, FE FF
// UTF-16BE, EF BB BF UTF-8; with QyFileUtf8Check 1 an unmarked file is sniffed),
// otherwise the bytes are Shift_JIS, falling back to UTF-8 for a line that is
// not valid Shift_JIS. A line ends at LF (a CR before it is dropped) unless
// the LF lies inside double quotes; a backslash escapes a double quote; the
// trail byte of a double-byte character is never taken for a quote or a
// backslash. A last line of the single byte Ctrl-Z is the end of the file. A
// line longer than the caller's buffer comes in pieces.
//
// Writing: UTF-8 when the encoding is UTF-8, else Shift_JIS without a mark
// (ideographic variation selectors dropped); no line end is added.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/plat_file.h"

class QyTextFile {
 public:
  static constexpr unsigned kBufferSize = 262144;
  // Encoding codes.
  enum Encoding { kUnknown = 0, kUtf16Le = 1, kUtf16Be = -1, kUtf8 = 2, kShiftJis = 3 };

  // Attaches the file (owned until detached) when one is given.
  explicit QyTextFile(CFile* file = nullptr);
  // Flushes and deletes the attached file.
  ~QyTextFile();
  QyTextFile(const QyTextFile&) = delete;
  QyTextFile& operator=(const QyTextFile&) = delete;

  // Attaches a new file and detects its encoding; returns the file attached
  // before, which is not deleted.
  CFile* Attach(CFile* file);
  // Flushes and hands the file to the caller.
  CFile* Detach();
  CFile* GetFile() const { return m_file; }
  int GetEncoding() const { return m_encoding; }

  // One line as UTF-16 without its line end, terminated, at most capacity - 1
  // units; non-zero while lines are read (empty ones included), 0 at the end.
  int ReadLine(char16_t* buffer, int capacity);
  // One raw line (at most capacity - 2 bytes, terminated); 1, or 0 at the end.
  int ReadLineBytes(char* buffer, int capacity);
  // One line of a UTF-16 file; non-zero when a line was read, 0 at the end.
  int ReadLineUtf16(char16_t* buffer, int capacity);
  // n bytes through the buffer; 1 when all came, 0 when the file ended first.
  int ReadBytes(void* buffer, unsigned n);

  // Appends the text converted; 1, or 0 for a null text.
  int WriteString(const char16_t* text);
  int Printf(const char16_t* format, ...);
  // Writes the waiting bytes with the file's Write.
  void Flush();
  // Flushes, seeks the file and empties the buffer; the file's new position.
  uint64_t Seek(int64_t offset, unsigned origin);
  uint64_t GetPosition() const;

 private:
  bool Refill();
  bool NextUnit(char16_t* unit);
  void AppendBytes(const char* bytes, unsigned count);
  void GrowLineBytes(size_t wanted, size_t newCapacity);

  std::unique_ptr<uint8_t[]> m_buffer;
  unsigned m_readFill = 0;
  unsigned m_writeCount = 0;
  unsigned m_readPos = 0;
  unsigned m_readSize = kBufferSize;
  unsigned m_writeSize = kBufferSize;
  CFile* m_file = nullptr;
  std::unique_ptr<char[]> m_lineBytes;
  size_t m_lineBytesCapacity = 0;
  int m_encoding = kUnknown;
  int m_quoteMode = 1;
  size_t m_lineLength = 0;  // bytes of the last raw line
};
