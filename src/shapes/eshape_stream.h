// One string of the drawing elements' stream form: a 32-bit count of UTF-16
// units, then the units. The reader takes 1 .. 8192 units into the target
// (1); an empty string leaves the target as it was, and a longer one is
// skipped whole (0); a negative count or one beyond the stream's end stops
// the source.
#pragma once
#include <string>

namespace shape_bytes {
class ShapeByteSink;
class ShapeByteSource;
}  // namespace shape_bytes

void EShapeWriteString(shape_bytes::ShapeByteSink& io, const std::u16string& text);
int EShapeReadString(shape_bytes::ShapeByteSource& io, std::u16string& target);
