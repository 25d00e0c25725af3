// The start-up window: a plain window with the program's name and version,
// shown on the main thread and pumped between start-up steps.
#pragma once
#include <string>

void ShowStartupWindow(const std::u16string& title, const std::u16string& version);
void EndSplash();
void PumpStartupMessages();
