// One pass of the PDF page placement over arbitrary bytes: the registration
// the bytes hold (as a PDF's text gives it) places a small page picture the
// way the import does, by the corners, the page projection's rectifier, the
// transverse Mercator corners or the TIN through five pairs or more. Shared
// by the fuzzer and by the test that replays the inputs it found. Answers
// the registration's kind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "raster/orv_image.h"
#include "raster/pdf_rasterise.h"
#include "raster/pdf_registration.h"
#include "raster/pdf_tin_placement.h"
#include "raster/tin/tin_pdf_placement.h"

namespace raster_test {

inline int RunPdfPlacement(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  _FPOINT corners[4];
  int zone = 0, datum = 0;
  std::vector<OrvControlPoint> points;
  std::vector<double> parameters;
  const int kind = PdfReadGeoRegistration(bytes.data(), bytes.size(), corners, &zone, &datum, &points, &parameters);
  if (kind <= kPdfRegNone) return kind;
  // The page: a little gradient, its size from the data's length.
  auto page = std::make_unique<OrvImage>();
  const int width = 16 + static_cast<int>(size % 23), height = 12 + static_cast<int>(size % 17);
  if (!page->CreateDib(width, height, 24, 0, nullptr, 0)) return kind;
  PackedDib* dib = page->GetDib();
  const size_t stride = QyDibHeaderStride(*dib);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = QyDibBits(dib) + static_cast<size_t>(y) * stride + 3 * static_cast<size_t>(x);
      p[0] = static_cast<uint8_t>(x * 9), p[1] = static_cast<uint8_t>(y * 13), p[2] = 0x80;
    }
  page->SetResolution(144);
  const PdfPairPlacement previous = PdfSetPairPlacement(&TinPlacePdfPage);
  for (const bool utm : {false, true}) {
    std::unique_ptr<OrvImage> copy(page->Duplicate(1));
    if (!copy) break;
    std::unique_ptr<OrvImage> placed(PdfApplyRegistration(copy.release(), kind, corners, zone, points, parameters, utm));
  }
  PdfSetPairPlacement(previous);
  return kind;
}

}  // namespace raster_test
