/*
 * Keeps one shell pointer for the program, handed over without being deleted; without a shell, the
 * low four flag bits pick Yes or OK.
 */
#include "mapview/track_shell.h"

namespace {
OrvTrackShell* g_shell = nullptr;
}  // namespace

OrvTrackShell* SetOrvTrackShell(OrvTrackShell* shell) {
  OrvTrackShell* previous = g_shell;
  g_shell = shell;
  return previous;
}

OrvTrackShell* GetOrvTrackShell() { return g_shell; }

int TrackMessageBox(const std::u16string& text, unsigned flags) {
  if (g_shell != nullptr) return g_shell->MessageBox(text, flags);
  return (flags & 0xF) == kTrackMbYesNo ? kTrackIdYes : kTrackIdOk;
}
