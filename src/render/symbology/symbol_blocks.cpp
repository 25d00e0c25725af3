/*
 * Sizes, copies, reads and writes the two kinds of memory block a symbol carries:
 * device-independent bitmaps and vector symbols made of a header followed by variable-length
 * parts. A bitmap is measured from its own header, a vector symbol by walking its parts. Every
 * read checks the claimed size against the bytes left in the file before it allocates. Vector
 * symbols pass through one normalizing copy on both reading and writing, so undefined style bytes
 * do not travel. Blocks returned as raw pointers belong to the caller, who releases them with
 * SymbolBlockFree.
 */
#include "render/symbology/symbol_blocks.h"

#include <cstdlib>
#include <cstring>

#include "core/orv_le.h"
#include "platform/plat_file.h"

namespace {

// Bytes left between the file's position and its end.
uint64_t Remaining(CFile* file) {
  const uint64_t length = file->GetLength();
  const uint64_t position = file->GetPosition();
  // A position past the end gives 0, since the unsigned subtraction would otherwise wrap to a huge
  // count.
  return length > position ? length - position : 0;
}

// Blocks above this are refused outright: nothing the program stores comes near.
constexpr uint64_t kMaxBlockSize = 0x40000000u;

// Header, colour table at 4 bytes an entry, then the rows. A 10 x 5 bitmap at 24 bits has rows of
// 32 bytes and no colours: 40 + 0 + 160 = 200. A negative height marks top-down rows and counts by
// its absolute value; a negative width gives 0, which ReadDibBlock refuses.
uint64_t DibSizeFromHeader(const uint8_t* header) {
  const int64_t width = orv_le::GetI32(header + 4);
  int64_t height = orv_le::GetI32(header + 8);
  if (height < 0) height = -height;
  const int64_t bits = orv_le::GetU16(header + 14);
  const uint64_t colours = orv_le::GetU32(header + 32);
  if (width < 0) return 0;
  const uint64_t rows = static_cast<uint64_t>(height) * static_cast<uint64_t>(GetDibRowBytes(width * bits));
  return 40 + 4 * colours + rows;
}

void CopyPenStyle(const uint8_t* from, uint8_t* to) {
  // Caption, six int32, four bytes, twelve floats: every byte is defined.
  std::memcpy(to, from, kVSymbolStyleSize);
}

void CopyBrushStyle(const uint8_t* from, uint8_t* to) {
  // Bytes 50, 51 and those from 56 on are not copied below, so they stay zero whatever the source
  // held.
  std::memset(to, 0, kVSymbolStyleSize);
  std::memcpy(to, from, 32 + 16);   // caption, Range0, Range1, Color, ColorTP
  to[48] = from[48];                // Pattern
  to[49] = from[49];                // Alpha
  std::memcpy(to + 52, from + 52, 4);  // Mode, Alpha2, Gamma, GdiplusFlag
}

}  // namespace

uint8_t* SymbolBlockAlloc(uint64_t size) {
  // The 256 bytes of slack let a block of exactly the maximum size still get the few extra bytes
  // ReadBlockBytes adds.
  if (size == 0 || size > kMaxBlockSize + 256) return nullptr;
  return static_cast<uint8_t*>(std::calloc(1, static_cast<size_t>(size)));
}

void SymbolBlockFree(void* block) { std::free(block); }

// Rounds a row up to whole 32-bit words: 33 bits take 8 bytes.
int GetDibRowBytes(int64_t bits) { return static_cast<int>((bits + 31) / 32 * 4); }

uint64_t GetDibBlockSize(const uint8_t* dib) { return dib ? DibSizeFromHeader(dib) : 0; }

uint8_t* CopyDibBlock(const uint8_t* dib) {
  if (!dib) return nullptr;
  const uint64_t size = GetDibBlockSize(dib);
  uint8_t* copy = SymbolBlockAlloc(size);
  if (copy) std::memcpy(copy, dib, size);
  return copy;
}

// No length goes in front of the block; ReadDibBlock recovers it from the header.
void WriteDibBlock(CFile* file, const uint8_t* dib) {
  if (!dib) return;
  file->Write(dib, static_cast<unsigned>(GetDibBlockSize(dib)));
}

