// The record pane's capture dialogs: the application runs the video capture
// dialog over the system's cameras, with the map window's GPS fix for the
// still, and the voice memo recorder over the system's audio devices.
#pragma once

// Installs the runners the record pane calls; the main dialog does it once.
void InstallVideoCaptureRunner();
