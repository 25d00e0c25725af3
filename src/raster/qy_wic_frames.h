// The frame decoders behind QyWIC: the first frame of encoded bytes with the
// pixel format it is stored in, its palette and resolution, and its pixels
// as top-down rows padded to four bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "raster/qy_wic.h"

enum class WicPixelFormat { k24Bgr, k24Rgb, k32Cmyk, k32Rgba, k32Bgr, k32Bgra, k8Indexed, k4Indexed, k2Indexed,
                            k1Indexed, kOther };

struct WicFrame {
  int width = 0, height = 0;
  WicPixelFormat format = WicPixelFormat::kOther;
  std::vector<uint32_t> palette;  // alpha, red, green, blue from the top byte down
  double dpiX = 96, dpiY = 96;
  std::vector<uint8_t> pixels;    // top row first, QyDibStride(width x bits) bytes a row
};

// Bits per pixel of an accepted format, 0 for kOther.
int WicFormatBits(WicPixelFormat format);
// Decodes the frame: 0, or the code of the failing step (-2 no decoder,
// -3 not this container or a damaged header, -8 a format not accepted,
// -9 no memory, -10 the pixels did not decode).
int WicDecodeFrame(QyWicCodec codec, const uint8_t* data, size_t size, WicFrame* frame);
// Runs a codec program of the HD Photo and HEIF packages on scratch files
// (an argument vector, no shell) for at most 60 seconds, its CPU time and
// the size of what it writes bounded: a hostile file may make it spin or
// write without end. True when it ended with exit code 0.
bool WicRunCodecProgram(const std::vector<std::string>& argv);
// The encoded bytes of 24- or 32-bit blue-green-red(-alpha) top-down rows;
// empty when the container has no encoder here or the encoder fails.
std::vector<uint8_t> WicEncodeFrame(QyWicCodec codec, int width, int height, int bits, const uint8_t* rows,
                                    uint32_t stride, double dpiX, double dpiY, double quality);
