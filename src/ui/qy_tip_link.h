// Which links of a tip a click may hand to the desktop opener, by an
// allow-list: web addresses (http, https), mail addresses whose query names
// only to, cc, bcc, subject and body (no attachment), and files that exist
// inside the folder of the document that made the tip (a project's or a
// table's folder) and are pictures, PDF, office documents without macros or
// plain texts. Anything else is refused: a tip's text comes from a file
// from outside.
#pragma once
#include <string>

// The target to open for the link (as written for http:, https: and
// mailto:; the full path of the file otherwise), or empty when it may not
// be opened. A file link is a path relative to folder, an absolute path
// or a "file:" URL on this machine; with an empty folder no file is allowed.
std::u16string QyTipLinkTarget(const std::u16string& link, const std::u16string& folder);

// Whether a file would run rather than show when handed to the desktop
// opener (scripts, programs, desktop entries, packages).
bool IsRunnableFile(const std::u16string& path);
