// The scale-range test of the symbology records, shared by the renderer and
// the auxiliary-device drawing companion.
#pragma once
#include "core/orv_scale_disp_control.h"

// 1 when the record's range admits the scale: always with the switch off,
// the record's control clear or no denominator; otherwise the record's upper
// denominator must not exceed `upper` nor its lower one fall below `lower`
// (a bound of 0 or less is none).
int ScaleRangeHolds(const ScaleDispControl& range, int control, double denominator, double lower, double upper);
