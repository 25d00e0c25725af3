// The application's side of the map view's hooks: the status panes the view
// writes its read-outs into (the main dialog's status bar, with the current
// staff and survey layer) and the paint-cancel button of a direct paint.
#pragma once

// Installs both; start-up calls it.
void InstallMapViewServices();
