// Lets projects hold their quick-shape and drawing-element objects
// (OrvQShape, OrvEShape) through the project module's codecs; start-up
// calls it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

void ShapeInstallProjectMembers();

// zlib streams of the drawing-element section: 1 on success.
int ShapeInflate(const uint8_t* data, size_t length, std::vector<uint8_t>* out);
int ShapeDeflate(const std::vector<uint8_t>& data, std::vector<uint8_t>* out);
