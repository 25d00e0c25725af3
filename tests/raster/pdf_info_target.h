// One pass of the PDF registration and information reader over arbitrary
// bytes: the registration scan, the stream inflation with the scan of its
// text, and the information dictionary and XMP read. Shared by the fuzzer
// and the tests; and the same read through the cross-reference.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "raster/orv_image.h"
#include "raster/pdf_import_info.h"
#include "raster/pdf_registration.h"
#include "raster/pdf_xref.h"

namespace raster_test {

inline int RunPdfInfo(const uint8_t* data, size_t size) {
  // The reader's buffers end in zero bytes it never needs: a copy without
  // them shows any read past the data.
  const std::vector<uint8_t> bytes(data, data + size);
  _FPOINT corners[4];
  int zone = 0, datum = 0;
  std::vector<OrvControlPoint> points;
  std::vector<double> parameters;
  int found = PdfReadGeoRegistration(bytes.data(), bytes.size(), corners, &zone, &datum, &points, &parameters);
  std::string text;
  found += PdfInflateAllStreams(bytes.data(), bytes.size(), &text);
  found += PdfReadGeoRegistration(reinterpret_cast<const uint8_t*>(text.data()), text.size(), corners, &zone, &datum,
                                  &points, &parameters);
  PDFImportInfo info;
  found += PdfReadInfoBytes(&info, bytes.data(), bytes.size(), kPdfInfoRegistration | kPdfInfoDictionary | kPdfInfoXmp);
  found += static_cast<int>(info.GetTitle().size() + info.GetRights().size() + points.size());
  // The same through the cross-reference, when the bytes have one.
  const PdfMemorySource source(bytes.data(), bytes.size());
  PdfXrefObjects objects;
  if (PdfReadObjectsThroughXref(source, &objects)) {
    PDFImportInfo through;
    found += PdfReadInfoObjects(&through, objects, kPdfInfoRegistration | kPdfInfoDictionary | kPdfInfoXmp);
    found += static_cast<int>(through.GetTitle().size() + through.points.size());
  }
  return found;
}

}  // namespace raster_test
