/*
 * Copies a template layer's settings onto this layer, first kind by kind and then for the layer as
 * a whole. Where the template has no table, title or display record for a kind, this layer keeps
 * its own.
 */
#include "attrdb/orv_db.h"
#include "layers/orv_layer.h"

int OrvLayer::CopySettingsFrom(OrvLayer* templateLayer) {
  if (templateLayer == nullptr || templateLayer == this) return 0;
  for (int kind : {kOrvKindNode, kOrvKindArc, kOrvKindPolygon, kOrvKindPoint}) {
    OrvDb* own = GetKindDb(kind);
    OrvDb* other = templateLayer->GetKindDb(kind);
    if (own != nullptr && other != nullptr) own->MergeFieldDefs(other);
    if (const std::u16string* title = templateLayer->GetKindTitle(kind)) SetKindTitle(kind, title->c_str());
    for (int set = 0; set < 2; ++set)
      if (const LayerDisp* record = templateLayer->GetDispFields(kind, set)) SetDispFields(kind, set, *record);
  }
  SetAuxValue(templateLayer->GetAuxValue());
  SetStatus(templateLayer->GetStatus());
  SetScaleDispControl(templateLayer->GetScaleDispControl());
  // The qualified call goes straight to OrvBase, so no override of SetAccessFlags runs.
  OrvBase::SetAccessFlags(200, templateLayer->GetAccessFlags());
  const CoordBlock& from = templateLayer->GetBlock();
  // A reference, so the block is edited in place.
  CoordBlock& to = Block();
  to.RectScaleDenomi = from.RectScaleDenomi;
  to.DegScaleDenomi = from.DegScaleDenomi;
  to.JGD = from.JGD;
  return 1;
}
