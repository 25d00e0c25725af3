// The window services: what the lower modules' windows need of the
// application's windows, installed once by the main dialog's start-up
// before it creates its panes. The plain services are VelunorInstallServices.
#pragma once

void VelunorInstallWindowServices();
