/*
 * Deletes a sketch's live elements of one name, walking from the last number down so that a
 * removal cannot shift an element still to be visited.
 */
#include "shapes/zq_shape_named_elements.h"

#include "project/orv_mgr.h"
#include "shapes/zq_shape.h"

int ZQRemoveNamedElements(OrvMgr& project, const std::u16string& name, bool purge) {
  auto* shape = dynamic_cast<ZQShape*>(project.GetZQShape(0, 1));
  if (shape == nullptr) return 0;
  int removed = 0;
  // Elements are numbered from 1.
  for (int n = shape->GetCount(); n >= 1; --n) {
    ZQShape::ZQElm* element = shape->GetLiveElement(n);
    if (element == nullptr || element->Name != name) continue;
    ++removed;
    if (purge)
      element->SetLive(0);
    else
      shape->RemoveElement(n, 1);
  }
  // Purging waits for the end of the loop, as it would renumber the elements.
  if (purge && removed > 0) shape->PurgeDeleted();
  if (removed > 0) shape->SetModified(1);
  return removed;
}
