/*
 * Turns text into a QR symbol and the symbol into a 24-bit DIB. EncodeQrSymbolToDib converts the
 * text to bytes and RenderQrMatrixToDib draws the result of EncodeData, which runs the whole
 * encoding. The steps share the encoder's buffers, so their order is fixed: runs of one mode, bit
 * stream, version choice, interleaved codewords, function patterns, data bits, mask and format.
 * The run list and the stream hold for one version group, since the width of the count fields
 * changes between groups. Cells are addressed as matrix[x][y], column first.
 */
#include "render/decor/qr_encoder.h"

#include <cstdlib>
#include <cstring>

#include "platform/plat_codepage.h"
#include "render/decor/qr_tables.h"

namespace {

// The groups share one set of count field widths: versions 1 to 9, 10 to 26 and 27 to 40.
// kGroupFirst and kGroupLast must keep the same bounds.
int GroupOf(int version) { return version <= 9 ? 0 : version <= 26 ? 1 : 2; }
constexpr int kGroupFirst[3] = {1, 10, 27};
constexpr int kGroupLast[3] = {9, 26, 40};

// Tells whether two bytes can go into Kanji mode as a Shift JIS character. The two lead byte
// ranges match the two offsets BuildStream subtracts, so a pair let in here must also pack into 13
// bits there.
bool IsKanjiPair(unsigned char first, unsigned char second) {
  if (!((first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xEB))) return false;
  if (second < 0x40) return false;
  if (first == 0x9F && second > 0xFC) return false;
  if (first == 0xEB && second >= 0xC0) return false;
  return true;
}

int AlphanumericValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  switch (c) {
    case ' ': return 36;
    case '$': return 37;
    case '%': return 38;
    case '*': return 39;
    case '+': return 40;
    case '-': return 41;
    case '.': return 42;
    case '/': return 43;
    case ':': return 44;
    default: return -1;
  }
}

// Digits are tested first because AlphanumericValue accepts them too. Whatever is outside the
// 45-character set, lower-case letters included, becomes byte mode.
QrMode ByteMode(unsigned char c) {
  if (c >= '0' && c <= '9') return kQrNumeric;
  if (AlphanumericValue(c) >= 0) return kQrAlphanumeric;
  return kQrByte;
}

// GF(256) with the field polynomial 0x11D.
struct Galois {
  // Holds the powers of 2 twice over, so that Mul can index it with the sum of two logarithms (at
  // most 508) without reducing it modulo 255.
  unsigned char exp[512];
  unsigned char log[256];
  Galois() {
    int x = 1;
    for (int i = 0; i < 255; ++i) {
      exp[i] = static_cast<unsigned char>(x);
      log[x] = static_cast<unsigned char>(i);
      x <<= 1;
      // Brings the value back into eight bits: 0x80 doubles to 0x100 and becomes 0x1D.
      if (x & 0x100) x ^= 0x11D;
    }
    for (int i = 255; i < 512; ++i) exp[i] = exp[i - 255];
    // Zero has no logarithm. The entry is a filler that Mul never reads, because it tests for zero
    // operands first.
    log[0] = 0;
  }
  unsigned char Mul(unsigned char a, unsigned char b) const {
    return (a == 0 || b == 0) ? 0 : exp[log[a] + log[b]];
  }
};
const Galois& Field() {
  static const Galois field;
  return field;
}

// The generator polynomial of degree n: the product of (x - a^i), i < n,
// without its leading 1 (coefficients from the highest power down).
void Generator(int n, unsigned char* out) {
  // Starts from the polynomial 1 and multiplies it by one factor per pass; the leading 1 falls off
  // the top at the last one. For n = 2 the array goes from {0, 1} to {1, 1} and then {3, 2}, that
  // is x^2 + 3x + 2.
  const Galois& gf = Field();
  std::memset(out, 0, static_cast<size_t>(n));
  out[n - 1] = 1;
  unsigned char root = 1;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      out[j] = gf.Mul(out[j], root);
      // Subtraction is XOR in this field. The inner loop must run upwards, as out[j + 1] has to be
      // still the value of the previous pass.
      if (j + 1 < n) out[j] ^= out[j + 1];
    }
    root = gf.Mul(root, 0x02);
  }
}

