// What one load by file type gathers from its route before the completion
// steps: the decoder's error, the resolution, the georeference flags, the
// side-file flag and the title.
#pragma once
#include <string>

struct OrvLoadRoute {
  int readError = 0;       // the reader's code when nothing was decoded (90, 102, ...)
  int resolution = 0;      // dots per inch the file gives, 0 when none
  int geoFlags = 0;        // 1 position, 2 datum, 4 system, 8 scale
  bool sideFiles = false;  // look for world, .tab and .prj files beside it
  std::u16string title;
};
