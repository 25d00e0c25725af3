// The loader the application installs for LoadImageFileAsDib's image kit.
#pragma once
#include <string>

#include "graphics/packed_dib.h"

// A new image from a GIF, JPEG, PCX, TGA, PNG or TIFF file, or null.
PackedDib* LoadImageKitFile(const std::u16string& path, const std::u16string& extension);
