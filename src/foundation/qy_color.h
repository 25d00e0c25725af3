// Colour references (red in bits 0-7, green 8-15, blue 16-23) to the 32-bit
// 0xAARRGGBB values the GDI+ layer takes.
#pragma once
#include <cstdint>

// The colour with the given opacity; an alpha of 0 counts as opaque.
constexpr std::uint32_t QyColorToArgb(std::uint32_t color, std::uint8_t alpha) {
  const std::uint32_t a = alpha == 0 ? 255u : alpha;
  return (a << 24) | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}
// The low 24 bits with the opacity from the word's top byte (0 counting as opaque).
constexpr std::uint32_t QyColorRefToArgb(std::uint32_t word) {
  return QyColorToArgb(word & 0xFFFFFFu, static_cast<std::uint8_t>(word >> 24));
}
