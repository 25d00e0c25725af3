// A photo file's bytes, and writing bytes to a file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The whole file; nothing when it cannot be read.
std::optional<std::vector<uint8_t>> ReadPhotoFileBytes(const std::u16string& path);
// Writes the bytes as the file's whole content; false on any failure.
bool WritePhotoFileBytes(const std::u16string& path, const std::vector<uint8_t>& bytes);
