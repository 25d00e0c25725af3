#include "graphics/qy_g4_codec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "foundation/qy_file.h"
#include "foundation/qy_progress.h"
#include "graphics/packed_dib.h"

namespace {

// Run-length code words of ITU-T T.4, as bit strings.
const char* const kWhiteTerminating[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",
    "1111",     "10011",    "10100",    "00111",    "01000",    "001000",   "000011",
    "110100",   "110101",   "101010",   "101011",   "0100111",  "0001100",  "0001000",
    "0010111",  "0000011",  "0000100",  "0101000",  "0101011",  "0010011",  "0100100",
    "0011000",  "00000010", "00000011", "00011010", "00011011", "00010010", "00010011",
    "00010100", "00010101", "00010110", "00010111", "00101000", "00101001", "00101010",
    "00101011", "00101100", "00101101", "00000100", "00000101", "00001010", "00001011",
    "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011",
    "00110100"};

// Make-up codes for 64, 128, ... 1728.
const char* const kWhiteMakeup[27] = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011"};

const char* const kBlackTerminating[64] = {
    "0000110111",   "010",          "11",           "10",           "011",
    "0011",         "0010",         "00011",        "000101",       "000100",
    "0000100",      "0000101",      "0000111",      "00000100",     "00000111",
    "000011000",    "0000010111",   "0000011000",   "0000001000",   "00001100111",
    "00001101000",  "00001101100",  "00000110111",  "00000101000",  "00000010111",
    "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010",
    "000011010011", "000011010100", "000011010101", "000011010110", "000011010111",
    "000001101100", "000001101101", "000011011010", "000011011011", "000001010100",
    "000001010101", "000001010110", "000001010111", "000001100100", "000001100101",
    "000001010010", "000001010011", "000000100100", "000000110111", "000000111000",
    "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111"};

const char* const kBlackMakeup[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",
    "000000110100",  "000000110101",  "0000001101100", "0000001101101", "0000001001010",
    "0000001001011", "0000001001100", "0000001001101", "0000001110010", "0000001110011",
    "0000001110100", "0000001110101", "0000001110110", "0000001110111", "0000001010010",
    "0000001010011", "0000001010100", "0000001010101", "0000001011010", "0000001011011",
    "0000001100100", "0000001100101"};

// Make-up codes for 1792, 1856, ... 2560, shared by both colours.
const char* const kExtendedMakeup[13] = {
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
    "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
    "000000011101", "000000011110", "000000011111"};

struct Code {
  std::uint16_t bits = 0;
  std::uint8_t length = 0;
};

constexpr Code Parse(const char* text) {
  Code code;
  for (; *text != 0; ++text) {
    code.bits = static_cast<std::uint16_t>((code.bits << 1) | (*text == '1' ? 1 : 0));
    ++code.length;
  }
  return code;
}

// Mode codes.
constexpr Code kPass = Parse("0001");
constexpr Code kHorizontal = Parse("001");
constexpr Code kVertical[7] = {Parse("0000010"), Parse("000010"), Parse("010"), Parse("1"),
                               Parse("011"),     Parse("000011"), Parse("0000011")};  // -3..+3

enum class Mode : std::uint8_t { kEnd, kInvalid, kPass, kHorizontal, kVertical };

struct ModeEntry {
  Mode mode = Mode::kEnd;
  std::int8_t offset = 0;
  std::uint8_t length = 0;
};

struct RunEntry {
  std::int16_t run = 0;
  std::uint8_t length = 0;  // 0: no code
};

constexpr int kModeBits = 7;
constexpr int kRunBits = 13;

struct Tables {
  Code white[64], black[64], whiteMakeup[40], blackMakeup[40];  // makeup by run / 64 - 1
  ModeEntry mode[1 << kModeBits];
  RunEntry whiteRun[1 << kRunBits];
  RunEntry blackRun[1 << kRunBits];