// The remainder of data x^n divided by the generator: n codewords.
void ReedSolomon(const unsigned char* data, int length, const unsigned char* generator, int n,
                 unsigned char* remainder) {
  const Galois& gf = Field();
  std::memset(remainder, 0, static_cast<size_t>(n));
  for (int i = 0; i < length; ++i) {
    // Long division kept in a shift register: the factor cancels the current leading term, the
    // register moves up one place, and the generator times the factor is folded in.
    unsigned char factor = data[i] ^ remainder[0];
    std::memmove(remainder, remainder + 1, static_cast<size_t>(n - 1));
    remainder[n - 1] = 0;
    for (int j = 0; j < n; ++j) remainder[j] ^= gf.Mul(generator[j], factor);
  }
}

// True where the mask inverts a module. The conditions are written for row and column, so
// ApplyMask passes y before x.
bool MaskBit(int m, int row, int column) {
  int i = row, j = column;
  switch (m) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
  }
}

// Appends the remainder of a binary polynomial division to the data. Version 7 with generator
// 0x1F25 gives 0x7000 with the remainder 0xC94, so 0x7C94.
int Bch(int data, int dataBits, int generator, int generatorBits) {
  int remainder = data << (generatorBits - 1);
  for (int bit = dataBits + generatorBits - 2; bit >= generatorBits - 1; --bit)
    if (remainder & (1 << bit)) remainder ^= generator << (bit - (generatorBits - 1));
  return (data << (generatorBits - 1)) | remainder;
}

}  // namespace

// Answers 0 for a version or level out of range. Otherwise it is what the error correction leaves
// over: version 1 at level 0 has 26 codewords less 7, so 19.
int QrDataCodewords(int version, int level) {
  if (version < 1 || version > 40 || level < 0 || level > 3) return 0;
  return qr_tables::TotalCodewords(version) -
         qr_tables::kEccPerBlock[level][version] * qr_tables::kBlockCount[level][version];
}

// The cost in bits of a run with its mode indicator and count field; n counts bytes in every mode,
// so a Kanji character counts two. Eight digits with a 10-bit count take 4 + 10 + 20 + 7 = 41
// bits.
int QrEncoder::RunCost(QrMode mode, int n, int group) {
  int bits = 4 + qr_tables::kCountWidth[mode][group];
  switch (mode) {
    case kQrNumeric: bits += 10 * (n / 3) + (n % 3 == 1 ? 4 : n % 3 == 2 ? 7 : 0); break;
    case kQrAlphanumeric: bits += 11 * (n / 2) + (n % 2 ? 6 : 0); break;
    case kQrByte: bits += 8 * n; break;
    case kQrKanji: bits += 13 * (n / 2); break;
  }
  return bits;
}

// Closes the gap in both parallel arrays, so the index of each later run drops by one. Loops that
// call it must allow for that.
void QrEncoder::RemoveRun(int i) {
  std::memmove(runMode + i, runMode + i + 1, static_cast<size_t>(runCount - i - 1));
  std::memmove(runLength + i, runLength + i + 1, sizeof(int) * static_cast<size_t>(runCount - i - 1));
  --runCount;
}

// The surviving run keeps its own mode, so callers set that mode where it has to change. The runs
// must be neighbours, since a run stores no start position and BuildStream finds it by adding up
// lengths.
void QrEncoder::Absorb(int into, int from) {
  runLength[into] += runLength[from];
  RemoveRun(from);
}

// Splits the bytes into the longest runs of one mode, then merges runs where a shared header is
// cheaper. False means the list overflowed before merging; as the raw split does not depend on the
// group, another group would fail too.
bool QrEncoder::Segment(const unsigned char* bytes, int length, int group) {
  runCount = 0;
  for (int p = 0; p < length;) {
    QrMode mode;
    int step = 1;
    if (p + 1 < length && IsKanjiPair(bytes[p], bytes[p + 1])) {
      mode = kQrKanji;
      step = 2;
    } else {
      mode = ByteMode(bytes[p]);
    }
    if (runCount > 0 && runMode[runCount - 1] == mode) {
      runLength[runCount - 1] += step;
    } else {
      if (runCount == kMaxRuns) return false;
      runMode[runCount] = mode;
      runLength[runCount] = step;
      ++runCount;
    }
    p += step;
  }
  MergeNumericAlphanumeric(group);
  MergeTowardsBytes(group);
  return true;
}

