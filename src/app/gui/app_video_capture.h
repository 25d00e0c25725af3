// The record pane's camera dialog: the application runs the video capture
// dialog over the system's cameras, with the map window's GPS fix for the
// still.
#pragma once

// Installs the runner the record pane calls; the main dialog does it once.
void InstallVideoCaptureRunner();
