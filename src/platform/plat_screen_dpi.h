// The horizontal DPI of the primary screen as Qt reports it (its logical
// DPI, which follows the desktop's text scaling); 96 without a GUI
// application or screen.
#pragma once

namespace plat {

int ReadScreenDpi();

}  // namespace plat
