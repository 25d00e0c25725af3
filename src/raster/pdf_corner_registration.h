// The fit that carries points of a PDF page's projection plane onto its
// picture, from the page's control pairs. The fit is the layer registration
// by control points, which belongs to the layer subsystem above this one: it
// is a service installed at start-up, and without one a page cannot be
// rectified and keeps its degree extent.
#pragma once
#include <vector>

#include "foundation/qy_point.h"

// The methods, numbered as the layer registration numbers them.
constexpr int kPdfCornerFitHelmert = 1;
constexpr int kPdfCornerFitAffine = 2;
constexpr int kPdfCornerFitBilinear = 3;

// Moves the points (x and y) by the transformation of the method fitted from
// the sources to the targets; 1, or 0 with the points unchanged when the
// fit fails.
using PdfCornerRegistration = int (*)(int method, const std::vector<_FPOINT>& sources,
                                      const std::vector<_FPOINT>& targets, std::vector<_FPOINT>& points);

// Installs the fit (null: none) and answers the one installed before.
PdfCornerRegistration PdfSetCornerRegistration(PdfCornerRegistration registration);
// The installed fit's answer; 0 without one.
int PdfRegisterCorners(int method, const std::vector<_FPOINT>& sources, const std::vector<_FPOINT>& targets,
                       std::vector<_FPOINT>& points);
