// What the map tools ask of the application beside their view: the
// program's message box. The application installs it; without one a box
// answers its default button (the first).
#pragma once
#include <string>

class OrvTrackShell {
 public:
  virtual ~OrvTrackShell() = default;
  // The message box with the flags of the Windows API (MB_YESNO 0x4,
  // MB_ICONINFORMATION 0x40, ...); answers the button chosen (IDYES 6, ...).
  virtual int MessageBox(const std::u16string& text, unsigned flags) = 0;
};

// Installs the shell (null: none); answers the previous one.
OrvTrackShell* SetOrvTrackShell(OrvTrackShell* shell);
OrvTrackShell* GetOrvTrackShell();

// Message-box flags and answers the tools use.
constexpr unsigned kTrackMbYesNo = 0x4;
constexpr unsigned kTrackMbIconInformation = 0x40;
constexpr int kTrackIdOk = 1;
constexpr int kTrackIdYes = 6;
// The shell's box, or the first button's answer without a shell.
int TrackMessageBox(const std::u16string& text, unsigned flags);
