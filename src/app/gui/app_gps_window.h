// The map window's GPS window: the GPS module's hidden window, made when the
// map window starts its GPS.
#pragma once

// Installs the maker of the map window's GPS window; the main dialog calls
// it before it creates its map window.
void InstallGpsWindowFactory();

// Closes the daily log of the map window's GPS window for another reader,
// or opens it again; nothing while there is no GPS window.
void SetMainGpsLogOpen(bool open);
