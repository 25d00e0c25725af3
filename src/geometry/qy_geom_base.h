// The foundation's point and array types as the geometry code uses them, and
// the platform's integer point and rectangle.
#pragma once

#include "foundation/qy_array.h"
#include "foundation/qy_point.h"
#include "platform/plat_point.h"
#include "platform/plat_rect.h"
