// The framework's process-wide change notification hook. Modified-flag
// setters of the main classes and the deferred loader report to it; loaders
// hold a scope of level 0 so that objects they fill send nothing. No callback
// is installed by the program, so every notification normally returns 0.
#pragma once
#include <cstdint>

using OrvChangeCallback = int (*)(int32_t kind, int32_t objectId, int32_t otherId, int32_t code,
                                  int32_t valueA, int32_t valueB);

// Installs the callback (null removes it) and answers the one installed
// before; the program installs none.
OrvChangeCallback OrvSetChangeCallback(OrvChangeCallback callback);

// Calls the callback when one is installed, the level is above 0 and the
// level is at least the code; answers its result, else 0.
int OrvNotifyChange(int32_t kind, int32_t objectId, int32_t otherId, int32_t code, int32_t valueA,
                    int32_t valueB);
// The fixed forms: kind 10 code 41 (rendering parameters), kind 2 code 35
// and kind 2 code 33 (the undo buffer).
int OrvNotifyRenderParamsChange(int32_t objectId, int32_t otherId, int32_t valueA, int32_t valueB);
int OrvNotifyLayerChange35(int32_t objectId, int32_t otherId, int32_t valueA, int32_t valueB);
int OrvNotifyLayerChange33(int32_t objectId, int32_t otherId, int32_t valueA, int32_t valueB);

void OrvChangeHookPush(int32_t level);
// Restores the saved level; nothing when none is saved.
void OrvChangeHookPop();
int32_t OrvChangeHookLevel();

class OrvChangeHookScope {
 public:
  explicit OrvChangeHookScope(int32_t level) { OrvChangeHookPush(level); }
  ~OrvChangeHookScope() { OrvChangeHookPop(); }
  OrvChangeHookScope(const OrvChangeHookScope&) = delete;
  OrvChangeHookScope& operator=(const OrvChangeHookScope&) = delete;
};
