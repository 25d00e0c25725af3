// The service hook of the corner fit (see pdf_corner_registration.h).
#include "raster/pdf_corner_registration.h"

namespace {

// Holds one process-wide function pointer, null until the setter swaps it and hands back the old
// one, so a caller can restore it; calls are forwarded to it, and without one the points stay
// untouched.
PdfCornerRegistration g_registration = nullptr;

}  // namespace

PdfCornerRegistration PdfSetCornerRegistration(PdfCornerRegistration registration) {
  const PdfCornerRegistration previous = g_registration;
  g_registration = registration;
  return previous;
}

int PdfRegisterCorners(int method, const std::vector<_FPOINT>& sources, const std::vector<_FPOINT>& targets,
                       std::vector<_FPOINT>& points) {
  return g_registration ? g_registration(method, sources, targets, points) : 0;
}
