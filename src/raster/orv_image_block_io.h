// Shared pieces of the image block readers: bounded reads of entries and
// pixel data from a file, and zlib streams between CFile and memory.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/packed_dib.h"

class CFile;
class QyProgress;

namespace orv_image_block {

// Directory entries of the image block layouts (the legacy 888-byte record
// numbers its entries alike).
enum Entry : int {
  kEntryTitle = 0,
  kEntryControlPoints = 1,
  kEntryMask = 2,
  kEntryCompanion = 3,
  kEntryNested = 4,
  kEntryMemo = 7,
  kEntryParams = 8,
  kEntryXmlObject = 9,
  kEntryAux = 10,
  kEntryIdBlobs = 11,
  kEntryNamedBlobs = 12,
  kEntryNamedTexts = 13,
  kEntryPixels = 31,
};


int64_t Pos(CFile* file);
// Seeks to a position; one before the start (or base + offset beyond the
// 64-bit range) goes to the end, where every read comes back empty.
void SeekTo(CFile* file, int64_t position);
void SeekAt(CFile* file, int64_t base, int64_t offset);
// base + offset when it lies inside the file (its end included), else -1.
int64_t PlaceOf(CFile* file, int64_t base, int64_t offset);
// Bytes left in the file from a position (0 when beyond the end).
uint64_t BytesLeft(CFile* file, int64_t position);
// Reads count bytes in pieces of at most 1 MiB, reporting each piece to the
// progress object; answers the bytes read.
uint64_t ReadPieces(CFile* file, uint8_t* to, uint64_t count, QyProgress* progress);
void WritePieces(CFile* file, const uint8_t* from, uint64_t count, QyProgress* progress);
// Inflates at most `stored` bytes of the file (all that is left when 0)
// into the buffer; the bytes produced, -1 when the stream is broken or
// produced more than the capacity.
int64_t InflateFromFile(CFile* file, int64_t stored, uint8_t* to, int64_t capacity, QyProgress* progress);
// Deflates the bytes into the file at its position; the bytes written, 0 on
// failure. File exceptions pass to the caller.
int64_t DeflateToFile(CFile* file, const uint8_t* from, int64_t length, QyProgress* progress);
// The PackedDib size a stored header gives (40 + colours x 4 + rows), 0
// for a header that no picture can have.
uint64_t PackedSizeOf(const BITMAPINFOHEADER& header);
// A new PackedDib of `size` bytes read at the file's position: raw when
// `stored` is 0 (fewer bytes: error shortCode), else inflated from `stored`
// bytes, or exploded from them when inflating does not give `size` bytes
// (anything but `size` bytes: 1003). The block must be the picture its
// own header describes (else 1003); 90 without memory. Claims beyond what
// the file can give fail before anything is allocated.
PackedDib* ReadPackedPixels(CFile* file, uint64_t size, int64_t stored, int shortCode, int* error,
                            QyProgress* progress);
// A transparency mask of the header's size read raw (count 1 or a length of
// at least the count) or inflated; empty when it cannot be had.
std::vector<uint8_t> ReadMask(CFile* file, const BITMAPINFOHEADER& header, int64_t count, int64_t length);

}  // namespace orv_image_block
