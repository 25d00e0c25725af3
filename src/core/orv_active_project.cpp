/*
 * Shares one process-wide pointer without owning it; the release store and acquire load let
 * another thread see what was written before it was set.
 */
#include "core/orv_active_project.h"

#include <atomic>

namespace {
std::atomic<OrvBase*> g_activeProject{nullptr};
}

OrvBase* OrvActiveProjectObject() { return g_activeProject.load(std::memory_order_acquire); }

void OrvSetActiveProjectObject(OrvBase* project) { g_activeProject.store(project, std::memory_order_release); }

int OrvIsActiveProjectObject(const OrvBase* object) {
  return object != nullptr && object == OrvActiveProjectObject() ? 1 : 0;
}
