// The project module's codecs through which projects hold their quick-shape
// and drawing-element objects (OrvQShape through OrvSetQuickShapeCodec,
// OrvEShape through OrvSetDrawingElementCodec).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct OrvSketchCodec;

OrvSketchCodec ShapeQuickShapeCodec();
OrvSketchCodec ShapeDrawingElementCodec();

// zlib streams of the drawing-element section: 1 on success.
int ShapeInflate(const uint8_t* data, size_t length, std::vector<uint8_t>* out);
int ShapeDeflate(const std::vector<uint8_t>& data, std::vector<uint8_t>* out);