  Tables() {
    for (int i = 0; i < 64; ++i) {
      white[i] = Parse(kWhiteTerminating[i]);
      black[i] = Parse(kBlackTerminating[i]);
    }
    for (int i = 0; i < 27; ++i) {
      whiteMakeup[i] = Parse(kWhiteMakeup[i]);
      blackMakeup[i] = Parse(kBlackMakeup[i]);
    }
    for (int i = 0; i < 13; ++i) whiteMakeup[27 + i] = blackMakeup[27 + i] = Parse(kExtendedMakeup[i]);

    // Seven 0 bits end the data; 0000001 opens an extension, which is not coded.
    for (auto& e : mode) e = ModeEntry{};
    mode[1] = ModeEntry{Mode::kInvalid, 0, 7};
    AddMode(kPass, Mode::kPass, 0);
    AddMode(kHorizontal, Mode::kHorizontal, 0);
    for (int d = -3; d <= 3; ++d) AddMode(kVertical[d + 3], Mode::kVertical, d);

    for (int i = 0; i < 64; ++i) {
      AddRun(whiteRun, white[i], i);
      AddRun(blackRun, black[i], i);
    }
    for (int i = 0; i < 40; ++i) {
      AddRun(whiteRun, whiteMakeup[i], 64 * (i + 1));
      AddRun(blackRun, blackMakeup[i], 64 * (i + 1));
    }
  }

  void AddMode(Code code, Mode m, int offset) {
    const int free = kModeBits - code.length;
    for (int rest = 0; rest < (1 << free); ++rest) {
      mode[(code.bits << free) | rest] = ModeEntry{m, static_cast<std::int8_t>(offset), code.length};
    }
  }

  static void AddRun(RunEntry* table, Code code, int run) {
    const int free = kRunBits - code.length;
    for (int rest = 0; rest < (1 << free); ++rest) {
      table[(code.bits << free) | rest] = RunEntry{static_cast<std::int16_t>(run), code.length};
    }
  }
};

const Tables& CodeTables() {
  static const Tables tables;
  return tables;
}

constexpr std::size_t kMinCapacity = 1048560;

// Writes code words most significant bit first through a buffer.
class BitWriter {
 public:
  BitWriter(QyG4Codec::Io* io, std::size_t capacity) : io_(io), buffer_(capacity), capacity_(capacity) {}

  void Put(std::uint32_t bits, int length) {
    accumulator_ = (accumulator_ << length) | bits;
    pending_ += length;
    while (pending_ >= 8) {
      pending_ -= 8;
      buffer_[position_++] = static_cast<std::uint8_t>(accumulator_ >> pending_);
      if (position_ >= capacity_ - 16) Flush();
    }
  }
  void Put(Code code) { Put(code.bits, code.length); }

  // The end-of-facsimile-block code, then zero bits to the byte boundary.
  void Close() {
    Put(0x001, 12);
    Put(0x001, 12);
    Put(0, 7);
    Flush();
  }

  bool failed() const { return failed_; }

 private:
  void Flush() {
    if (position_ > 0 && !failed_ && !io_->Write(buffer_.data(), static_cast<unsigned>(position_)))
      failed_ = true;
    position_ = 0;
  }

  QyG4Codec::Io* io_;
  std::vector<std::uint8_t> buffer_;
  std::size_t capacity_;
  std::size_t position_ = 0;
  std::uint32_t accumulator_ = 0;
  int pending_ = 0;
  bool failed_ = false;
};

// Reads bits most significant first; past the end of the data it gives 0 bits.
class BitReader {
 public:
  BitReader(QyG4Codec::Io* io, std::size_t capacity) : io_(io), buffer_(capacity) {}

  std::uint32_t Peek(int length) {
    if (valid_ < length) Refill();
    return static_cast<std::uint32_t>(accumulator_ >> (64 - length));
  }
  void Skip(int length) {
    accumulator_ <<= length;
    valid_ -= length;
  }

 private:
  void Refill() {
    while (valid_ <= 56) {
      if (position_ == fill_) {
        if (ended_) {
          valid_ = 64;  // zero bits from here on
          return;
        }
        fill_ = io_->Read(buffer_.data(), static_cast<unsigned>(buffer_.size()));
        position_ = 0;
        if (fill_ == 0) {
          ended_ = true;
          continue;
        }
      }
      accumulator_ |= static_cast<std::uint64_t>(buffer_[position_++]) << (56 - valid_);
      valid_ += 8;
    }
  }

