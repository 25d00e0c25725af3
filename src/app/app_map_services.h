// The application's side of the map view's hooks: the status panes the view
// writes its read-outs into (the main dialog's status bar, with the current
// staff and survey layer) and the paint-cancel button of a direct paint.
#pragma once

#include <string>

class MapPaintCancelHook;
class MapStatusPanes;

// The status panes of the main dialog's status bar, with the current staff
// and the title of the main project's survey layer.
MapStatusPanes& AppMapStatusPanes();
// The application's cancel button shown while a view paints directly.
MapPaintCancelHook& AppPaintCancelHook();
// A dropped photo's position from its EXIF; false without one.
bool ReadPhotoPosition(const std::u16string& path, double* longitude, double* latitude);
