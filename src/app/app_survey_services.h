// The application's side of the record pane's hooks: the photo services of
// photo intake (EXIF reading and writing of the media module, and the GPS
// fix, which the program has no receiver window for yet).
#pragma once

// Installs them; start-up calls it.
void InstallSurveyServices();
