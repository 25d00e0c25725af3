// Rectification of rasterised PDF pages (see pdf_page_rectifier.h).
#include "raster/pdf_page_rectifier.h"

#include <memory>

#include "core/orv_error_codes.h"
#include "crs/conic_formulas.h"
#include "foundation/qy_progress.h"
#include "raster/orv_image.h"
#include "raster/quad_mapping.h"

OrvImage* PdfPageRectifier::GeoreferencePdfPage(OrvImage* image, int* error, QyProgress* progress) {
  if (image == nullptr || image->GetDib() == nullptr || !OrvImage::IsLive(image) || outputWidth_ <= 0 ||
      outputHeight_ <= 0)
    return nullptr;
  image_ = image;
  if (method_ != kMethodFourCorners || cornerMode_ != kCornersThroughProjection || !coord_.IsDegrees())
    return nullptr;
  return RectifyByTiles(error, progress);
}

OrvImage* PdfPageRectifier::RectifyByTiles(int* error, QyProgress* progress) {
  // Tiles of no pixels would give an image without pixels.
  const int tw = outputWidth_ / kTiles, th = outputHeight_ / kTiles;
  if (projection_ == nullptr || tw <= 0 || th <= 0 || image_->GetControlPointCount() < 4) return nullptr;
  _FPOINT plane[4], pixel[4];
  for (int i = 0; i < 4; ++i) {
    const OrvControlPoint* point = image_->GetControlPoint(i);
    double pair[2] = {point->map[0], point->map[1]};
    projection_->ForwardInPlace(pair);
    plane[i] = _FPOINT(pair[0], pair[1], 0);
    pixel[i] = _FPOINT(point->pixel[0], point->pixel[1], 0);
  }
  QuadMapping mapping;
  mapping.SetCorners(plane);

  auto output = std::make_unique<OrvImage>();
  const PackedDib* dib = image_->GetDib();
  if (!output->CreateDib(kTiles * tw, kTiles * th, dib->biBitCount, static_cast<int>(dib->biClrUsed),
                         image_->GetColourTable(), 0)) {
    if (error) *error = kOrvErrorNoMemory;
    return nullptr;
  }
  QyDRect footprint;
  coord_.GetBoundingRect(&footprint);
  const double dx = (footprint.x2 - footprint.x1) / kTiles, dy = (footprint.y2 - footprint.y1) / kTiles;
  for (int k = 0; k < kTiles; ++k) {
    for (int l = 0; l < kTiles; ++l) {
      if (progress) progress->SetProgress(k * kTiles + l, kTiles * kTiles);
      const double x = footprint.x1 + dx * l, y = footprint.y1 + dy * k;
      const double corners[4][2] = {{x, y + dy}, {x + dx, y + dy}, {x + dx, y}, {x, y}};
      _FPOINT source[4];
      for (int c = 0; c < 4; ++c) {
        double pair[2] = {corners[c][0], corners[c][1]};
        projection_->ForwardInPlace(pair);
        if (!mapping.MapPoint(_FPOINT(pair[0], pair[1], 0), pixel, &source[c])) {
          if (error) *error = kOrvErrorMalformed;
          return nullptr;
        }
      }
      // A tile that cannot be warped would leave a blank part behind a
      // success: the rectification fails instead.
      std::unique_ptr<OrvImage> tile(image_->WarpCopy(tw, th, source, nullptr));
      if (!tile || !output->CopyRectFrom(l * tw, (kTiles - 1 - k) * th, tw, th, tile.get(), 0, 0, 0, 0)) {
        if (error) *error = kOrvErrorMalformed;
        return nullptr;
      }
    }
  }
  output->SetBlock(coord_.GetBlock());
  return output.release();
}
