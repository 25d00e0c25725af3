// The application's side of the record pane's hooks: the photo services of
// photo intake (EXIF reading and writing of the media module, and the GPS
// fix, which the main dialog's map window provides).
#pragma once
#include <functional>

class PhotoServices;
struct PhotoGpsFix;

// The photo services of the record pane's photo intake.
PhotoServices& AppPhotoServices();

// Where the photo services take the current GPS fix from (empty: no fix);
// answers the source installed before.
using PhotoGpsFixSource = std::function<bool(PhotoGpsFix*)>;
PhotoGpsFixSource SetPhotoGpsFixSource(PhotoGpsFixSource source);
