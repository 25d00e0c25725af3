// The capture dialogs the record pane opens: the camera dialog for a photo
// when App/CameraMode asks for it, and the voice memo recorder; and the key
// sender that drives a camera application the pane could not start. They
// live above the pane (media), so the application installs what runs them.
#pragma once
#include <functional>
#include <string>

// Runs the dialog once on the JPEG file to write: answers its result (0 when
// the user picked another resolution and the dialog must run again, -1
// without a capture device, 2 otherwise) and sets *stillTaken to 1 once a
// still was written to the file.
using VideoCaptureRunner = std::function<int(const std::u16string& target, int* stillTaken)>;
// Installs the runner (empty: none, the pane then takes no photo this way);
// answers the one installed before.
VideoCaptureRunner SetVideoCaptureRunner(VideoCaptureRunner runner);
const VideoCaptureRunner& GetVideoCaptureRunner();

// Runs the voice memo recorder modally on the wave file to write; true when
// it ended with OK (a recording kept at that path).
using VoiceMemoRunner = std::function<bool(const std::u16string& waveFile)>;
// Installs the runner (empty: none, the voice memo button then does
// nothing); answers the one installed before.
VoiceMemoRunner SetVoiceMemoRunner(VoiceMemoRunner runner);
const VoiceMemoRunner& GetVoiceMemoRunner();

// Sends a key string (the key sender's grammar) to the window that has the
// keyboard focus.
using CameraKeySender = std::function<void(const std::u16string& keys)>;
// Installs the sender (empty: none, no keys are sent); answers the one
// installed before.
CameraKeySender SetCameraKeySender(CameraKeySender sender);
const CameraKeySender& GetCameraKeySender();
