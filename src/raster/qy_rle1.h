// Two-level coding of 1-bit pictures: the 40-byte header and the colour
// table as they stand, then every row of the picture (in stored order)
// packed with byte runs: a control byte n of 0 to 127 is followed by n + 1
// literal bytes, one of -1 to -127 by one byte repeated 1 - n times; -128
// is skipped. Scanned line drawings pack to a small part of their rows.
#pragma once
#include <cstdint>

#include "graphics/packed_dib.h"

class CFile;
class QyProgress;

// Result code of a reader that found no memory for the picture.
inline constexpr int kQyRle1NoMemory = -3;

// Writes the coded picture at the file's position and answers the bytes
// written, 0 (code -1) for a picture that is not 1 bit deep. File
// exceptions pass to the caller.
int64_t QyRle1WriteDib(const PackedDib* dib, CFile* file, QyProgress* progress, int* code);
// Reads a coded picture of at most `storedSize` bytes from the file's
// position into a new block; null with code -3 without memory, -2 for coded
// data that is short or does not fill the rows exactly, -1 for a header that
// is not a 1-bit picture.
PackedDib* QyRle1ReadDib(CFile* file, int64_t storedSize, QyProgress* progress, int* code);
