// The administrator access code: given on the command line, in the
// environment (VELUNOR_ADMIN_CODE) or in a file only its owner can read
// ($XDG_CONFIG_HOME/velunor/admin-code), and compared in constant time with
// the setting App/AdminCode (kept scrambled). An empty setting grants nothing.
// The code is never written to the log.
#pragma once
#include <string>

// The code offered: the command-line one when given, else the environment's,
// else the file's (only when no one but its owner may read or write it).
std::u16string OfferedAdminCode(bool givenOnCommandLine, const std::u16string& commandLineCode);
// True when the offered code equals the configured one.
bool AdminCodeMatches(const std::u16string& offered);
// Equality that takes the same time wherever the texts differ.
bool ConstantTimeEquals(const std::u16string& a, const std::u16string& b);
// The file that may hold the code.
std::u16string AdminCodeFilePath();
