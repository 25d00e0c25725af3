// Taking one layer's display state into a per-layer display-mode record and
// putting it back: render titles, display records, background image, shown
// state, drawing values, scale control and the display keys of the fields.
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "layers/layer_disp_mode.h"
#include "layers/orv_layer.h"
#include "platform/plat_fs.h"

namespace {

// Stored state values. A record that holds neither, such as the default 0, leaves the layer's
// status alone in ApplyToLayer.
constexpr int kShown = 1;
constexpr int kHidden = 2;

// The field of the table that takes the entry's keys: among the fields of
// the entry's name, the one of its type, and among those the one at its
// place; -1 for none.
int ChooseField(OrvDb& table, const LayerDispField& entry) {
  // Example: fields 1, 4 and 7 share the entry's name, and 4 and 7 also its type. An entry with
  // Order 7 gets field 7; with Order 5 it gets 4, the first of the right type.
  std::vector<int> matches;
  for (int f = 0; f < table.GetFieldCount(); ++f) {
    const char16_t* name = table.GetFieldName(f);
    if (name != nullptr && plat::EqualIgnoreCase(std::u16string(name), entry.Name)) matches.push_back(f);
  }
  if (matches.empty()) return -1;
  // A sole match by name is taken even if its type differs.
  if (matches.size() == 1) return matches.front();
  std::vector<int> typed;
  for (int f : matches) {
    const OrvDbField* field = table.GetField(f);
    if (field != nullptr && field->Type == entry.Type) typed.push_back(f);
  }
  if (typed.empty()) return matches.front();
  if (typed.size() == 1) return typed.front();
  for (int f : typed)
    if (f == entry.Order) return f;
  return typed.front();
}

}  // namespace

int LayerDispMode::TakeFromLayer(OrvLayer* layer) {
  if (layer == nullptr || layer->GetObjectId() == 0) return 0;
  layerId = layer->GetObjectId();
  LayerTitle = layer->GetTitle();
  // Any nonzero status counts as shown, so a status of 3 is stored as 1.
  LayerStatus = layer->GetStatus() != 0 ? kShown : kHidden;
  for (int slot = 0; slot < kLayerDispSlotCount; ++slot) {
    const std::u16string* title = layer->GetKindTitle(OrvLayerKindFromIndex(slot));
    renderTitles[slot] = title ? *title : u"";
  }
  // Copied index for index, which needs the layer's array to have the same slot x 2 + BK order as
  // displays.
  for (int i = 0; i < 2 * kLayerDispSlotCount; ++i) displays[i] = layer->GetDispRecords()[i];
  backgroundImage = layer->GetLayerBkImage();
  PolFillLevel = layer->m_polFillLevel;
  NoTextAlign = layer->m_noTextAlign;
  TextInScreen = layer->m_textInScreen;
  fourthValue = layer->m_noAttrInq;
  scaleControl = layer->GetScaleDispControl();
  for (int slot = 0; slot < kLayerDispSlotCount; ++slot) {
    // Cleared even when the layer has no table for the slot, so that nothing stays from an earlier
    // layer.
    fields[slot].clear();
    OrvDb* table = layer->GetKindDb(OrvLayerKindFromIndex(slot));
    for (int f = 0; table != nullptr && f < table->GetFieldCount(); ++f) {
      const OrvDbField* field = table->GetField(f);
      if (field == nullptr) continue;
      LayerDispField entry;
      const char16_t* name = table->GetFieldName(f);
      entry.Name = name ? name : u"";
      entry.DispKeyF = field->DispKeyF;
      entry.DispKeyB = field->DispKeyB;
      entry.RenderKey = field->RenderKey;
      entry.RenderSubKey = field->RenderSubKey;
      entry.Type = field->Type;
      // The table index, with skipped null fields counted too, since ChooseField compares it with
      // table indexes.
      entry.Order = f;
      fields[slot].push_back(entry);
    }
  }
  return 1;
}

int LayerDispMode::ApplyToLayer(OrvLayer* layer) const {
  // layerId and LayerTitle are not consulted, so a record taken from one layer can be put onto
  // another.
  if (layer == nullptr || layer->GetObjectId() == 0) return 0;
  for (int slot = 0; slot < kLayerDispSlotCount; ++slot)
    layer->SetKindTitle(OrvLayerKindFromIndex(slot), renderTitles[slot].c_str());
  for (int i = 0; i < 2 * kLayerDispSlotCount; ++i) layer->GetDispRecords()[i] = displays[i];
  layer->GetLayerBkImage() = backgroundImage;
  layer->m_polFillLevel = PolFillLevel;
  layer->SetNoTextAlign(NoTextAlign);
  layer->SetTextInScreen(TextInScreen);
  layer->SetScaleDispControl(scaleControl);
  // SetStatus is called only when the layer's value differs from the wanted one.
  if (LayerStatus == kShown && layer->GetStatus() != 1) layer->SetStatus(1);
  if (LayerStatus == kHidden && layer->GetStatus() != 0) layer->SetStatus(0);
  for (int slot = 0; slot < kLayerDispSlotCount; ++slot) {
    OrvDb* table = layer->GetKindDb(OrvLayerKindFromIndex(slot));
    if (table == nullptr) continue;
    int renderField = -1;
    for (const LayerDispField& entry : fields[slot]) {
      const int chosen = ChooseField(*table, entry);
      OrvDbField* field = chosen >= 0 ? table->GetField(chosen) : nullptr;
      if (field == nullptr) continue;
      field->DispKeyF = entry.DispKeyF;
      field->DispKeyB = entry.DispKeyB;
      field->RenderKey = entry.RenderKey;
      field->RenderSubKey = entry.RenderSubKey;
      if (entry.RenderKey != 0) renderField = chosen;
    }
    // Leaves at most one render key in the table. If entries set one on field 2 and then on field
    // 5, the later wins and 2 is zeroed, as are fields the record does not mention. Without such
    // an entry, the other fields' keys stay as they are.
    if (renderField < 0) continue;
    for (int f = 0; f < table->GetFieldCount(); ++f)
      if (f != renderField)
        if (OrvDbField* field = table->GetField(f)) field->RenderKey = 0;
  }
  return 1;
}
