// The layer command server of the running program. When the settings give it
// a port (section "LayerServer", key "Port"; 0, the default, leaves it off),
// it is started once the start project is open and serves that project's
// vector layers by their titles: another program on this machine reads them,
// locks and edits their objects, and the map shows each change. "PeerCheck"
// (default 2: this machine only), "TimeOut" (milliseconds within which a
// request must have come whole and its answer been taken, default 30,000)
// and "MaxClients" (connections served at once, default 8; one more is
// answered busy) set the server's checks; a connection that has not shown
// the login within two seconds is closed. Reading a layer does not redraw
// the map: only a change the server makes does. Every request must carry the
// server's login, a token made anew at each start and written to the file
// "LayerServer.token" beside the settings file, which only the user may read
// (mode 0600); it is removed when the server stops. A peer on this machine
// must also run as the same user.
#pragma once
#include <string>

class CVelunorDlg;

// Starts the server over the dialog's project; nothing without a port.
void StartLayerServer(CVelunorDlg* dialog);
// Ends the server and its connections, before the project goes.
void StopLayerServer();
// The port the server listens on, 0 when it does not run.
int LayerServerPort();
// The file that holds the running server's login.
std::u16string LayerServerTokenPath();
