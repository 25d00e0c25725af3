// Rectification of rasterised PDF pages (see pdf_page_rectifier.h).
#include "raster/pdf_page_rectifier.h"

#include <memory>
#include <vector>

#include "core/orv_error_codes.h"
#include "crs/conic_formulas.h"
#include "foundation/qy_progress.h"
#include "raster/orv_image.h"
#include "raster/pdf_corner_registration.h"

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
  // The page's corners in the projection plane paired with the picture's.
  std::vector<_FPOINT> plane, pixel;
  for (int i = 0; i < 4; ++i) {
    const OrvControlPoint* point = image_->GetControlPoint(i);
    double pair[2] = {point->map[0], point->map[1]};
    projection_->ForwardInPlace(pair);
    plane.emplace_back(pair[0], pair[1], 0);
    // (Made before it is stored: the packed record's doubles may lie on any
    // address, and emplace_back would take references to them.)
    pixel.push_back(_FPOINT(point->pixel[0], point->pixel[1], 0));
  }
  // The tiles' corners, a grid of (kTiles + 1) squared from the south-west
  // row by row, go through the projection and then onto the picture by the
  // registration fitted to the page's corners.
  QyDRect footprint;
  coord_.GetBoundingRect(&footprint);
  const double dx = (footprint.x2 - footprint.x1) / kTiles, dy = (footprint.y2 - footprint.y1) / kTiles;
  std::vector<_FPOINT> grid;
  for (int k = 0; k <= kTiles; ++k)
    for (int l = 0; l <= kTiles; ++l) {
      double pair[2] = {footprint.x1 + dx * l, footprint.y1 + dy * k};
      projection_->ForwardInPlace(pair);
      grid.emplace_back(pair[0], pair[1], 0);
    }
  if (!PdfRegisterCorners(cornerFit_, plane, pixel, grid)) {
    if (error) *error = kOrvErrorMalformed;
    return nullptr;
  }

  auto output = std::make_unique<OrvImage>();
  const PackedDib* dib = image_->GetDib();
  if (!output->CreateDib(kTiles * tw, kTiles * th, dib->biBitCount, static_cast<int>(dib->biClrUsed),
                         image_->GetColourTable(), 0)) {
    if (error) *error = kOrvErrorNoMemory;
    return nullptr;
  }
  auto at = [&grid](int k, int l) { return grid[static_cast<size_t>(k) * (kTiles + 1) + l]; };
  for (int k = 0; k < kTiles; ++k) {
    for (int l = 0; l < kTiles; ++l) {
      if (progress) progress->SetProgress(k * kTiles + l, kTiles * kTiles);
      // North-west, north-east, south-east, south-west.
      const _FPOINT source[4] = {at(k + 1, l), at(k + 1, l + 1), at(k, l + 1), at(k, l)};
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
