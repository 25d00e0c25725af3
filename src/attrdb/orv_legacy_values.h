// Values of the legacy table layouts and their conversion into the current
// cells: the width one legacy value takes by storage kind, and the
// converters that turn the older structured records (font, text size,
// circle, arc arrow, text box, annotation attribute) into the current ones.
// Every converter zero-fills the current record and writes the current size
// into its leading word only when the legacy record starts with the legacy
// size (otherwise 0 stays there).
#pragma once
#include <cstdint>

#include "platform/plat_logfont_fwd.h"

// The storage kinds of the legacy layouts whose values carry structured
// records, with their legacy and current sizes.
inline constexpr int kOrvLegacyFontSize = 68, kOrvCurrentFontSize = 108;
inline constexpr int kOrvLegacyTextSizeSize = 32, kOrvCurrentTextSizeSize = 40;
inline constexpr int kOrvLegacyCircleSize = 320, kOrvCurrentCircleSize = 1528;
inline constexpr int kOrvVersion4CircleSize = 304;
inline constexpr int kOrvOlderBlockCircleSize = 444;
inline constexpr int kOrvLegacyArcArrowSize = 104, kOrvCurrentArcArrowSize = 140;
inline constexpr int kOrvLegacyTextBoxSize = 68, kOrvCurrentTextBoxSize = 104;
inline constexpr int kOrvLegacyTextAttribSize = 232, kOrvCurrentTextAttribSize = 316;

// The byte width of one legacy value of a storage kind; text (kind 0) from
// the narrow character size. version4 selects the 304-byte circle of the
// version-4 table file (the later body stores the 320-byte form).
int32_t OrvLegacyValueWidth(int32_t kind, int32_t charSize, bool version4);

// One legacy value into a current cell. Text (kind 0), kinds 7 to 10 and
// kinds above 26 leave the destination untouched.
void OrvLegacyConvertValue(int32_t kind, uint8_t* destination, const uint8_t* legacy);

// A stored 60-byte narrow LOGFONT made wide (the face name cut to 31 bytes).
void OrvLegacyNarrowFont(const uint8_t* narrow, plat::LOGFONTW* wide);

void OrvLegacyConvertFont(uint8_t* current, const uint8_t* legacy);
void OrvLegacyConvertTextSize(uint8_t* current, const uint8_t* legacy);
void OrvLegacyConvertCircle(uint8_t* current, const uint8_t* legacy);
void OrvLegacyConvertArcArrow(uint8_t* current, const uint8_t* legacy);
void OrvLegacyConvertTextBox(uint8_t* current, const uint8_t* legacy);
void OrvLegacyConvertTextAttrib(uint8_t* current, const uint8_t* legacy);

// The converter of a 320-byte circle value's styles: its older pen part
// (160 bytes, at 4) into the current pen record (at 4) and its older brush
// part (124 bytes, at 164) into the current brush record (at 788) of the
// 1528-byte cell. The symbology module's is installed at start-up; with none
// installed the two records stay empty. Setting it answers the one before.
using OrvLegacyCircleStyleConverter = void (*)(const uint8_t* olderPen, const uint8_t* olderBrush, uint8_t* pen,
                                               uint8_t* brush);
OrvLegacyCircleStyleConverter OrvSetLegacyCircleStyleConverter(OrvLegacyCircleStyleConverter converter);

// A 444-byte circle record of the older table block form into the current
// 1528-byte one: its pen part (at 4) and brush part (at 228) into the
// current pen (at 4) and brush (at 788) records, each part's wide caption
// (64 units at most) first, then its members at their current places, and
// the double at 416 and the word at 424 into 1500 and 1508.
void OrvOlderBlockCircleToCurrent(uint8_t* current, const uint8_t* older);

// Widens a 304-byte circle value of the version-4 file into the 320-byte
// form that OrvLegacyConvertCircle takes; a value whose size word is not
// 304 gives a size word of 0 (and so an empty cell).
void OrvLegacyWidenVersion4Circle(uint8_t* widened, const uint8_t* legacy);
// Prepares an arc-arrow value of the version-4 file in place: the second
// end's kind is taken modulo 100 and an end of kind 0 gets size 0.
void OrvLegacyPrepareVersion4ArcArrow(uint8_t* legacy);
