// The outside-codec hooks of the wavelet picture formats (ECW, JPEG 2000),
// answered through the plug-in raster decoder entry points: whole loads,
// region loads at a scale and header reads, with the 88-byte information
// record the image loader places a picture by.
#pragma once
#include "graphics/image_file_load.h"

// The hooks, for QySetCodecHooks.
QyCodecHooks OrvPluginCodecHooks();
