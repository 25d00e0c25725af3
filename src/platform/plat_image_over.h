// A 32-bit image blended over a bitmap's pixels, unscaled and untransformed,
// in the drawing library's own arithmetic, without a painter.
#pragma once
#include <QImage>
#include <QPoint>

// Blends `source` (ARGB32, premultiplied or not) with its upper-left corner
// at `at` over `target` (RGB32 or premultiplied ARGB32), cut to the target's
// bounds: the pixels an untransformed, unclipped QPainter::drawImage at `at`
// gives. False, with nothing done, for other formats.
bool PlatImageOver(QImage* target, const QPoint& at, const QImage& source);