// Joins neighbouring digit and alphanumeric runs when one alphanumeric run costs less than the
// two. Before doing so it checks whether a byte run next to the pair could take its nearer half
// more cheaply. Each merge shortens the list and leaves i in place, so the loop ends.
void QrEncoder::MergeNumericAlphanumeric(int g) {
  auto cost = [&](int i) { return RunCost(static_cast<QrMode>(runMode[i]), runLength[i], g); };
  auto isByte = [&](int i) { return i >= 0 && i < runCount && runMode[i] == kQrByte; };
  for (int i = 0; i < runCount - 1;) {
    int a = runMode[i], b = runMode[i + 1];
    bool pair = (a == kQrNumeric && b == kQrAlphanumeric) || (a == kQrAlphanumeric && b == kQrNumeric);
    int merged = RunCost(kQrAlphanumeric, runLength[i] + runLength[i + 1], g);
    if (!pair || merged >= cost(i) + cost(i + 1)) {
      ++i;
      continue;
    }
    // Zero stands for "not possible or not better", which works because a real cost is never zero.
    // Both sides of the comparison below count the byte run too, so that they cover the same
    // bytes.
    int front = 0, back = 0;
    if (isByte(i - 1)) {
      front = RunCost(kQrByte, runLength[i - 1] + runLength[i], g) + cost(i + 1);
      if (front > merged + cost(i - 1)) front = 0;
    }
    if (isByte(i + 2)) {
      back = cost(i) + RunCost(kQrByte, runLength[i + 1] + runLength[i + 2], g);
      if (back > merged + cost(i + 2)) back = 0;
    }
    // On equal cost the byte run behind the pair wins over the one in front.
    bool takeFront = front && (!back || front < back);
    bool takeBack = back && !takeFront;
    if (takeFront) {
      Absorb(i - 1, i);
    } else if (takeBack) {
      runMode[i + 1] = kQrByte;
      Absorb(i + 1, i + 2);
    } else {
      // Alphanumeric neighbours are taken in as well, so that two runs of the same mode never
      // stand side by side.
      if (i + 2 < runCount && runMode[i + 2] == kQrAlphanumeric) Absorb(i + 1, i + 2);
      runMode[i] = kQrAlphanumeric;
      Absorb(i, i + 1);
      if (i > 0 && runMode[i - 1] == kQrAlphanumeric) Absorb(i - 1, i);
    }
  }
}

// Turns a pair of runs into one byte run when that saves bits. With an 8-bit count, three bytes
// and one digit cost 36 + 18 = 54 bits apart and 44 joined.
void QrEncoder::MergeTowardsBytes(int g) {
  auto cost = [&](int i) { return RunCost(static_cast<QrMode>(runMode[i]), runLength[i], g); };
  auto isByte = [&](int i) { return i >= 0 && i < runCount && runMode[i] == kQrByte; };
  const int byteHeader = 4 + qr_tables::kCountWidth[kQrByte][g];
  for (int i = 0; i < runCount - 1;) {
    int separate = cost(i) + cost(i + 1);
    int joined = RunCost(kQrByte, runLength[i] + runLength[i + 1], g);
    // A byte run already beside the pair will swallow it, so the joined run needs no header of its
    // own. With byte runs on both sides a second header is saved.
    if (isByte(i - 1)) joined -= byteHeader;
    if (isByte(i + 2)) joined -= byteHeader;
    if (joined >= separate) {
      ++i;
      continue;
    }
    if (isByte(i - 1)) {
      Absorb(i - 1, i);
      // The pair's first run is now part of the byte run before it, so i moves back to that run
      // and i + 1 is again the pair's second run.
      --i;
    }
    if (isByte(i + 2)) Absorb(i + 1, i + 2);
    runMode[i] = kQrByte;
    Absorb(i, i + 1);
    // Steps back because the grown byte run may now make it worthwhile to absorb the run before
    // it.
    if (i > 0) --i;
  }
}

// Writes the lowest bits of value, highest first. A stream length of -1 marks an overflow and
// makes later calls do nothing, so BuildStream needs to test it only once at its end.
void QrEncoder::Append(unsigned value, int bits) {
  if (streamBits < 0) return;
  if (streamBits + bits > kStreamBits) {
    streamBits = -1;
    return;
  }
  for (int b = bits - 1; b >= 0; --b) {
    if ((value >> b) & 1) stream[streamBits >> 3] |= static_cast<unsigned char>(0x80 >> (streamBits & 7));
    ++streamBits;
  }
}