  QyG4Codec::Io* io_;
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 0;
  std::size_t fill_ = 0;
  bool ended_ = false;
  std::uint64_t accumulator_ = 0;
  int valid_ = 0;
};

// The first pixel at or after from whose bit differs from colourBit, or width.
int NextChange(const std::uint8_t* row, int from, int width, int colourBit) {
  const std::uint8_t same = colourBit ? 0xFF : 0x00;
  int byte = from >> 3;
  std::uint8_t differ = static_cast<std::uint8_t>((row[byte] ^ same) & (0xFF >> (from & 7)));
  const int lastByte = (width - 1) >> 3;
  while (differ == 0) {
    if (++byte > lastByte) return width;
    differ = static_cast<std::uint8_t>(row[byte] ^ same);
  }
  const int at = (byte << 3) + __builtin_clz(differ) - 24;
  return std::min(at, width);
}

// Sets pixels [from, to) of the row to 1 (white).
void FillWhite(std::uint8_t* row, int from, int to) {
  if (from >= to) return;
  int first = from >> 3;
  const int last = (to - 1) >> 3;
  const std::uint8_t head = static_cast<std::uint8_t>(0xFF >> (from & 7));
  const std::uint8_t tail = static_cast<std::uint8_t>(0xFF << (7 - ((to - 1) & 7)));
  if (first == last) {
    row[first] |= head & tail;
    return;
  }
  row[first++] |= head;
  if (last > first) std::memset(row + first, 0xFF, static_cast<std::size_t>(last - first));
  row[last] |= tail;
}

template <class Writer>
void PutRun(Writer& out, const Tables& t, bool white, int run) {
  const Code* terminating = white ? t.white : t.black;
  const Code* makeup = white ? t.whiteMakeup : t.blackMakeup;
  while (run >= 2560) {
    out.Put(makeup[2560 / 64 - 1]);
    run -= 2560;
  }
  if (run >= 64) {
    out.Put(makeup[run / 64 - 1]);
    run %= 64;
  }
  out.Put(terminating[run]);
}

// A run of one colour: make-up codes until a terminating code; -1 for a code
// in no table.
int ReadRun(BitReader& in, const RunEntry* table) {
  int total = 0;
  for (;;) {
    const RunEntry e = table[in.Peek(kRunBits)];
    if (e.length == 0) return -1;
    in.Skip(e.length);
    total += e.run;
    if (e.run < 64) return total;
    if (total > (1 << 30)) return -1;
  }
}

}  // namespace

// Changing-element lists of the reference and the coding line: pixel
// positions where the colour changes (even entries to black, odd to white),
// followed by sentinels equal to the width.
struct QyG4Codec::Lines {
  static constexpr int kSentinels = 4;
  std::vector<int> reference, coding;
  int referenceCount = 0, codingCount = 0;

  explicit Lines(int width)
      : reference(static_cast<std::size_t>(width) + 2 + kSentinels, width),
        coding(static_cast<std::size_t>(width) + 2 + kSentinels, width) {}

  // Entries a row may hold: a valid row changes colour at most width times.
  int Limit() const { return static_cast<int>(coding.size()) - kSentinels; }

  void CloseCodingLine(int width) {
    std::fill(coding.begin() + codingCount, coding.begin() + codingCount + kSentinels, width);
    std::swap(reference, coding);
    referenceCount = codingCount;
    codingCount = 0;
  }
};

QyG4Codec::QyG4Codec(Io* io, int width, int height)
    : io_(io), width_(width), height_(height),
      capacity_(std::max<std::size_t>(2 * std::size_t{QyDibStrideBits(width > 0 ? width : 0)},
                                      kMinCapacity)) {}

QyG4Codec::~QyG4Codec() = default;

std::uint32_t QyG4Codec::Stride() const { return QyDibStrideBits(width_ > 0 ? width_ : 0); }

