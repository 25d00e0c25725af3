// The legacy object-file forms that readers fall back to: the 496-byte
// legacy header with its position-weighted checksum, signature, version byte
// and optional scrambled password, and the 420-byte legacy coordinate block.
// Both are read, never written.
//
// Legacy header (little-endian):
//   0    int32  size, 496
//   4    int32  legacy kind code
//   8    int32  checksum of bytes 16-495 as stored
//   12   int32  required reader level in bits 0-14 (only 0 is read)
//   16   16 bytes, zero-terminated signature "Orvista Ver5" or "Orvista Ver4"
//   32   int8   body version
//   240  zero-terminated 8-bit password, empty when none
// In a password-protected file bytes 16-495 are scrambled with the legacy key.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class CFile;

constexpr int kOrvLegacyHeaderSize = 496;

// Legacy kind codes.
enum OrvLegacyKind : int32_t {
  kOrvLegacyProject = 0,
  kOrvLegacyLayer = 1,
  kOrvLegacyTable = 2,
  kOrvLegacyImage = 3,
  kOrvLegacyMeshManager = 5,
  kOrvLegacyRenderParams = 10,
  kOrvLegacyVectorBackground = 11,
  kOrvLegacyDispMode = 13,
};

// The legacy checksum: each byte, rotated left-with-carry-in of bit 7 as
// many times as its index, times (index + 1), summed in 32 bits.
uint32_t OrvLegacyHeaderSum(const uint8_t* bytes, size_t count);

// Verifies a 496-byte header in memory: 1 when accepted (a protected header
// is then left unscrambled), else 0 with code 1001 (size or checksum), 1004
// (reader level above 0) or 1005 (password missing or wrong; the bytes are
// then as they were). password: null for none.
int OrvLegacyHeaderCheck(uint8_t* header, int* code, const char* password);

// Reads 496 bytes at the file's position and checks them: 0 with code 102
// for a short file, else as OrvLegacyHeaderCheck.
int OrvReadLegacyHeader(CFile* file, uint8_t* header, int* code, const char* password);

// Copies a 420-byte legacy coordinate block to the start of a 692-byte one;
// with a z pair stores its z offset and z factor, without one a z factor of
// 1.0; the tolerance becomes 1e-15.
void OrvCopyCoordBlock(uint8_t* target, const uint8_t* legacy, const double* zPair);

// The legacy scrambling key in force (a built-in key setting).
std::string OrvLegacyHeaderKey();