uint8_t* ReadDibBlock(CFile* file) {
  uint8_t header[kSymbolDibHeaderSize];
  if (file->Read(header, kSymbolDibHeaderSize) < static_cast<unsigned>(kSymbolDibHeaderSize)) return nullptr;
  const uint16_t bits = orv_le::GetU16(header + 14);
  // A zero colour count at 8 bits or fewer means a full table, 256 entries at 8 bits. It must be
  // filled in before the size is computed, or the table would be left out.
  if (orv_le::GetU32(header + 32) == 0 && bits <= 8) orv_le::PutU32(header + 32, 1u << bits);
  const uint64_t size = DibSizeFromHeader(header);
  // The lower bound comes first so that the subtraction after it cannot wrap.
  if (size < static_cast<uint64_t>(kSymbolDibHeaderSize) || size > kMaxBlockSize ||
      size - kSymbolDibHeaderSize > Remaining(file)) {
    // Leaves the file at its end, so that later reads find no data instead of taking up in the
    // middle of a refused block.
    file->Seek(0, CFile::end);
    return nullptr;
  }
  uint8_t* block = SymbolBlockAlloc(size);
  if (!block) return nullptr;
  std::memcpy(block, header, kSymbolDibHeaderSize);
  const unsigned rest = static_cast<unsigned>(size - kSymbolDibHeaderSize);
  if (rest != 0 && file->Read(block + kSymbolDibHeaderSize, rest) < rest) {
    SymbolBlockFree(block);
    return nullptr;
  }
  return block;
}

// Checks the whole chain of parts first, then copies it, so the second loop needs no bounds tests.
// Bytes after the last part are dropped, so the result can be shorter than the input. One bad part
// refuses the whole block, with the size left at 0.
uint8_t* NormalizeVSymbol(const uint8_t* block, uint64_t available, uint32_t* size) {
  if (size) *size = 0;
  if (!block || available < static_cast<uint64_t>(kVSymbolHeaderSize)) return nullptr;
  const int32_t parts = orv_le::GetI32(block + 44);
  if (parts < 0) return nullptr;
  // Walk the parts by their counts; each must lie within the block.
  uint64_t total = kVSymbolHeaderSize;
  for (int32_t i = 0; i < parts; ++i) {
    if (total + kVSymbolPartHead > available) return nullptr;
    const int32_t points = orv_le::GetI32(block + total + 4);
    if (points < 0) return nullptr;
    const uint64_t partSize = kVSymbolPartHead + static_cast<uint64_t>(points) * kVSymbolPointSize;
    if (total + partSize > available) return nullptr;
    total += partSize;
  }
  uint8_t* copy = SymbolBlockAlloc(total);
  if (!copy) return nullptr;
  std::memcpy(copy, block, kVSymbolHeaderSize);
  uint64_t at = kVSymbolHeaderSize;
  for (int32_t i = 0; i < parts; ++i) {
    const uint8_t* from = block + at;
    uint8_t* to = copy + at;
    const int32_t kind = orv_le::GetI32(from);
    const int32_t points = orv_le::GetI32(from + 4);
    orv_le::PutI32(to, kind);
    orv_le::PutI32(to + 4, points);
    // Only the low four bits choose the style layout: kind 0x11 is a pen as much as kind 1.
    if ((kind & 0xF) == 1) {
      CopyPenStyle(from + 8, to + 8);
    } else {
      CopyBrushStyle(from + 8, to + 8);
    }
    const uint64_t pointBytes = static_cast<uint64_t>(points) * kVSymbolPointSize;
    std::memcpy(to + kVSymbolPartHead, from + kVSymbolPartHead, pointBytes);
    at += kVSymbolPartHead + pointBytes;
  }
  if (size) *size = static_cast<uint32_t>(total);
  return copy;
}

uint32_t WritePatternBlock(CFile* file, const uint8_t* block, uint32_t size) {
  if (!block || size <= 16) return 0;
  // The first integer tells the kinds apart: a bitmap starts with its header size.
  if (orv_le::GetI32(block) == kSymbolDibHeaderSize) {
    const uint32_t written = static_cast<uint32_t>(GetDibBlockSize(block));
    file->Write(block, written);
    return written;
  }
  uint32_t normalSize = 0;
  uint8_t* normal = NormalizeVSymbol(block, size, &normalSize);
  if (!normal) return 0;
  file->Write(normal, normalSize);
  SymbolBlockFree(normal);
  return normalSize;
}

