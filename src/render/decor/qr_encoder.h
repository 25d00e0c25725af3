// QR Code symbols (model 2, versions 1 to 40, levels L, M, Q and H) from a
// text, handed back as a 24-bit bitmap block with one pixel per module.
//
// Levels as callers pass them: 0 L, 1 M, 2 Q, 3 H. The encoder works in the
// fixed buffers of its record, sized for version 40, and allocates nothing;
// the only allocation is the bitmap block the caller frees with std::free.
#pragma once
#include <cstdint>

#include "graphics/packed_dib.h"

// Module flags of QrEncoder::matrix.
constexpr std::uint8_t kQrFunction = 0x20;      // finder, separator, timing, alignment, format, version
constexpr std::uint8_t kQrFunctionDark = 0x10;  // a dark function module
constexpr std::uint8_t kQrDataBit = 0x02;       // data bit set, before masking
constexpr std::uint8_t kQrDataDark = 0x01;      // dark data module after masking
inline bool QrModuleDark(std::uint8_t flags) { return (flags & 0x11) != 0; }

// Run modes.
enum QrMode : std::uint8_t { kQrNumeric = 0, kQrAlphanumeric = 1, kQrByte = 2, kQrKanji = 3 };

class QrEncoder {
 public:
  static constexpr int kMaxSize = 177;
  static constexpr int kMaxRuns = 2956;
  static constexpr int kStreamBytes = 2956;
  static constexpr int kStreamBits = kStreamBytes * 8;
  static constexpr int kMaxCodewords = 3706;

  // Encodes length bytes (length <= 0: up to the NUL). version 0 takes the
  // smallest that fits; a smaller one than fits fails unless autoExtend.
  // mask -1 chooses the mask of the lowest penalty (ties: the lower number).
  bool EncodeData(int level, int version, bool autoExtend, int mask, const char* bytes, int length);

  // Penalty of the symbol in the matrix as it stands.
  int Score() const;
  bool Dark(int x, int y) const { return QrModuleDark(matrix[x][y]); }

  // Runs of the last classification and merging (for the chosen group).
  int RunCount() const { return runCount; }
  QrMode RunMode(int i) const { return static_cast<QrMode>(runMode[i]); }
  int RunLength(int i) const { return runLength[i]; }
  int StreamBits() const { return streamBits; }

  int level = 1;
  int version = 0;
  int mask = -1;
  int size = 0;

  // Bit cost of a run of n input bytes in version group g (0: 1-9, 1: 10-26,
  // 2: 27-40).
  static int RunCost(QrMode mode, int n, int group);

  // Classification and both merging passes with group g's count widths;
  // false when the input makes more runs than the list holds.
  bool Segment(const unsigned char* bytes, int length, int group);

 private:
  bool BuildStream(const unsigned char* bytes, int group);
  void Append(unsigned value, int bits);
  void RemoveRun(int i);
  void Absorb(int into, int from);
  void MergeNumericAlphanumeric(int group);
  void MergeTowardsBytes(int group);
  void BuildCodewords();
  void PlaceFunctionPatterns();
  void PlaceCodewords();
  void ApplyMask(int m);
  void WriteFormat(int m);
  void SetFunction(int x, int y, bool dark);

  std::uint8_t runMode[kMaxRuns];
  int runLength[kMaxRuns];
  int runCount = 0;
  unsigned char stream[kStreamBytes];
  int streamBits = 0;
  unsigned char codewords[kMaxCodewords];
  int codewordCount = 0;
  unsigned char rsWork[153];

 public:
  // [x][y]: x the column from the left, y the row from the top.
  std::uint8_t matrix[kMaxSize][kMaxSize];
};

// Data codewords of a version (1-40) at a level (0-3); 0 outside.
int QrDataCodewords(int version, int level);

// Encodes the bytes up to the NUL at the level (version and mask chosen) and
// draws them with a quiet zone of quietZone modules; null when encoding fails.
PackedDib* RenderQrMatrixToDib(const char* bytes, int level, int quietZone);
// The same for a UTF-16 text, converted first to the thread's ANSI code page
// (Shift_JIS here, so Japanese texts use the Kanji mode).
PackedDib* EncodeQrSymbolToDib(const char16_t* text, int level, int quietZone);
