// A point pattern of a symbol set drawn centred on a white square image, as
// the sketch dialogs show icons.
#pragma once
#include <QImage>

struct PntPat;

// A white side x side image with the pattern (when given) at its centre,
// drawn at the scale.
QImage SketchSymbolImage(const PntPat* pattern, int side, double scale);
