// The record pane's capture dialogs: the application runs the video capture
// dialog over the system's cameras, with the map window's GPS fix for the
// still, and the voice memo recorder over the system's audio devices; the
// camera launcher's key string goes to the X server's keyboard.
#pragma once

#include <string>

// The video capture dialog over the system's cameras, over the main dialog,
// writing its still to the target; its answer, and whether a still was taken.
int RunVideoCapture(const std::u16string& target, int* stillTaken);
// The voice memo recorder over the system's audio devices; true when a memo
// was recorded into the wave file.
bool RunVoiceMemo(const std::u16string& waveFile);
// Sends the key string to the window with the focus through the X server's
// keyboard, from no standing delay on; nothing without an X server.
void SendCameraKeys(const std::u16string& keys);
