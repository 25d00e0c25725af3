// The colour history and the custom colours of the settings section
// "ColorCustom", shared by every colour control of the program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Puts the colour at the front of the history ("History1" ...), dropping its
// older places and cutting the list to "AutoHistory" entries.
void QyAddColorHistory(uint32_t colour);

// The custom colours ("Color1" ...) followed by the history, and the caption
// for them; 1 when the list is not empty.
int QyLoadCustomColors(std::u16string& outCaption, std::vector<uint32_t>& outList);
