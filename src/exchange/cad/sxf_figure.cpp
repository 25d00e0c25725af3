/*
 * Empties a sheet's or figure's four element arrays when it is destroyed.
 */
#include "exchange/cad/sxf_figure.h"

SxfFigure::~SxfFigure() {
  points.RemoveAll();
  texts.RemoveAll();
  areas.RemoveAll();
  lines.RemoveAll();
}
