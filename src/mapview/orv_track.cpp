#include "mapview/orv_track.h"

namespace {
int g_crossCursor = 0;
}  // namespace

void* OrvTrackCrossCursor() { return &g_crossCursor; }

OrvTrack::OrvTrack(int kind) : QyTrack(kind) {
  cursor = OrvTrackCrossCursor();
}

OrvTrack::~OrvTrack() = default;

void OrvTrack::Cancel() { QyTrackPop(); }

void OrvTrack::Quit() {
  End();
  QyTrackPop();
}

OrvTrack* OrvTrackGetCurrent() { return dynamic_cast<OrvTrack*>(QyTrackGetCurrentChecked()); }
