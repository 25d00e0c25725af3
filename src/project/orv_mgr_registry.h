// The project registry: a counter, a map from object id to project and one
// lock held for each registration, removal, re-keying, lookup and listing.
#pragma once
#include <cstdint>

class OrvMgr;

// Increments the counter, enters the project under the new value and
// answers it.
int OrvRegistryAdd(OrvMgr* project);
// Removes the entry under the id when it names this project.
void OrvRegistryRemove(int id, OrvMgr* project);
// Moves the project from its id to a new one. Refused (0) when another
// project holds the new id; the project then stays under its old id.
int OrvRegistryRekey(int oldId, int newId, OrvMgr* project);
int OrvRegistryHolds(int id, const OrvMgr* project);
