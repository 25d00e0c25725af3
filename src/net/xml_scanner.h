// The character scanner shared by the XML DOM parser and the pull reader:
// a window of UTF-16 units over a character source, refilled as it is used,
// with line ends normalised (CR LF and a lone CR read as LF) and lines and
// columns counted for messages.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "net/xml_char_source.h"

class XmlScanner {
 public:
  XmlScanner();
  void Reset(XmlCharSource* source);

  // True when at least n units are in the window (refilling as needed).
  bool Ensure(size_t n) { return static_cast<size_t>(end_ - cur_) >= n || Refill(n); }
  bool AtEnd() { return cur_ == end_ && !Refill(1); }
  char16_t Peek() const { return *cur_; }  // only after Ensure or !AtEnd
  // True (and consumed) when the window starts with the ASCII literal.
  bool Consume(const char* literal, size_t length);
  bool LookingAt(const char* literal, size_t length);
  void Advance(size_t n) { cur_ += n; }

  // Skips units 1 to 13 and the space.
  void SkipSpace();
  static bool IsSpace(char16_t c) { return c == 32 || (c >= 1 && c <= 13); }

  // Reads a name: everything up to white space, '/', '>', '=', '<', '?', a
  // quote or the end. May be empty.
  void ReadName(std::u16string& out);
  // Appends everything up to the ASCII delimiter, which is consumed; false
  // when the input ends first (out then holds the rest).
  bool ReadUntil(const char* delimiter, size_t length, std::u16string& out);
  // After a consumed "<![CDATA[": appends the section's text, and that of
  // every section that continues it, which is one that follows at once or
  // after a carriage return written as "&#13;" (writers split a section
  // around "]]>" and around each carriage return, which a section cannot
  // keep); false when the input ends inside a section.
  bool ReadCDataSections(std::u16string& out);
  // Appends units up to (not including) any unit of the ASCII stop set,
  // which holds one to four units.
  void ReadUntilAny(const char* stops, std::u16string& out);

  // After a consumed '&': reads a reference up to its ';'. The five
  // predefined entities and numeric references (a surrogate pair above
  // U+FFFF) are appended to out and give 0. Otherwise the text read after
  // the '&' is left in name and nothing is appended: 1 for a reference that
  // is not known or not a valid character, 2 when no ';' follows.
  int ReadReference(std::u16string& out, std::u16string& name);

  // Line and column (from 1) of the current position.
  void Position(int* line, int* column);
  // Units consumed since Reset.
  uint64_t Offset() const { return base_ + static_cast<uint64_t>(cur_ - buffer_.get()); }

  // Makes the scanner report the end of input from now on.
  void Stop() { stopped_ = true, end_ = cur_; }

 private:
  bool Refill(size_t n);
  void CountLines(const char16_t* upto);
  size_t Normalise(char16_t* start, size_t count);

  static constexpr size_t kCapacity = 65536;
  std::unique_ptr<char16_t[]> buffer_;
  XmlCharSource* source_ = nullptr;
  char16_t* cur_ = nullptr;
  char16_t* end_ = nullptr;
  bool source_done_ = true;
  bool drop_lf_ = false;
  bool stopped_ = false;
  uint64_t base_ = 0;           // offset of buffer_[0] from the start
  const char16_t* counted_ = nullptr;  // lines counted up to here
  int line_ = 1;
  uint64_t line_start_ = 0;     // offset of the current line's first unit
};
