// The agent name that the program's own HTTP and FTP requests carry: the
// application's name.
#pragma once

inline constexpr char kQyHttpAgent[] = "Velunor";
