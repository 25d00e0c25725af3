/*
 * Gathers stamp positions in one pass over the project's sketches, skipping those with status 0
 * and elements that are deleted or not points.
 */
#include "shapes/zq_stamps.h"

#include <cstdlib>
#include <string>

#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "shapes/zq_shape.h"

namespace {
constexpr long kFirstStampCode = 10000;
}  // namespace

std::vector<_FPOINT> ZQCollectStamps(OrvMgr& project) {
  std::vector<_FPOINT> stamps;
  for (int i = 0; i < project.GetZQShapeCount(); ++i) {
    auto* shape = dynamic_cast<ZQShape*>(project.GetZQShape(static_cast<uint32_t>(i), 1));
    if (!shape || shape->GetStatus() == 0) continue;
    for (int n = 1; n <= shape->GetCount(); ++n) {  // positions count from 1
      auto* point = dynamic_cast<ZQShape::ZQPoint*>(shape->GetElement(n));
      if (!point || !point->Live || point->Kind != ZQShape::kPoint) continue;
      const std::string symbol = plat::ToUtf8(point->Url);
      char* end = nullptr;
      const long code = std::strtol(symbol.c_str(), &end, 10);
      // Only leading digits count: "10000.png" reads as 10000 and is taken, "9999" is too low, and
      // "a10000" has no number at its start.
      if (end == symbol.c_str() || code < kFirstStampCode) continue;
      stamps.push_back(point->Position);
    }
  }
  return stamps;
}
