// The screen DPI that scales every pixel length of the user interface:
// the measured DPI of the screen and the scaling DPI, both 96 until start-up
// measures the screen. 96 means 100 %.
#pragma once

// Measures the screen into the measured DPI.
void QyRefreshScreenDpi();
// Measures the screen and makes the result the scaling DPI (start-up does it
// once the GUI application exists).
void QyUpdateScreenDpi();
int QyGetMeasuredDpi();
// The scaling DPI.
int QyGetScreenDpi();
// length x scaling DPI / 96, rounded half up, for a length at 96 DPI.
int QyScaleByDpi(int length);
// Sets the scaling DPI (tests, and a user's fixed choice); values of 0 or
// less are ignored.
void QySetScalingDpi(int dpi);
