// The placement of a PDF page by five or more registration pairs (points
// inside the map rather than its corners). The triangulation that does it
// belongs to the TIN subsystem above this one: it is a service installed at
// start-up, and without one a page keeps its box extent.
#pragma once
#include <vector>

class OrvImage;
struct OrvControlPoint;

// A new image in degrees rectified from the page through the pairs (page
// positions in fractions of the page, y downwards; map positions in
// degrees), or null.
using PdfPairPlacement = OrvImage* (*)(const OrvImage& page, const std::vector<OrvControlPoint>& pairs);

// Installs the placement (null: none) and answers the one installed before.
PdfPairPlacement PdfSetPairPlacement(PdfPairPlacement placement);
// The installed placement's answer; null without one.
OrvImage* PdfPlaceByPairs(const OrvImage* page, const std::vector<OrvControlPoint>& pairs);
