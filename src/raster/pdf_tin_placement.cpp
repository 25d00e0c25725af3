// The service hook of the pair placement (see pdf_tin_placement.h).
#include "raster/pdf_tin_placement.h"

namespace {

PdfPairPlacement g_placement = nullptr;

}  // namespace

PdfPairPlacement PdfSetPairPlacement(PdfPairPlacement placement) {
  const PdfPairPlacement previous = g_placement;
  g_placement = placement;
  return previous;
}

OrvImage* PdfPlaceByPairs(const OrvImage* page, const std::vector<OrvControlPoint>& pairs) {
  return g_placement && page ? g_placement(*page, pairs) : nullptr;
}
