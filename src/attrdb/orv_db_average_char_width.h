// The average character width of a table's display font, measured on the
// screen: the width that a field of n characters is shown n times.
#pragma once

class OrvDb;

// In pixels; 8 when the font cannot be measured.
int OrvDbAverageCharWidth(OrvDb* table);
