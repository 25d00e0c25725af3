// Images of a network project read from its server through the installed
// project queries (OrvGetWaiProjectQueries): JPEG and PNG data decoded from
// memory, an image block read from the file's start.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/packed_dib_fwd.h"

class OrvBase;
struct PngReadResult;

// 1 when the path's extension (any case) is one the server hands over as a
// stream to decode in memory: ".jpg", ".jpeg", ".png" or ".nai".
int OrvIsServerStreamImage(const std::u16string& path);
// The image of such a path from the project's server (open flags as the
// project's server access takes them), or null when nothing came or it did
// not decode. A PNG's transparency goes to `png` when given.
PackedDib* OrvReadServerStreamImage(OrvBase* project, const std::u16string& path, uint32_t flags,
                                    PngReadResult* png);
