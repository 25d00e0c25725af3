// Stage 45: the images of the renderer's own image list (paintImages),
// from the last to the first, each at the corners of its extent in the
// bound layer's system. Answers how many were drawn.
#pragma once

class OrvPaint;

int DrawPaintImages(OrvPaint& renderer);