bool QyG4Codec::ReportRow(QyProgress* progress, unsigned mask, int row) {
  if (progress == nullptr || (static_cast<unsigned>(row) & mask) != 1) return false;
  return progress->SetProgress(row, height_) != 0;
}

int QyG4Codec::EncodeRows(const std::uint8_t* rows, std::uint32_t rowStride, bool lastRowFirst,
                          QyProgress* progress) {
  if (rows == nullptr || width_ <= 0 || height_ <= 0) return kQyG4Cancelled;
  const Tables& t = CodeTables();
  std::unique_ptr<Lines> lines;
  std::unique_ptr<BitWriter> out;
  try {
    lines = std::make_unique<Lines>(width_);
    out = std::make_unique<BitWriter>(io_, capacity_);
  } catch (const std::bad_alloc&) {
    return kQyG4NoMemory;
  }
  const int width = width_;
  const unsigned mask = progress ? progress->GetUpdateMask(static_cast<std::uint64_t>(height_), 0) : 0;
  int status = kQyG4Done;
  for (int y = 0; y < height_; ++y) {
    if (ReportRow(progress, mask, y)) {
      status = kQyG4Cancelled;
      break;
    }
    const std::uint8_t* row = rows + std::size_t{rowStride} * static_cast<std::size_t>(lastRowFirst ? height_ - 1 - y : y);

    // The coding line's changing elements, starting white.
    int* c = lines->coding.data();
    int n = 0;
    for (int pos = 0, bit = 1; pos < width; bit ^= 1) {
      pos = NextChange(row, pos, width, bit);
      if (pos >= width) break;
      c[n++] = pos;
    }
    lines->codingCount = n;
    std::fill(c + n, c + n + Lines::kSentinels, width);
    const int* r = lines->reference.data();

    int a0 = -1;
    int colour = 0;  // 0 white, 1 black
    int ic = 0, ir = 0;
    while (a0 < width) {
      while (c[ic] <= a0) ++ic;
      const int a1 = c[ic];
      while (r[ir] <= a0) ++ir;
      const int kb = ir + (((ir & 1) != colour) ? 1 : 0);
      const int b1 = r[kb];
      const int b2 = r[kb + 1];
      if (b2 < a1) {
        out->Put(kPass);
        a0 = b2;
      } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
        out->Put(kVertical[a1 - b1 + 3]);
        a0 = a1;
        colour ^= 1;
      } else {
        const int a2 = c[ic + 1];
        out->Put(kHorizontal);
        PutRun(*out, t, colour == 0, a1 - std::max(a0, 0));
        PutRun(*out, t, colour != 0, a2 - a1);
        a0 = a2;
      }
    }
    lines->CloseCodingLine(width);
  }
  out->Close();
  if (out->failed()) return kQyG4WriteFailed;
  return status;
}

