// DxfLineReader: the lines of a DXF drawing held whole in memory. Every line
// comes back whole, however long (a long MTEXT or extended-data value stays
// one line), without its line end.
//
// Encoding: a UTF-8 or UTF-16 byte-order mark decides; otherwise each line
// that is valid UTF-8 is read as UTF-8 (the encoding of every drawing from
// DXF 2007 on) and any other line as Shift_JIS (code page 932, the older
// drawings of Japanese systems).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class DxfLineReader {
 public:
  // Takes the bytes of the whole drawing.
  explicit DxfLineReader(std::string bytes);
  // The next line decoded into out; false at the end of the data.
  bool ReadLine(std::u16string& out);
  // The next line's raw bytes (no decoding); false at the end.
  bool ReadRawLine(std::string_view& out);
  uint64_t GetPosition() const { return position_; }
  uint64_t GetLength() const { return bytes_.size(); }

  // One line of bytes into UTF-16 by the rule above.
  static void DecodeLine(std::string_view line, std::u16string& out);

 private:
  std::string bytes_;
  uint64_t position_ = 0;
};
