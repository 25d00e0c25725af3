// A 32-bit image blended over a bitmap's pixels, unscaled and untransformed,
// in the drawing library's own arithmetic, without a painter.
#pragma once
#include <QImage>
#include <QPoint>

#include <cstdint>

// Blends `source` (ARGB32, premultiplied or not) with its upper-left corner
// at `at` over `target` (RGB32 or premultiplied ARGB32), cut to the target's
// bounds: the pixels an untransformed, unclipped QPainter::drawImage at `at`
// gives. False, with nothing done, for other formats.
bool PlatImageOver(QImage* target, const QPoint& at, const QImage& source);
// The rows of that blend for premultiplied pixels: `rows` rows of `count`
// pixels from `source` (rows `sourceStride` pixels apart, each readable for
// seven pixels past its `count`) over the 32-bit pixels from `target` (rows
// `stride` bytes apart), whose bytes up to `end` may be read and written back
// as they were. Transparent source pixels leave theirs as they are. Eight
// pixels at a time where the processor has AVX2, else four; `lanes` 4 asks
// for the narrower form everywhere, which gives the same pixels.
void PlatPixelsOver(std::uint8_t* target, qsizetype stride, const std::uint32_t* source, qsizetype sourceStride,
                    int count, int rows, const std::uint8_t* end, int lanes = 8);
// The rows of PlatPixelsOver for `lanes`, chosen once, for callers that
// blend many small stretches of pixels.
using PlatPixelsOverRows = void (*)(std::uint8_t* target, qsizetype stride, const std::uint32_t* source,
                                    qsizetype sourceStride, int count, int rows, const std::uint8_t* end);
PlatPixelsOverRows PlatPixelsOverFor(int lanes);
// A pixel premultiplied as the blend premultiplies the pixels of a plain
// ARGB32 image.
std::uint32_t PlatPremultiplied(std::uint32_t pixel);