int QyG4Codec::DecodeRows(std::uint8_t* rows, QyProgress* progress) {
  if (rows == nullptr || width_ <= 0 || height_ <= 0) return kQyG4Cancelled;
  const Tables& t = CodeTables();
  std::unique_ptr<Lines> lines;
  std::unique_ptr<BitReader> in;
  try {
    lines = std::make_unique<Lines>(width_);
    in = std::make_unique<BitReader>(io_, capacity_);
  } catch (const std::bad_alloc&) {
    return kQyG4NoMemory;
  }
  const int width = width_;
  const std::uint32_t stride = Stride();
  const int limit = lines->Limit();
  const unsigned mask = progress ? progress->GetUpdateMask(static_cast<std::uint64_t>(height_), 0) : 0;
  bool ended = false;
  for (int y = 0; y < height_; ++y) {
    if (ReportRow(progress, mask, y)) return kQyG4Cancelled;
    std::uint8_t* row = rows + std::size_t{stride} * static_cast<std::size_t>(y);
    std::memset(row, 0, stride);
    int* c = lines->coding.data();
    const int* r = lines->reference.data();
    int n = 0;
    int a0 = -1;
    int colour = 0;
    int ir = 0;
    while (a0 < width && !ended) {
      while (r[ir] <= a0) ++ir;
      const int kb = ir + (((ir & 1) != colour) ? 1 : 0);
      const int b1 = r[kb];
      const int b2 = r[kb + 1];
      const ModeEntry m = t.mode[in->Peek(kModeBits)];
      const int start = std::max(a0, 0);
      if (n + 2 > limit && m.mode != Mode::kEnd) return kQyG4BadData;
      switch (m.mode) {
        case Mode::kEnd:
          ended = true;  // the bits stay, so every later row ends here too
          break;
        case Mode::kInvalid:
          return kQyG4BadData;
        case Mode::kPass: {
          in->Skip(m.length);
          const int to = std::min(b2, width);
          if (colour == 0) FillWhite(row, start, to);
          a0 = to;
          break;
        }
        case Mode::kHorizontal: {
          in->Skip(m.length);
          const int run1 = ReadRun(*in, colour == 0 ? t.whiteRun : t.blackRun);
          if (run1 < 0) return kQyG4BadData;
          const int run2 = ReadRun(*in, colour == 0 ? t.blackRun : t.whiteRun);
          if (run2 < 0) return kQyG4BadData;
          const int a1 = std::min(start + run1, width);
          const int a2 = std::min(a1 + run2, width);
          if (colour == 0) FillWhite(row, start, a1);
          else FillWhite(row, a1, a2);
          if (a1 < width) c[n++] = a1;
          if (a2 < width) c[n++] = a2;
          a0 = a2;
          break;
        }
        case Mode::kVertical: {
          in->Skip(m.length);
          const int a1 = std::min(b1 + m.offset, width);
          if (a1 < start) return kQyG4BadData;
          if (colour == 0) FillWhite(row, start, a1);
          if (a1 < width) c[n++] = a1;
          a0 = a1;
          colour ^= 1;
          break;
        }
      }
    }
    lines->codingCount = n;
    lines->CloseCodingLine(width);
  }
  return kQyG4Done;
}

std::uint32_t QyDibStrideBits(std::uint64_t bits) { return QyDibStride(bits); }

namespace {

// Appends code words most significant bit first to a byte vector.
class VectorBitWriter {
 public:
  explicit VectorBitWriter(std::vector<std::uint8_t>* out) : out_(out) {}
  void Put(Code code) {
    accumulator_ = (accumulator_ << code.length) | code.bits;
    pending_ += code.length;
    while (pending_ >= 8) {
      pending_ -= 8;
      out_->push_back(static_cast<std::uint8_t>(accumulator_ >> pending_));
    }
  }
  // Zero bits up to the byte boundary.
  void Fill() {
    if (pending_ > 0) out_->push_back(static_cast<std::uint8_t>(accumulator_ << (8 - pending_)));
    pending_ = 0;
  }

 private:
  std::vector<std::uint8_t>* out_;
  std::uint32_t accumulator_ = 0;
  int pending_ = 0;
};

}  // namespace

void QyMhEncodeRow(const std::uint8_t* row, int width, std::vector<std::uint8_t>* out) {
  const Tables& t = CodeTables();
  VectorBitWriter writer(out);
  int at = 0, colour = 1;  // runs alternate, white first
  while (at < width) {
    const int next = NextChange(row, at, width, colour);
    PutRun(writer, t, colour != 0, next - at);
    at = next;
    colour ^= 1;
  }
  if (width <= 0) PutRun(writer, t, true, 0);
  writer.Fill();
}

namespace {

class FileIo : public QyG4Codec::Io {
 public:
  explicit FileIo(QyFile* file) : file_(file) {}
  unsigned Read(std::uint8_t* buffer, unsigned count) override {
    try {
      return file_->Read(buffer, count);
    } catch (const CException&) {
      return 0;
    }
  }
  bool Write(const std::uint8_t* data, unsigned count) override {
    QyFile::ThrowException throwing(1);
    try {
      file_->Write(data, count);
      return true;
    } catch (const CException&) {
      return false;
    }
  }

