// The layer command server of the running program. When the settings give it
// a port (section "LayerServer", key "Port"; 0, the default, leaves it off),
// it is started once the start project is open and serves that project's
// vector layers by their titles: another program on this machine reads them,
// locks and edits their objects, and the map shows each change. "PeerCheck"
// (default 2: this machine only) and "TimeOut" (milliseconds a connection may
// stay silent, default 30,000) set the server's checks.
#pragma once

class CVelunorDlg;

// Starts the server over the dialog's project; nothing without a port.
void StartLayerServer(CVelunorDlg* dialog);
// Ends the server and its connections, before the project goes.
void StopLayerServer();
// The port the server listens on, 0 when it does not run.
int LayerServerPort();
