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

class QyFile;
class QyProgress;
struct BITMAPINFOHEADER;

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

// Decodes height rows of width pixels from the file's current position into
// rows; height x stride when every row was decoded, else 0. Status: 1 done,
// 0 cancelled or no buffer, -1 no memory, -4 malformed data.
int QyG4DecodeRows(QyFile* file, std::uint8_t* rows, int width, int height, QyProgress* progress,
                   int* status);

// Reads a stored 1-bit image: the 40-byte header, its colour table of
// biClrUsed entries and the T.6 data of its rows in stored order, into a new
// PackedDib given to the caller (released with QyDibFree). Returns the
// bitmap's size, or 0 with *bitmap null. Status: -1 short header or colour
// table, -2 header size not 40, -3 no memory, -4 a header that describes no
// 1-bit image (then nothing is decoded), else the decoder's status.
int QyG4ReadDib(QyFile* file, BITMAPINFOHEADER** bitmap, QyProgress* progress, int* status);

// Writes a 1-bit PackedDib as a stored 1-bit image; the bytes written (file
// position after less before), 0 unless the coder's status is 1. Other bit
// counts give 0 and write nothing.
int QyG4WriteDib(const BITMAPINFOHEADER* bitmap, QyFile* file, QyProgress* progress, int* status);

// Writes only the coded rows; flag bit 0 codes the last stored row (the top
// of the picture) first. Same result rule as QyG4WriteDib.
int QyG4WriteDibRows(const BITMAPINFOHEADER* bitmap, QyFile* file, unsigned flags, int* status);

// Codes one row of width pixels (1 = white, most significant bit first) in
// modified Huffman, the one-dimensional runs of ITU-T T.4 alternating from
// white with no end-of-line code, and appends it to out, filled with 0 bits
// to the byte boundary. A row that starts black begins with a white run of 0.
void QyMhEncodeRow(const std::uint8_t* row, int width, std::vector<std::uint8_t>* out);

// Bytes per row of the given bits: ((bits + 31) >> 5) x 4.
std::uint32_t QyDibStrideBits(std::uint64_t bits);
