// The placement of a rasterised PDF page by five or more registration pairs
// through a TIN: a layer of the pairs' map positions (z the pair's number)
// triangulated by OrvTin::BuildFromLayer (source mode points, no options),
// and the page rectified into a degree image over the pairs' bounding box,
// each pixel taking the page position of the barycentric blend of its
// triangle's corners. Pixels outside the TIN are the image's transparent
// white. Installed at start-up as the raster module's pair placement.
#pragma once
#include <vector>

class OrvImage;
struct OrvControlPoint;

// A new image the caller owns, or null when the pairs give no triangle.
OrvImage* TinPlacePdfPage(const OrvImage& page, const std::vector<OrvControlPoint>& pairs);
