#include "mapview/search_all_layers.h"

#include <memory>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_cell_ref.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "layers/orv_layer.h"
#include "mapview/search_all_matcher.h"
#include "project/orv_mgr.h"

namespace {

// The longest cell text compared.
constexpr int kCellTextLength = 1000;
// Every this many non-empty cells the search lets events through.
constexpr int kPumpEvery = 256;
// The normalised type of a field, read through chains of links.
constexpr int kTypeDepth = 10;

constexpr int kKindOrder[3] = {kOrvKindArc, kOrvKindPolygon, kOrvKindPoint};

// The stored field types whose cells hold their text as it reads.
bool HoldsItsText(const OrvDbField* field) { return field->Type == 0 || field->Type == 9; }

// The cell's text as the table gives it (links followed), zero-terminated:
// a text field's own characters where they are stored, any other value
// written into the buffer. Null for a null cell.
const char16_t* CellText(OrvDb* table, int field, int32_t record, char16_t* buffer) {
  OrvDbCellRef ref;
  if (!table->LocateCell(field, record, &ref, kTypeDepth) || ref.isNull || ref.field == nullptr) return nullptr;
  if (HoldsItsText(ref.field)) return static_cast<const char16_t*>(ref.value);
  buffer[0] = 0;
  ref.field->ValueText(ref.value, buffer, kCellTextLength);
  return buffer;
}

// The characters of a cell the search reads: at most kCellTextLength - 1.
constexpr size_t kReadLimit = kCellTextLength - 1;

}  // namespace

bool SearchAllMatches(const std::u16string& text, const std::u16string& key, int mode) {
  return SearchAllMatcher(key, mode).Matches(text.c_str(), text.size());
}

bool SearchAllSearchesFieldType(int type) {
  switch (type) {
    case kOrvFieldString:
    case kOrvFieldInteger:
    case kOrvFieldIntegerZeroForward:
    case kOrvFieldInteger64:
    case kOrvFieldReal:
    case kOrvFieldDegree:
    case kOrvFieldRotation:
    case kOrvFieldDateTime:
      return true;
    default:
      return false;
  }
}

bool SearchAllLayers::Pump() {
  if (pump && pump()) stopped_ = true;
  return stopped_;
}

void SearchAllLayers::SearchAll(OrvMgr* project) {
  if (key.empty()) return;
  results_.clear();
  stopped_ = false;
  if (project == nullptr) return;
  OrvLayer* current = project->GetCurrentLayer();
  if (current != nullptr) {
    _ITEMID item;
    item.layer = static_cast<uint32_t>(current->GetObjectId());
    SearchLayer(current, item);
  }
  for (int i = 0; i < project->GetLayerCount() && !OverLimit() && !stopped_; ++i) {
    OrvLayer* layer = project->GetLayerAt(i);
    if (layer == nullptr || layer == current) continue;
    if (layer->GetStatus() == 0) layer->LoadDeferred(0, nullptr);
    _ITEMID item;
    item.layer = static_cast<uint32_t>(layer->GetObjectId());
    SearchLayer(layer, item);
  }
}

void SearchAllLayers::SearchLayer(OrvLayer* layer, const _ITEMID& item) {
  if (OverLimit()) return;
  for (int k = 0; k < 3; ++k) {
    if (!kinds[k]) continue;
    SearchKind(layer, item, kKindOrder[k]);
    if (Pump()) return;
  }
}

void SearchAllLayers::SearchKind(OrvLayer* layer, _ITEMID item, int kind) {
  if (OverLimit() || layer == nullptr) return;
  OrvDb* table = layer->GetKindDb(kind);
  if (table == nullptr) return;
  const int32_t count = table->GetCount(0);
  std::vector<int> fields;
  for (int f = 0; f < table->GetFieldCount(); ++f)
    if (SearchAllSearchesFieldType(table->GetCellType(f, 1, kTypeDepth))) fields.push_back(f);
  if (fields.empty()) return;
  item.kind = static_cast<uint8_t>(kind);
  const std::u16string title = layer->GetTitle();
  const auto buffer = std::make_unique<char16_t[]>(kCellTextLength + 1);
  const SearchAllMatcher matcher(key, mode);
  int cells = 0;
  for (int32_t k = 1; k <= count; ++k) {
    if (!layer->IsValidObject(kind, k, 0)) continue;
    for (int f : fields) {
      const char16_t* text = CellText(table, f, k, buffer.get());
      if (text == nullptr || text[0] == 0) continue;
      // The cell is compared where it was read; only a hit is copied.
      if (matcher.Matches(text, kReadLimit)) {
        item.number = static_cast<uint32_t>(k);
        const char16_t* name = table->GetFieldName(f);
        size_t length = 0;
        while (length < kReadLimit && text[length] != 0) ++length;
        results_.push_back({item, std::u16string(text, length), title, name != nullptr ? name : u""});
        if (onHit) onHit(results_.back());
        Pump();
      }
      if (cells++ % kPumpEvery == 0 && Pump()) return;
    }
  }
}

QyDRect SearchAllTargetArea(const QyDRect& found, const QyDRect& visible, bool* moves) {
  const bool inside =
      found.x1 >= visible.x1 && found.x2 <= visible.x2 && found.y1 >= visible.y1 && found.y2 <= visible.y2;
  if (moves != nullptr) *moves = !inside;
  if (inside) return visible;
  const double w = visible.Width() / 2, h = visible.Height() / 2;
  const QyDRect centred(found.CenterX() - w, found.CenterY() - h, found.CenterX() + w, found.CenterY() + h);
  if (found.x1 >= centred.x1 && found.x2 <= centred.x2 && found.y1 >= centred.y1 && found.y2 <= centred.y2)
    return centred;
  return found;
}