namespace {

// The 4 extra bytes stay zero and are not counted in the size.
uint8_t* ReadBlockBytes(CFile* file, uint32_t size) {
  if (size > Remaining(file) || size > kMaxBlockSize) {
    file->Seek(0, CFile::end);
    return nullptr;
  }
  uint8_t* buffer = SymbolBlockAlloc(static_cast<uint64_t>(size) + 4);
  if (!buffer) return nullptr;
  if (file->Read(buffer, size) < size) {
    SymbolBlockFree(buffer);
    return nullptr;
  }
  return buffer;
}

// Takes over the buffer and frees it whether or not normalizing succeeds.
uint8_t* Normalized(uint8_t* buffer, uint32_t* size) {
  uint32_t normalSize = 0;
  uint8_t* normal = NormalizeVSymbol(buffer, *size, &normalSize);
  SymbolBlockFree(buffer);
  *size = normalSize;
  // Offset 48 holds the byte count after the header, renewed because the length may have changed.
  if (normal) orv_le::PutI32(normal + 48, static_cast<int32_t>(normalSize) - kVSymbolHeaderSize);
  return normal;
}

}  // namespace

uint8_t* ReadPatternBlock(CFile* file, uint32_t* size) {
  uint8_t* buffer = ReadBlockBytes(file, *size);
  if (!buffer) {
    *size = 0;
    return nullptr;
  }
  if (*size >= 4 && orv_le::GetI32(buffer) == kSymbolDibHeaderSize) {
    // A DIB keeps its bytes; its colour count is completed when the completed
    // block still lies within what was read, and a header that claims more
    // than was read is refused, so that sizing by the header never overruns.
    if (*size < static_cast<uint32_t>(kSymbolDibHeaderSize)) {
      SymbolBlockFree(buffer);
      *size = 0;
      return nullptr;
    }
    const uint16_t bits = orv_le::GetU16(buffer + 14);
    if (orv_le::GetU32(buffer + 32) == 0 && bits <= 8) {
      orv_le::PutU32(buffer + 32, 1u << bits);
      // Undoes the completion when the table was not stored. A 4 x 4 bitmap at 8 bits held in 56
      // bytes would grow to 40 + 1024 + 16 = 1080, so its count returns to 0.
      if (GetDibBlockSize(buffer) > *size) orv_le::PutU32(buffer + 32, 0);
    }
    if (GetDibBlockSize(buffer) > *size) {
      SymbolBlockFree(buffer);
      *size = 0;
      return nullptr;
    }
    return buffer;
  }
  return Normalized(buffer, size);
}

uint8_t* ReadVSymbolBlock(CFile* file, uint32_t* size) {
  if (*size == 0) return nullptr;
  uint8_t* buffer = ReadBlockBytes(file, *size);
  if (!buffer) {
    *size = 0;
    return nullptr;
  }
  return Normalized(buffer, size);
}

double VSymbolPart::X(int i) const { return orv_le::GetF64(points + 24 * i); }
double VSymbolPart::Y(int i) const { return orv_le::GetF64(points + 24 * i + 8); }

// The parts point into the block and are valid only as long as it is. Unlike NormalizeVSymbol, a
// malformed part ends the walk and the parts before it are still returned.
std::vector<VSymbolPart> VSymbolParts(const uint8_t* block, uint64_t size) {
  std::vector<VSymbolPart> parts;
  if (!block || size < static_cast<uint64_t>(kVSymbolHeaderSize)) return parts;
  const int32_t count = orv_le::GetI32(block + 44);
  uint64_t at = kVSymbolHeaderSize;
  for (int32_t i = 0; i < count; ++i) {
    if (at + kVSymbolPartHead > size) break;
    const int32_t points = orv_le::GetI32(block + at + 4);
    if (points < 0) break;
    const uint64_t partSize = kVSymbolPartHead + static_cast<uint64_t>(points) * kVSymbolPointSize;
    if (at + partSize > size) break;
    parts.push_back({orv_le::GetI32(block + at), points, block + at + 8, block + at + kVSymbolPartHead});
    at += partSize;
  }
  return parts;
}
