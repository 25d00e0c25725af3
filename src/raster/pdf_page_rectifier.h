// PdfPageRectifier: turns the rasterised picture of a geospatial PDF page,
// drawn in the page's own projection, into an image whose rows and columns
// run along latitude and longitude. The page's map corners are control
// points 0 to 3 of the picture (map positions in degrees, pixel positions
// from the top left); the output, cut into 8 x 8 tiles, is warped tile by
// tile from the quadrilaterals of the picture that the tiles' corners map to:
// through the page projection into its plane, then onto the picture by the
// bilinear mapping of the page's plane corners onto its picture corners.
#pragma once
#include <cstdint>

#include "crs/coord_info.h"

class OrvImage;
class QyProgress;
class geoTrans;

class PdfPageRectifier {
 public:
  static constexpr int kMethodFourCorners = 1;
  static constexpr int kCornersThroughProjection = 1;
  static constexpr int kTiles = 8;

  PdfPageRectifier() = default;
  ~PdfPageRectifier() = default;

  void SetMethod(int method) { method_ = method; }
  void SetCornerMode(int mode) { cornerMode_ = mode; }
  void SetOption(int option) { option_ = option; }
  void SetInterpolation(int interpolation) { interpolation_ = interpolation; }
  void SetMargins(double left, double top, double right, double bottom) {
    margins_[0] = left, margins_[1] = top, margins_[2] = right, margins_[3] = bottom;
  }
  // The page projection (longitude, latitude in degrees to plane x, y in
  // place); not owned.
  void SetProjection(geoTrans* projection) { projection_ = projection; }
  void SetOutputSize(int width, int height) { outputWidth_ = width, outputHeight_ = height; }
  // The target georeference: degrees, its extent the output's footprint.
  void SetCoordBlock(const CoordBlock& block) { coord_.SetBlock(block); }

  // A new image the caller owns, or null: for a missing or unregistered
  // image or one without pixels, no projection or an output too small for
  // tiles of a pixel (error untouched); error 90 without memory for the
  // output; error 1003 when the page's plane corners span no area, so that
  // no tile corner reaches the picture. A tile that cannot be warped stays
  // as the output was made. The wait cursor shows while it works; the
  // picture is never changed.
  OrvImage* GeoreferencePdfPage(OrvImage* image, int* error, QyProgress* progress);

 private:
  OrvImage* RectifyByTiles(int* error, QyProgress* progress);

  int outputWidth_ = 0, outputHeight_ = 0;
  OrvImage* image_ = nullptr;
  CoordInfo coord_;
  int method_ = 0, cornerMode_ = 0, option_ = 0, interpolation_ = 0;
  double margins_[4] = {};
  geoTrans* projection_ = nullptr;
};
