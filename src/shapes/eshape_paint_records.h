// The drawing elements of a drawing object (OrvEShape) as the renderer's
// records, for the drawing-element stage; start-up installs it as the
// renderer's collector.
#pragma once

class OrvBase;
struct PaintEShapeData;

// 0 when the object is no drawing object.
int CollectEShapeForPaint(OrvBase* drawing, PaintEShapeData* out);
