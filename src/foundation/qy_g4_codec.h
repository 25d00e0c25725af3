// CCITT T.6 (Group 4) coding of 1-bit bitmap rows, following ITU-T T.6 in its
// code words and coding modes. Rows are PackedDib rows: each padded to
// ((width + 31) >> 5) x 4 bytes, pixels most significant bit first, and for
// the coder a 1 bit is white and a 0 bit black (every row starts white). The
// first row is coded against an imaginary all-white line; the data ends with
// the end-of-facsimile-block code and zero bits up to the byte boundary.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class QyProgress;

// Coder results (status).
enum : int {
  kQyG4Done = 1,
  kQyG4Cancelled = 0,   // also: no rows buffer
  kQyG4NoMemory = -1,
  kQyG4BadData = -4,    // a code in no table, or runs before the line start
  kQyG4WriteFailed = -5,
};

// The state of one encode or decode run over a byte source or sink.
class QyG4Codec {
 public:
  class Io {
   public:
    virtual ~Io() = default;
    // Up to count bytes; fewer (0) at the end of the data.
    virtual unsigned Read(std::uint8_t* buffer, unsigned count) = 0;
    // False when the bytes could not be written.
    virtual bool Write(const std::uint8_t* data, unsigned count) = 0;
  };

  QyG4Codec(Io* io, int width, int height);
  ~QyG4Codec();
  QyG4Codec(const QyG4Codec&) = delete;
  QyG4Codec& operator=(const QyG4Codec&) = delete;

  // Codes height rows, rowStride bytes apart from rows (rows[0] coded first,
  // or, with lastRowFirst, the last row first), and closes the data with the
  // end code, also after a cancel. Returns the status.
  int EncodeRows(const std::uint8_t* rows, std::uint32_t rowStride, bool lastRowFirst,
                 QyProgress* progress);

  // Decodes height rows into rows (stride bytes each, first decoded row
  // first). Data that reaches the end code (seven 0 bits) before the last row
  // leaves the remaining rows black and still counts as done. Returns the
  // status.
  int DecodeRows(std::uint8_t* rows, QyProgress* progress);

  // Bytes per row of the run's width.
  std::uint32_t Stride() const;

 private:
  struct Lines;
  bool ReportRow(QyProgress* progress, unsigned mask, int row);

  Io* io_;
  int width_;
  int height_;
  std::size_t capacity_;  // bytes per refill or flush
};

// Bytes per row of the given bits: ((bits + 31) >> 5) x 4.
std::uint32_t QyDibStrideBits(std::uint64_t bits);
