// Replacing files that may be in use, such as the program's own modules: a
// file's staged copy ("<path>-") takes its place, the old file kept as its
// next numbered generation or deleted, and a final command started after.
// A file in use can be renamed over here, so every step is done at once
// rather than by a script that waits for the files to be free.
#pragma once
#include <string>
#include <vector>

inline constexpr int kQyReplaceStaged = 1;  // the staged copy takes the old file's place
inline constexpr int kQyReplaceBackup = 2;  // the old file is kept as its next generation

// QyWriteReplaceScriptEx with the staged copies, kept as generations when
// backup is set.
int QyWriteReplaceScript(const std::vector<std::u16string>& paths, const char16_t* finalCommand, int backup);
// For each path in turn: with kQyReplaceStaged a path without its staged
// copy stops the run, its old file untouched; with kQyReplaceBackup the old file is renamed to its
// next numbered name; with kQyReplaceStaged "<path>-" is renamed over the
// path in one step, else what is left of the old file is deleted (made
// writable first, tried a bounded number of times). Then the final command, when not empty, is started at idle
// priority. 1 when every step was done and the command started, else 0 (the
// steps after a failed one are not taken).
int QyWriteReplaceScriptEx(const std::vector<std::u16string>& paths, int flags, const char16_t* finalCommand);
