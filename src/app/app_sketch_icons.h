// The icons of the sketches and web-map drawing layers decode through the
// raster module's BMP, PNG and JPEG readers and find the program's
// resources folder as the program's other files are found.
#pragma once
#include <string>

#include "graphics/packed_dib.h"

class CFile;

// A new image from the whole file: a BMP from its start, else PNG, else
// JPEG from its bytes; null when none decodes it.
PackedDib* DecodeSketchIconFile(CFile* file);
// The program's "resources" folder (ResolveAppFilePath), empty when absent.
std::u16string SketchIconResourceFolder();