bool QrEncoder::BuildStream(const unsigned char* bytes, int g) {
  // Append only sets bits, so the buffer must be zero before each attempt; EncodeData may build
  // the stream once per group.
  std::memset(stream, 0, sizeof stream);
  streamBits = 0;
  static constexpr unsigned kIndicator[4] = {1, 2, 4, 8};
  int p = 0;
  for (int r = 0; r < runCount; ++r) {
    QrMode mode = static_cast<QrMode>(runMode[r]);
    int n = runLength[r];
    const unsigned char* s = bytes + p;
    Append(kIndicator[mode], 4);
    // Run lengths are in bytes, but the count field of a Kanji run counts characters.
    Append(static_cast<unsigned>(mode == kQrKanji ? n / 2 : n), qr_tables::kCountWidth[mode][g]);
    switch (mode) {
      case kQrNumeric:
        for (int k = 0; k < n; k += 3) {
          int take = n - k < 3 ? n - k : 3;
          unsigned value = 0;
          for (int t = 0; t < take; ++t) value = value * 10 + static_cast<unsigned>(s[k + t] - '0');
          // Three digits fit in 10 bits, a remaining two in 7 and a single one in 4, the same
          // figures RunCost uses.
          Append(value, take == 3 ? 10 : take == 2 ? 7 : 4);
        }
        break;
      case kQrAlphanumeric:
        for (int k = 0; k < n; k += 2) {
          if (k + 1 < n)
            Append(static_cast<unsigned>(45 * AlphanumericValue(s[k]) + AlphanumericValue(s[k + 1])), 11);
          else
            Append(static_cast<unsigned>(AlphanumericValue(s[k])), 6);
        }
        break;
      case kQrByte:
        for (int k = 0; k < n; ++k) Append(s[k], 8);
        break;
      case kQrKanji:
        for (int k = 0; k + 1 < n; k += 2) {
          unsigned c = (static_cast<unsigned>(s[k]) << 8) | s[k + 1];
          // Closes up the two Shift JIS ranges. 0x935F becomes 0x121F, then 0x12 * 0xC0 + 0x1F =
          // 0xD9F, which fits in 13 bits.
          c -= (c >= 0x8140 && c <= 0x9FFC) ? 0x8140 : 0xC140;
          Append(((c >> 8) & 0xFF) * 0xC0 + (c & 0xFF), 13);
        }
        break;
    }
    p += n;
  }
  return streamBits >= 0;
}

void QrEncoder::BuildCodewords() {
  const int capacity = QrDataCodewords(version, level);
  // Terminator, the rest of the byte, then the pad codewords.
  int room = capacity * 8 - streamBits;
  // The terminator is cut short when fewer than four bits are left. The bits up to the next byte
  // boundary are zero already, as BuildStream cleared the buffer.
  if (room > 0) Append(0, room < 4 ? room : 4);
  int used = (streamBits + 7) / 8;
  for (int k = used, pad = 0; k < capacity; ++k, pad ^= 1) stream[k] = pad ? 0x11 : 0xEC;

  const int total = qr_tables::TotalCodewords(version);
  const int blocks = qr_tables::kBlockCount[level][version];
  const int ecc = qr_tables::kEccPerBlock[level][version];
  // The codewords rarely divide evenly, so the last total % blocks blocks hold one data codeword
  // more. Version 5 at level 2 has 134 codewords in 4 blocks with 18 for correction each: two
  // blocks of 15 data codewords and two of 16.
  const int shortBlocks = blocks - total % blocks;
  const int shortData = total / blocks - ecc;  // the second group's blocks hold one more
  codewordCount = total;

  unsigned char generator[30];
  Generator(ecc, generator);
  int dataOffset = 0;
  for (int b = 0; b < blocks; ++b) {
    int length = shortData + (b < shortBlocks ? 0 : 1);
    // Data position k of block b.
    for (int k = 0; k < length; ++k) {
      // Blocks are interleaved codeword by codeword. The extra codeword of the longer blocks comes
      // after all full rounds, where the short blocks have none: in the example above, blocks 2
      // and 3 put theirs at 60 and 61.
      int at = k < shortData ? k * blocks + b : shortData * blocks + (b - shortBlocks);
      codewords[at] = stream[dataOffset + k];
    }
    ReedSolomon(stream + dataOffset, length, generator, ecc, rsWork);
    for (int k = 0; k < ecc; ++k) codewords[capacity + k * blocks + b] = rsWork[k];
    dataOffset += length;
  }
}

