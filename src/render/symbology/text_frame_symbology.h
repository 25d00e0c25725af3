// The symbology a label's text frame draws with: its line as an arc pen, and
// the vector-symbol text boxes of the rendering parameters stretched over
// the frame's box (or made into its region). The owners of text frames (the
// label renderer, the feature charts) hand these to their frames.
#pragma once

#include "core/orv_text_frame.h"

const OrvTextFrameSymbology* TextFrameSymbology();
