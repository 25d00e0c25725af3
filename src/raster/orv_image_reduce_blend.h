// Pixel utilities on in-memory images: 16-bit-per-sample pictures brought to
// 8 bits per sample, and the alpha blending of one image onto another.
#pragma once
#include "graphics/packed_dib.h"

class OrvImage;
class QyProgress;

// Flags of OrvImageReduceDepth.
inline constexpr int kReduceScaleByLargest = 0x01;
inline constexpr int kReduceEqualize = 0x02;
inline constexpr int kReduceKeepChannelOrder = 0x04;
inline constexpr int kReduceStretch = 0x08;
inline constexpr int kReduceSignedGrey = 0x10;
inline constexpr int kReduceNothing = 0x100;

// 16-bit grey, 48-bit and 64-bit pictures (samples of 16 bits, in the order
// red, green, blue, alpha unless kept) in place as 8-bit grey with a grey
// table, 24-bit and 32-bit pictures. The block may be replaced (the
// caller's pointer is updated; it is never written past its end). 1 when
// converted, 0 for other depths or kReduceNothing.
int OrvImageReduceDepth(PackedDib** block, int significantBits, int flags, QyProgress* progress);

// The darkest and brightest samples a stretching reduction maps from: the
// colour samples of a deep picture (alpha left out), as signed values with
// kReduceSignedGrey on a grey picture. lo starts at 65535 and hi at 1 (both
// at 0 when signed), so the range of no samples maps nothing above 0.
struct OrvSampleRange {
  double lo = 65535, hi = 1;
};
OrvSampleRange OrvSampleRangeStart(int bits, int flags);
// Widens the range by the samples of a deep block (16, 48 or 64 bits).
void OrvSampleRangeAdd(const PackedDib* block, int flags, OrvSampleRange* range);

// OrvImageReduceDepth of one part of a larger picture: the stretching
// modes map from the whole picture's range instead of the part's own, so
// that the parts of one picture drawn side by side match.
int OrvImageReduceDepthOver(PackedDib** block, int significantBits, int flags, const OrvSampleRange& range);

// The picture of the image reduced to 8 bits per sample for display, the
// way the map picture takes one: 8 significant bits, stretched between the
// darkest and the brightest sample, the channel order of the rows kept. 1
// when its picture was deep and is reduced now.
inline constexpr int kReduceForDisplay = kReduceScaleByLargest | kReduceKeepChannelOrder | kReduceStretch;
int OrvImageReduceForDisplay(OrvImage* image);

// Draws the width x height rectangle of source at (sourceX, sourceY) onto
// target at (targetX, targetY), rows from the top: the source's transparent
// colour left out, each pixel weighted by its alpha and the opacity (low
// byte; 0 and 255 full), flags bit 0 additive. 0 unless both images hold 24
// or 32 bits per pixel.
int OrvImageBlend(OrvImage* target, int targetX, int targetY, int width, int height, const OrvImage* source,
                  int sourceX, int sourceY, int opacity, int flags);