// Overwrites the whole cell, so a later pattern replaces an earlier one. The function flag keeps
// PlaceCodewords and ApplyMask away from the cell.
void QrEncoder::SetFunction(int x, int y, bool dark) {
  matrix[x][y] = static_cast<std::uint8_t>(kQrFunction | (dark ? kQrFunctionDark : 0));
}

void QrEncoder::PlaceFunctionPatterns() {
  std::memset(matrix, 0, sizeof matrix);
  // Finder patterns with their light separators.
  const int corners[3][2] = {{0, 0}, {size - 7, 0}, {0, size - 7}};
  for (const auto& corner : corners) {
    for (int dy = -1; dy <= 7; ++dy) {
      for (int dx = -1; dx <= 7; ++dx) {
        int x = corner[0] + dx, y = corner[1] + dy;
        if (x < 0 || y < 0 || x >= size || y >= size) continue;
        int ring = dx < 0 || dy < 0 || dx > 6 || dy > 6 ? -1
                   : (dx == 0 || dx == 6 || dy == 0 || dy == 6) ? 0
                   : (dx == 1 || dx == 5 || dy == 1 || dy == 5) ? 1
                                                                : 2;
        SetFunction(x, y, ring == 0 || ring == 2);
      }
    }
  }
  // Format areas, light until the format is written.
  for (int k = 0; k <= 8; ++k) {
    // Reserves the cells before the data is placed. This also blanks (8, 6) and (6, 8), which
    // belong to the timing patterns and are set dark again by the loop at the end.
    SetFunction(8, k, false);
    SetFunction(k, 8, false);
  }
  for (int k = 0; k < 8; ++k) SetFunction(size - 1 - k, 8, false);
  for (int k = 0; k < 8; ++k) SetFunction(8, size - 1 - k, false);
  // Version information.
  if (version >= 7) {
    // Six version bits and twelve check bits, written twice: in a block three columns wide left of
    // the top right finder, and mirrored above the bottom left one.
    int bits = Bch(version, 6, 0x1F25, 13);
    for (int i = 0; i < 18; ++i) {
      bool dark = (bits >> i) & 1;
      int a = size - 11 + i % 3, b = i / 3;
      SetFunction(a, b, dark);
      SetFunction(b, a, dark);
    }
  }
  // Alignment patterns.
  const unsigned char* centres = qr_tables::kAlignment[version];
  for (int i = 0; i < 8 && centres[i]; ++i) {
    for (int j = 0; j < 8 && centres[j]; ++j) {
      int cx = centres[i], cy = centres[j];
      // A centre that is already taken lies in a finder corner and gets no pattern. The timing
      // patterns must come later, or the centres on row and column 6 would be skipped here too;
      // where they cross, both give the same colours.
      if (matrix[cx][cy] & kQrFunction) continue;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          SetFunction(cx + dx, cy + dy, dx == -2 || dx == 2 || dy == -2 || dy == 2 || (dx == 0 && dy == 0));
    }
  }
  // Timing patterns.
  for (int k = 8; k <= size - 9; ++k) {
    SetFunction(k, 6, k % 2 == 0);
    SetFunction(6, k, k % 2 == 0);
  }
}

// Fills the free cells in two-column strips from the right edge, going up and down in turn. Cells
// left after the last codeword keep a zero data bit but are still masked.
void QrEncoder::PlaceCodewords() {
  const int bits = codewordCount * 8;
  int i = 0;
  for (int right = size - 1; right >= 1; right -= 2) {
    // Column 6 is the vertical timing pattern, so the strips left of it shift by one: 8 and 7,
    // then 5 and 4.
    if (right == 6) right = 5;
    bool upward = ((right + 1) & 2) == 0;
    for (int vert = 0; vert < size; ++vert) {
      int y = upward ? size - 1 - vert : vert;
      for (int j = 0; j < 2; ++j) {
        int x = right - j;
        if (matrix[x][y] & kQrFunction) continue;
        if (i < bits && ((codewords[i >> 3] >> (7 - (i & 7))) & 1)) matrix[x][y] |= kQrDataBit;
        ++i;
      }
    }
  }
}

