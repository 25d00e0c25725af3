// The raster tests run with the corner fit the program installs at start-up
// (the layer registration), as the PDF import's rectification needs one.
#include "layers/orv_layer_register.h"
#include "raster/pdf_corner_registration.h"

namespace {

[[maybe_unused]] const bool kCornerFitInstalled = (PdfSetCornerRegistration(&OrvRegisterPoints), true);

}  // namespace
