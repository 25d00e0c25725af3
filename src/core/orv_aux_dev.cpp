#include "core/orv_aux_dev.h"

void OrvAuxDev::DrawPolyline(const _FPOINT* /*points*/, int /*count*/) {}

void OrvAuxDev::DrawPolylines(const _FPOINT* points, const int* counts, int runs) {
  int start = 0;
  for (int i = 0; i < runs; ++i) {
    DrawPolyline(points + start, counts[i]);
    start += counts[i];
  }
}

void OrvAuxDev::DrawPolygon(const _FPOINT* /*points*/, int /*count*/, const uint8_t* /*flags*/) {}

void OrvAuxDev::SetFont(const PolBrush* record, int value) {
  fontRecord = record;
  fontValue = value;
}

int OrvAuxDev::FitSymbol(const void* /*symbolRecord*/, const _FPOINT* /*points*/, int /*count*/) { return 1; }
