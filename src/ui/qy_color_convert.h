// Colour-space conversions over unit values (0..1) and a histogram
// equalisation of packed device-independent bitmaps. Colours packed as
// COLORREF hold red in the low byte, then green and blue.
#pragma once
#include <cstdint>

double QyMin3(double a, double b, double c);
double QyMax3(double a, double b, double c);
// trunc(255x + 0.5) within 0..255; trunc(100x + 0.5) within 0..100.
int QyUnitToByte(double x);
int QyUnitToPercent(double x);

// Hue, saturation and value all in 0..1.
void QyRgbToHsv(double r, double g, double b, double& outH, double& outS, double& outV);
// A negative hue writes nothing.
void QyHsvToRgb(double h, double s, double v, double& outR, double& outG, double& outB);
uint32_t QyHsvToColor(double h, double s, double v);

void QyRgbToCmyk(double r, double g, double b, double& outC, double& outM, double& outY, double& outK);
void QyCmykToRgb(double c, double m, double y, double k, double& outR, double& outG, double& outB);
// Bytes in, percentages 0..100 out.
void QyRgbToCmykPercent(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outC, uint8_t& outM, uint8_t& outY,
                        uint8_t& outK);

// Equalises the histogram of each channel in place: a 40-byte header, the
// colour table, then the rows. 8 and 24 bits a pixel are handled (1); any
// other form is left unchanged (0).
int QyEqualizeDib(void* dib);
