// Readers of degree-minute-second texts and longitude/latitude pairs.
#pragma once

struct _FPOINT;

// Degrees of a text such as "35:30:15.5", "W139:46:01.56" or "N35": a leading
// '-', 'S' or 'W' makes the result negative ('+', 'N', 'E' are skipped);
// degrees and minutes are integers separated by any of . ; : , * / space and
// the full-width colon, semicolon and middle dot; the seconds run to the next
// space. "35.5" therefore reads as 35 degrees 5 minutes.
double QyParseDms(const char16_t* text);


// A longitude and a latitude separated by spaces, each optionally behind its
// hemisphere letter (E/W, N/S) or a '-'; missing parts are 0, z is 0.
_FPOINT QyParseLonLat(const char16_t* text);