void QrEncoder::ApplyMask(int m) {
  for (int x = 0; x < size; ++x) {
    for (int y = 0; y < size; ++y) {
      std::uint8_t& module = matrix[x][y];
      if (module & kQrFunction) continue;
      // The colour is derived from the stored data bit, which stays untouched, so masks can be
      // applied one after another without undoing the last.
      bool dark = ((module & kQrDataBit) != 0) != MaskBit(m, y, x);
      module = static_cast<std::uint8_t>((module & ~kQrDataDark) | (dark ? kQrDataDark : 0));
    }
  }
}

void QrEncoder::WriteFormat(int m) {
  static constexpr int kIndicator[4] = {1, 0, 3, 2};
  // The XOR keeps the word from being all light: level 1 with mask 0 gives zero before it and
  // 0x5412 after.
  int bits = Bch((kIndicator[level] << 3) | m, 5, 0x537, 11) ^ 0x5412;
  auto bit = [&](int i) { return ((bits >> i) & 1) != 0; };
  for (int i = 0; i <= 5; ++i) SetFunction(8, i, bit(i));
  // Row 6, and column 6 in the loop for bits 9 to 14, is left out because the timing patterns
  // cross there.
  SetFunction(8, 7, bit(6));
  SetFunction(8, 8, bit(7));
  SetFunction(7, 8, bit(8));
  for (int i = 9; i < 15; ++i) SetFunction(14 - i, 8, bit(i));
  for (int i = 0; i < 8; ++i) SetFunction(size - 1 - i, 8, bit(i));
  for (int i = 8; i < 15; ++i) SetFunction(8, size - 15 + i, bit(i));
  // This module is dark in every symbol and carries no format bit.
  SetFunction(8, size - 8, true);
}

// The penalty of the current matrix; lower is better. It reads final colours, so the mask and its
// format bits must be in place first.
int QrEncoder::Score() const {
  int score = 0;
  // Runs of five or more and finder-like sequences, along rows then columns.
  for (int pass = 0; pass < 2; ++pass) {
    for (int line = 0; line < size; ++line) {
      auto at = [&](int k) { return pass == 0 ? Dark(k, line) : Dark(line, k); };
      // Positions outside the symbol count as light, so a finder-like sequence at the edge is
      // found too.
      auto light = [&](int k) { return k < 0 || k >= size || !at(k); };
      int run = 1;
      // Runs one step past the end so that the last run of the line is closed and counted. A run
      // of 5 costs 3, and each further module 1.
      for (int k = 1; k <= size; ++k) {
        if (k < size && at(k) == at(k - 1)) {
          ++run;
          continue;
        }
        if (run >= 5) score += run - 2;
        run = 1;
      }
      for (int k = 0; k + 7 <= size; ++k) {
        if (!(at(k) && !at(k + 1) && at(k + 2) && at(k + 3) && at(k + 4) && !at(k + 5) && at(k + 6)))
          continue;
        // Both neighbours of the sequence must be light, and on at least one side the light
        // stretch must be four modules long.
        if (!light(k - 1) || !light(k + 7)) continue;
        bool before = light(k - 2) && light(k - 3) && light(k - 4);
        bool after = light(k + 8) && light(k + 9) && light(k + 10);
        if (before || after) score += 40;
      }
    }
  }
  // 2 x 2 squares of one colour.
  for (int x = 0; x + 1 < size; ++x)
    for (int y = 0; y + 1 < size; ++y) {
      bool c = Dark(x, y);
      if (Dark(x + 1, y) == c && Dark(x, y + 1) == c && Dark(x + 1, y + 1) == c) score += 3;
    }
  // Balance of light and dark.
  int lightCount = 0;
  for (int x = 0; x < size; ++x)
    for (int y = 0; y < size; ++y) lightCount += !Dark(x, y);
  int share = 100 * lightCount / (size * size);
  int off = share > 50 ? share - 50 : 50 - share;
  // Ten points for each full 5 percent away from an even split: 43 percent light is 7 off and
  // costs 10.
  score += off / 5 * 10;
  return score;
}

