// The raster module's photo tags, read by this module's EXIF reader and
// its metadata tool runner.
#pragma once

class OrvPhotoTagReader;

// The reader the application installs into the raster module.
OrvPhotoTagReader* MediaPhotoTagReader();
