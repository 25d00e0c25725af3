// The sketch tool's dialogs over the main dialog's windows.
#pragma once

class SketchDialogs;

// The element menu dialog and the sketch palette of the sketch tool; the
// palette's buttons show the program's images.
SketchDialogs& AppSketchDialogs();
