// Strip encoders of the TIFF writer: LZW as TIFF 6.0 section 13 codes it
// (most significant bit first, 9 to 12 bits with the early width change, a
// clear code at the start of each strip and when the table fills, the end
// code at the end of each strip) and PackBits as section 9 codes it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class TiffLzwEncoder {
 public:
  TiffLzwEncoder();
  ~TiffLzwEncoder();
  TiffLzwEncoder(const TiffLzwEncoder&) = delete;
  TiffLzwEncoder& operator=(const TiffLzwEncoder&) = delete;

  // A strip begins: the clear code is appended to out.
  void Begin(std::vector<std::uint8_t>* out);
  void Add(const std::uint8_t* data, std::size_t count);
  // The strip ends: the pending string, the end code and 0 bits to the byte.
  void End();

 private:
  struct Table;
  void PutCode(int code);
  void Reset();

  std::unique_ptr<Table> table_;
  std::vector<std::uint8_t>* out_ = nullptr;
  int prefix_ = -1;   // the string matched so far, -1 before the first byte
  int nextCode_ = 0;
  int bits_ = 9;
  std::uint32_t accumulator_ = 0;
  int pending_ = 0;
};

// Appends one PackBits-coded row: runs of three or more equal bytes as
// repeat records, everything else as literal records of at most 128 bytes.
void TiffPackBitsRow(const std::uint8_t* row, std::size_t count, std::vector<std::uint8_t>* out);
