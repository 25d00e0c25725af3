// Installs the record pane's filter and search windows.
#pragma once

void InstallRecordSearchWindows();
