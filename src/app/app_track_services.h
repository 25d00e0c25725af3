// The application's side of the map tools' hooks: the program's message box.
#pragma once

// Installs it; start-up calls it.
void InstallTrackServices();
