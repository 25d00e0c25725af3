// Nearest-neighbour resampling of a sub-image of a PackedDib.
#pragma once
#include <cstdint>

#include "graphics/packed_dib.h"

// ow x oh output of the source rectangle (sx, sy, sw, sh) in memory rows,
// same depth and colour table. `bits`, when given, are pixel rows read in
// place of the image's own (same layout). Output pixels outside the source
// keep 0xFF bytes (1 bit: the lighter entry of a two-colour image; 4 bits:
// nibble 15). The block carries two spare rows beyond the picture and is
// refused above 1 GiB. Null for bad sizes or a source wholly outside.
PackedDib* QyDibScaledSubImage(std::int32_t ow, std::int32_t oh, std::int32_t sx, std::int32_t sy,
                               std::int32_t sw, std::int32_t sh, const PackedDib* dib,
                               const std::uint8_t* bits = nullptr);

// The same with a source rectangle in doubles. When the source reaches beyond
// the image the output grows so that the visible part keeps the scale
// ow / visible width (and likewise in height). Refused above 128 MiB; 1-bit
// pixels outside the source are always bit 1.
PackedDib* QyDibScaledSubImageF(std::int32_t ow, std::int32_t oh, double sx, double sy, double sw,
                                double sh, const PackedDib* dib,
                                const std::uint8_t* bits = nullptr);

// Resampling in picture rows (sy counts from the top), from the image's own
// rows; rows and columns beyond the visible part keep 0xFF bytes.
PackedDib* QyDibScaledSubImageTopDown(std::int32_t ow, std::int32_t oh, std::int32_t sx,
                                      std::int32_t sy, std::int32_t sw, std::int32_t sh,
                                      const PackedDib* dib);

// Output sizes are halved while sw x 2 < ow, oh > sh x 2 and ow x oh > 24e6,
// then QyDibScaledSubImage; the caller stretches the result to the size asked.
PackedDib* QyDibCappedSubImage(std::int32_t ow, std::int32_t oh, std::int32_t sx, std::int32_t sy,
                               std::int32_t sw, std::int32_t sh, const PackedDib* dib,
                               const std::uint8_t* bits = nullptr);
// The same for QyDibScaledSubImageF (halving while ow > sw x 2, oh > sh x 2).
PackedDib* QyDibCappedSubImageF(std::int32_t ow, std::int32_t oh, double sx, double sy, double sw,
                                double sh, const PackedDib* dib,
                                const std::uint8_t* bits = nullptr);

// The capping rule alone: the output size QyDibCappedSubImage(F) resamples to.
void QyDibCapOutputSize(std::int32_t* ow, std::int32_t* oh, double sw, double sh, bool floatForm);
