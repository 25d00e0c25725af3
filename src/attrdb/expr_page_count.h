// The page counts of image files that the expression function NumOfPage
// reads: a TIFF's pages and the images of the program's own image file. The
// raster module reads them; the application installs its readers at
// start-up, and without them every count is 0.
#pragma once
#include <string>

struct OrvCalcPageCounters {
  int (*tiff)(const std::u16string& path) = nullptr;        // pages of a .tif or .tiff file
  int (*image_file)(const std::u16string& path) = nullptr;  // images of a .nai file plus one
};

// Installs the readers and answers those installed before.
OrvCalcPageCounters OrvCalcSetPageCounters(OrvCalcPageCounters counters);
