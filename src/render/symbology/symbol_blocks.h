// The attached pattern blocks of symbology records: packed DIBs (first int32
// 40: header, colour table of biClrUsed entries, bottom-up rows padded to 4
// bytes) and vector-symbol blocks (first int32 56: a 56-byte header and
// parts of 116 + 24 n bytes). Every block is one allocation of the block
// allocator below; all code that makes or frees a block uses it.
#pragma once
#include <cstdint>
#include <vector>

class CFile;

constexpr int32_t kSymbolDibHeaderSize = 40;
constexpr int32_t kVSymbolHeaderSize = 56;
constexpr int32_t kVSymbolStyleSize = 108;
constexpr int32_t kVSymbolPartHead = 116;  // kind, count, style
constexpr int32_t kVSymbolPointSize = 24;

// One part of a vector symbol, checked to lie within its block: the kind
// word (bits 0-3: 1 polyline, 2 polygon; 0x10 circle), the point count, the
// 108-byte style record and the points (x, y, z doubles, mm).
struct VSymbolPart {
  int32_t kind;
  int32_t count;
  const uint8_t* style;
  const uint8_t* points;
  bool IsLine() const { return (kind & 0xF) == 1; }
  bool IsCircle() const { return (kind & 0x10) != 0; }
  double X(int i) const;
  double Y(int i) const;
};
// The parts of a vector-symbol block of `size` bytes in block order; a part
// that would run past the block ends the walk.
std::vector<VSymbolPart> VSymbolParts(const uint8_t* block, uint64_t size);

// A zero-filled block of the given size (null when it cannot be had).
uint8_t* SymbolBlockAlloc(uint64_t size);
void SymbolBlockFree(void* block);

int GetDibRowBytes(int64_t bits);
// 40 + 4 x biClrUsed + |biHeight| x row bytes; 0 for null.
uint64_t GetDibBlockSize(const uint8_t* dib);
uint8_t* CopyDibBlock(const uint8_t* dib);
void WriteDibBlock(CFile* file, const uint8_t* dib);
// Reads a DIB block; biClrUsed 0 at 8 bits or fewer is completed to
// 2^biBitCount. Null on a short read or a block larger than the file holds.
uint8_t* ReadDibBlock(CFile* file);

// The normalised copy of a vector-symbol block of `available` bytes: every
// part re-laid field by field, undefined style bytes zero. Null when the
// header or any part does not lie within the block; *size receives the copy's
// size (0 on failure).
uint8_t* NormalizeVSymbol(const uint8_t* block, uint64_t available, uint32_t* size);

// Writes a DIB unchanged or a vector symbol normalised; nothing (0) for a null
// block or a size of 16 or less. Answers the bytes written.
uint32_t WritePatternBlock(CFile* file, const uint8_t* block, uint32_t size);
// Reads size bytes; a DIB is kept as read, anything else becomes its
// normalised copy and *size that copy's size. Null and size 0 on failure.
uint8_t* ReadPatternBlock(CFile* file, uint32_t* size);
// The vector symbol of an arc pen: size 0 gives null, else always normalised.
uint8_t* ReadVSymbolBlock(CFile* file, uint32_t* size);
