// The picture files a CAD drawing names (SXF raster frames, DXF image
// definitions), found inside the drawing's folder.
#pragma once
#include <string>

// The file to open for the name the drawing gives: a relative name inside
// the drawing's folder (its "." and ".." parts resolved); an absolute name,
// or one that climbs out of the folder, only by its file name in that
// folder; found there or through the search folders, but only where the
// result lies inside the drawing's folder, and only a regular file (a FIFO
// or a device is never opened). Empty when there is no such file.
std::u16string CadPicturePath(const std::u16string& drawingFolder, const std::u16string& name);
