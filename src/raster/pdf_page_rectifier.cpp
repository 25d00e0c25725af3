// Rectification of rasterised PDF pages (see pdf_page_rectifier.h).
#include "raster/pdf_page_rectifier.h"

#include <memory>
#include <vector>

#include "core/orv_error_codes.h"
#include "crs/conic_formulas.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_wait_cursor.h"
#include "raster/orv_image.h"
#include "raster/quad_mapping.h"

OrvImage* PdfPageRectifier::GeoreferencePdfPage(OrvImage* image, int* error, QyProgress* progress) {
  if (image == nullptr || image->GetDib() == nullptr || !OrvImage::IsLive(image) || outputWidth_ <= 0 ||
      outputHeight_ <= 0)
    return nullptr;
  const QyWaitCursorScope wait;
  image_ = image;
  if (method_ != kMethodFourCorners || cornerMode_ != kCornersThroughProjection || !coord_.IsDegrees())
    return nullptr;
  return RectifyByTiles(error, progress);
}

OrvImage* PdfPageRectifier::RectifyByTiles(int* error, QyProgress* progress) {
  // Tiles of no pixels would give an image without pixels.
  const int tw = outputWidth_ / kTiles, th = outputHeight_ / kTiles;
  if (projection_ == nullptr || tw <= 0 || th <= 0 || image_->GetControlPointCount() < 4) return nullptr;
  // The page's corners Q0..Q3 in the projection plane and P0..P3 on the
  // picture: a plane point goes onto the picture by its (u, v) in Q0..Q3
  // applied to P0..P3.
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
  // The tiles' corners, a grid of (kTiles + 1) squared from the south-west
  // row by row, through the projection and onto the picture.
  QyDRect footprint;
  coord_.GetBoundingRect(&footprint);
  const double dx = (footprint.x2 - footprint.x1) / kTiles, dy = (footprint.y2 - footprint.y1) / kTiles;
  std::vector<_FPOINT> grid;
  int mapped = 0;
  for (int k = 0; k <= kTiles; ++k)
    for (int l = 0; l <= kTiles; ++l) {
      double pair[2] = {footprint.x1 + dx * l, footprint.y1 + dy * k};
      projection_->ForwardInPlace(pair);
      _FPOINT onPicture;
      mapped += mapping.MapPoint(_FPOINT(pair[0], pair[1], 0), pixel, &onPicture) ? 1 : 0;
      grid.push_back(onPicture);
    }
  // Corners that span no area carry no point onto the picture: a white
  // image would be no rectified page.
  if (mapped == 0) {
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
      // A tile that cannot be warped keeps the pixels the output was made with.
      std::unique_ptr<OrvImage> tile(image_->WarpCopy(tw, th, source, nullptr));
      if (tile) output->CopyRectFrom(l * tw, (kTiles - 1 - k) * th, tw, th, tile.get(), 0, 0, 0, 0);
    }
  }
  output->SetBlock(coord_.GetBlock());
  return output.release();
}
