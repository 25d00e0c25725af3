// Windows metafiles (WMF, with or without the 22-byte placeable header)
// translated into enhanced-metafile bytes; empty when the bytes are no
// Windows metafile or hold a record without a counterpart here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<uint8_t> OrvWmfBytesToEmf(const uint8_t* bytes, size_t size);
