// DxfLineReader: the lines of a DXF drawing, read from its file in order a
// piece at a time. Every line comes back whole, however long (a long MTEXT
// or extended-data value stays one line), without its line end.
//
// Encoding: a UTF-8 or UTF-16 byte-order mark decides; otherwise each line
// that is valid UTF-8 is read as UTF-8 (the encoding of every drawing from
// DXF 2007 on) and any other line in the drawing's code page ($DWGCODEPAGE),
// Shift_JIS (code page 932, the older drawings of Japanese systems) unless
// the drawing names another. A UTF-16 drawing is read whole and turned
// into UTF-8 first.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CFile;

class DxfLineReader {
 public:
  // Reads the file (owned from now on) from its start as lines are asked for.
  explicit DxfLineReader(std::unique_ptr<CFile> file);
  ~DxfLineReader();
  DxfLineReader(const DxfLineReader&) = delete;
  DxfLineReader& operator=(const DxfLineReader&) = delete;

  // The next line decoded into out; false at the end of the data.
  bool ReadLine(std::u16string& out);
  // The next line's raw bytes (no decoding), valid until the next read;
  // false at the end.
  bool ReadRawLine(std::string_view& out);
  // The bytes taken so far, and the length of the whole drawing (the file's
  // stated length).
  uint64_t GetPosition() const { return position_; }
  uint64_t GetLength() const { return length_; }
  // Whether the file stopped giving bytes before its stated length.
  bool ReadFailed() const { return failed_; }

  // One line of bytes into UTF-16 by the rule above.
  static constexpr unsigned kDefaultCodePage = 932;
  static void DecodeLine(std::string_view line, std::u16string& out, unsigned codePage = kDefaultCodePage);

 private:
  // Reads more of the file behind what is left unread: false when nothing
  // more comes.
  bool Refill();
  void TakeMark();

  std::unique_ptr<CFile> file_;
  std::string bytes_;       // the bytes held: a piece, or a UTF-16 drawing's whole text
  size_t next_ = 0;         // the first unread byte in bytes_
  uint64_t position_ = 0;   // the bytes taken from the drawing
  uint64_t length_ = 0;
  uint64_t fetched_ = 0;    // the bytes read from the file so far
  bool failed_ = false;
};
