// Paints a map tool's overlay figure (lines, circles, texts in client
// pixels) with a painter over the map picture.
#pragma once

class QPainter;
struct MapToolOverlay;

void PaintToolOverlay(QPainter& painter, const MapToolOverlay& overlay);
