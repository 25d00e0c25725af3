// The desktop clipboard behind the clipboard stand-in: what the program puts
// on the clipboard reaches other programs and what they copied reaches the
// program. Unicode text is the desktop's text; every other format travels as
// a type of its own ("application/x-velunor-clipboard-format-N") that only
// this program reads. Without a running GUI application it keeps the data in
// the process, as the stand-in does by default.
#pragma once
#include <memory>

#include "platform/plat_clipboard.h"

namespace plat {

std::unique_ptr<ClipboardBackend> MakeDesktopClipboard();

}  // namespace plat