// A requested version of 0 means the smallest that fits, and a mask of -1 the one with the lowest
// penalty. A length of 0 or less means the text ends at its first null. False for arguments out of
// range, empty text, or data that does not fit.
bool QrEncoder::EncodeData(int lvl, int requested, bool autoExtend, int requestedMask, const char* text,
                           int length) {
  if (lvl < 0 || lvl > 3 || requested < 0 || requested > 40 || requestedMask < -1 || requestedMask > 7 || !text)
    return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (length <= 0) length = static_cast<int>(std::strlen(text));
  if (length == 0) return false;
  level = lvl;
  int chosen = 0;
  // Each group needs its own split and stream, because wider count fields change both the length
  // and which merges pay off. The search starts at the requested version's group, so a requested
  // version that is large enough always matches the stream's count widths.
  for (int g = GroupOf(requested == 0 ? 1 : requested); g < 3 && chosen == 0; ++g) {
    if (!Segment(bytes, length, g)) return false;  // more runs than the list holds
    if (!BuildStream(bytes, g)) continue;
    int needed = (streamBits + 7) / 8;
    for (int v = kGroupFirst[g]; v <= kGroupLast[g]; ++v)
      if (QrDataCodewords(v, level) >= needed) {
        chosen = v;
        break;
      }
  }
  if (chosen == 0) return false;
  // A requested version larger than needed is kept and filled with pad codewords; one that is too
  // small is raised only with autoExtend.
  if (requested >= chosen)
    chosen = requested;
  else if (requested != 0 && !autoExtend)
    return false;
  version = chosen;
  size = 4 * version + 17;

  BuildCodewords();
  PlaceFunctionPatterns();
  PlaceCodewords();
  mask = requestedMask;
  if (mask < 0) {
    int best = -1;
    for (int m = 0; m < 8; ++m) {
      ApplyMask(m);
      WriteFormat(m);
      int score = Score();
      // On equal scores the lowest mask number wins.
      if (best < 0 || score < best) {
        best = score;
        mask = m;
      }
    }
  }
  // After the trials the matrix still holds mask 7, so the chosen mask and its format bits are
  // written again.
  ApplyMask(mask);
  WriteFormat(mask);
  return true;
}

// Draws one pixel per module with a white border of quietZone pixels on each side. The block comes
// from calloc and passes to the caller, who releases it with free; null on failure.
PackedDib* RenderQrMatrixToDib(const char* bytes, int level, int quietZone) {
  if (!bytes || quietZone < 0) return nullptr;
  QrEncoder encoder;  // fixed buffers only, about 50 KB
  if (!encoder.EncodeData(level, 0, true, -1, bytes, 0)) return nullptr;
  const int width = encoder.size + 2 * quietZone;
  // DIB rows are padded to four bytes: 29 pixels need 87 bytes and take 88.
  const int stride = ((width * 24 + 31) & ~31) / 8;
  const size_t image = static_cast<size_t>(stride) * static_cast<size_t>(width);
  auto* block = static_cast<unsigned char*>(std::calloc(1, sizeof(BITMAPINFOHEADER) + image + 24));
  if (!block) return nullptr;
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block);
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = width;
  header->biHeight = width;
  header->biPlanes = 1;
  header->biBitCount = 24;
  header->biCompression = 0;  // BI_RGB
  header->biSizeImage = static_cast<std::uint32_t>(image);
  unsigned char* pixels = block + sizeof(BITMAPINFOHEADER);
  // Starts all white, border included, so that only dark modules have to be drawn.
  std::memset(pixels, 0xFF, image);
  for (int y = 0; y < encoder.size; ++y) {
    // Rows are stored bottom-up.
    unsigned char* row = pixels + static_cast<size_t>(width - 1 - (quietZone + y)) * static_cast<size_t>(stride);
    for (int x = 0; x < encoder.size; ++x)
      if (encoder.Dark(x, y)) std::memset(row + 3 * (quietZone + x), 0, 3);
  }
  return header;
}

PackedDib* EncodeQrSymbolToDib(const char16_t* text, int level, int quietZone) {
  if (!text || !*text) return nullptr;
  int needed = plat::WideToMultiByte(plat::kCpThreadAcp, 0, text, -1, nullptr, 0);
  // The count includes the terminating null, so 1 means no characters and 0 a failed conversion.
  if (needed <= 1) return nullptr;
  char* bytes = static_cast<char*>(std::malloc(static_cast<size_t>(needed)));
  if (!bytes) return nullptr;
  PackedDib* result = nullptr;
  // The bytes are in the thread's ANSI code page, and the encoder picks its modes from their
  // values. The buffer is freed below whether or not this succeeds.
  if (plat::WideToMultiByte(plat::kCpThreadAcp, 0, text, -1, bytes, needed) > 0)
    result = RenderQrMatrixToDib(bytes, level, quietZone);
  std::free(bytes);
  return result;
}
