// The window services: what the lower modules' windows need of the
// application's windows, installed once by the main dialog's start-up
// before it creates its panes. The plain services are VelunorInstallServices.
#pragma once

void VelunorInstallWindowServices();
// The Qt shell's own services, which the program's main() installs before
// the application starts: the message boxes and the cancel-button window are
// needed before any main dialog exists. Tests install their own in their
// place.
void VelunorInstallShellServices();