 private:
  QyFile* file_;
};

int SetStatus(int* status, int value) {
  if (status != nullptr) *status = value;
  return value;
}

bool IsOneBitImage(const BITMAPINFOHEADER& h) {
  return h.biSize == kDibHeaderSize && h.biWidth > 0 && h.biHeight > 0 && h.biBitCount == 1;
}

int WriteRows(const BITMAPINFOHEADER* bitmap, QyFile* file, bool lastRowFirst, bool withHeader,
              QyProgress* progress, int* status) {
  if (bitmap == nullptr || file == nullptr || !IsOneBitImage(*bitmap)) {
    SetStatus(status, kQyG4Cancelled);
    return 0;
  }
  FileIo io(file);
  const std::uint64_t before = file->GetPosition();
  if (withHeader && !io.Write(reinterpret_cast<const std::uint8_t*>(bitmap),
                              kDibHeaderSize + 4 * bitmap->biClrUsed)) {
    SetStatus(status, kQyG4WriteFailed);
    return 0;
  }
  QyG4Codec codec(&io, bitmap->biWidth, bitmap->biHeight);
  const int result = codec.EncodeRows(QyDibBits(bitmap), QyDibHeaderStride(*bitmap), lastRowFirst,
                                      progress);
  SetStatus(status, result);
  if (result != kQyG4Done) return 0;
  return static_cast<int>(file->GetPosition() - before);
}

}  // namespace

int QyG4DecodeRows(QyFile* file, std::uint8_t* rows, int width, int height, QyProgress* progress,
                   int* status) {
  if (file == nullptr || rows == nullptr) return SetStatus(status, kQyG4Cancelled), 0;
  FileIo io(file);
  QyG4Codec codec(&io, width, height);
  const int result = codec.DecodeRows(rows, progress);
  SetStatus(status, result);
  if (result != kQyG4Done) return 0;
  return static_cast<int>(static_cast<std::uint64_t>(height) * codec.Stride());
}

int QyG4ReadDib(QyFile* file, BITMAPINFOHEADER** bitmap, QyProgress* progress, int* status) {
  if (bitmap != nullptr) *bitmap = nullptr;
  if (file == nullptr || bitmap == nullptr) return SetStatus(status, -1), 0;
  FileIo io(file);
  BITMAPINFOHEADER header;
  if (io.Read(reinterpret_cast<std::uint8_t*>(&header), kDibHeaderSize) != kDibHeaderSize)
    return SetStatus(status, -1), 0;
  if (header.biSize != kDibHeaderSize) return SetStatus(status, -2), 0;
  if (!IsOneBitImage(header) || header.biClrUsed > 256) return SetStatus(status, kQyG4BadData), 0;
  const std::uint64_t stride = QyDibHeaderStride(header);
  const std::uint64_t table = 4ull * header.biClrUsed;
  const std::uint64_t size = kDibHeaderSize + table + stride * static_cast<std::uint64_t>(header.biHeight);
  if (size > 0x7FFFFFFFull) return SetStatus(status, -3), 0;
  PackedDib* dib = QyDibAlloc(static_cast<std::size_t>(size));
  if (dib == nullptr) return SetStatus(status, -3), 0;
  std::memcpy(dib, &header, kDibHeaderSize);
  auto* colours = reinterpret_cast<std::uint8_t*>(dib) + kDibHeaderSize;
  if (table > 0 && io.Read(colours, static_cast<unsigned>(table)) != table) {
    QyDibFree(dib);
    return SetStatus(status, -1), 0;
  }
  QyG4Codec codec(&io, header.biWidth, header.biHeight);
  const int result = codec.DecodeRows(QyDibBits(dib), progress);
  SetStatus(status, result);
  if (result != kQyG4Done) {
    QyDibFree(dib);
    return 0;
  }
  *bitmap = dib;
  return static_cast<int>(size);
}

int QyG4WriteDib(const BITMAPINFOHEADER* bitmap, QyFile* file, QyProgress* progress, int* status) {
  return WriteRows(bitmap, file, false, true, progress, status);
}

int QyG4WriteDibRows(const BITMAPINFOHEADER* bitmap, QyFile* file, unsigned flags, int* status) {
  return WriteRows(bitmap, file, (flags & 1) != 0, false, nullptr, status);
}
