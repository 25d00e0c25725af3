// The CCITT Group 4 data of a two-colour picture as a PDF image stream
// holds it (CCITTFaxDecode with K -1 and BlackIs1 false): rows from the
// top, each decoded sample the picture's colour index.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/packed_dib.h"

// Empty for a picture that is not 1 bit deep or when coding fails.
std::vector<uint8_t> PdfGroup4Data(const PackedDib* dib, const uint8_t* bits);
