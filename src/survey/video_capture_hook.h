// The camera dialog the record pane opens for a photo when App/CameraMode
// asks for it: the dialog lives above the pane (media), so the application
// installs what runs it.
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
