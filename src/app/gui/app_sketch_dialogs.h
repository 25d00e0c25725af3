// The sketch tool's dialogs over the main dialog's windows.
#pragma once

// Installs the element menu dialog and the sketch palette for the sketch
// tool; the main dialog calls it before it creates its map window.
void InstallSketchDialogs();
