/*
 * Passes change notices to a single registered callback, filtered by a level. The named notifiers
 * supply a fixed kind and code and go through OrvNotifyChange, which answers 0 when nothing is
 * called and the callback's result otherwise. Push and pop replace and restore the level around a
 * stretch of work.
 */
#include "core/orv_change_hook.h"

#include <vector>

namespace {

// User-interface thread only; nothing is locked.
OrvChangeCallback g_callback = nullptr;
int32_t g_level = 1;
std::vector<int32_t> g_savedLevels;

}  // namespace

OrvChangeCallback OrvSetChangeCallback(OrvChangeCallback callback) {
  const OrvChangeCallback previous = g_callback;
  g_callback = callback;
  return previous;
}

int OrvNotifyChange(int32_t kind, int32_t objectId, int32_t otherId, int32_t code, int32_t valueA,
                    int32_t valueB) {
  // At level 35 the codes 33 and 35 pass and 41 is held back; level 0 or below silences every
  // code.
  if (g_callback == nullptr || g_level <= 0 || g_level < code) return 0;
  return g_callback(kind, objectId, otherId, code, valueA, valueB);
}

int OrvNotifyRenderParamsChange(int32_t objectId, int32_t otherId, int32_t valueA, int32_t valueB) {
  return OrvNotifyChange(10, objectId, otherId, 41, valueA, valueB);
}

int OrvNotifyLayerChange35(int32_t objectId, int32_t otherId, int32_t valueA, int32_t valueB) {
  return OrvNotifyChange(2, objectId, otherId, 35, valueA, valueB);
}

int OrvNotifyLayerChange33(int32_t objectId, int32_t otherId, int32_t valueA, int32_t valueB) {
  return OrvNotifyChange(2, objectId, otherId, 33, valueA, valueB);
}

void OrvChangeHookPush(int32_t level) {
  g_savedLevels.push_back(g_level);
  g_level = level;
}

void OrvChangeHookPop() {
  if (g_savedLevels.empty()) return;
  g_level = g_savedLevels.back();
  g_savedLevels.pop_back();
}

int32_t OrvChangeHookLevel() { return g_level; }
