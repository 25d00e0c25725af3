// The fading of one channel towards white by a percentage:
// ((100 - percent) x value + percent x 255) / 100, limited to 0 .. 255.
#pragma once

int FadeChannel(int value, int percent);
