// The application's side of the map tools' hooks: the program's message box.
#pragma once

class OrvTrackShell;

// The map tools' questions, asked through the program's message box.
OrvTrackShell& AppTrackShell();
