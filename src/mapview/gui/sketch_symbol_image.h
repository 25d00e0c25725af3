// A point pattern of a symbol set drawn centred on a square image: on white,
// as the sketch dialogs show icons, or on a transparent ground, as the map
// tools' overlay shows symbols over the map.
#pragma once
#include <QImage>

struct PntPat;

// A white side x side image with the pattern (when given) at its centre,
// drawn at the scale.
QImage SketchSymbolImage(const PntPat* pattern, int side, double scale);
// A transparent side x side image with the pattern's hot spot at its centre,
// drawn at the scale on a 96-DPI screen; the pattern's own transparent parts
// and smoothed edges keep their cover.
QImage PointPatternOverlayImage(const PntPat* pattern, int side, double scale);
