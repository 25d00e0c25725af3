// Stage 31, the elevation layers (paint_hmesh.cpp).
#pragma once

// Images narrower or lower than this may be enlarged before drawing.
inline constexpr int kHMeshSmallImage = 256;

// The whole factor by which a layer's rendered image is enlarged: for
// transparency kind 1, a scale above 1 and an image under kHMeshSmallImage pixels
// wide or high, the larger of the device-to-image ratios of width and height
// rounded; otherwise (or when that rounds to 1) 1.
int HMeshEnlargeFactor(int transparencyKind, double scale, int imageWidth, int imageHeight, double deviceWidth,
                       double deviceHeight);
