// The process-wide nesting counter that keeps the view update, the fit to the
// project and the scale-limit corrections from re-entering one another.
#pragma once

// Holds the counter raised for its lifetime.
class MapViewNestingGuard {
 public:
  MapViewNestingGuard();
  ~MapViewNestingGuard();
  MapViewNestingGuard(const MapViewNestingGuard&) = delete;
  MapViewNestingGuard& operator=(const MapViewNestingGuard&) = delete;
};
