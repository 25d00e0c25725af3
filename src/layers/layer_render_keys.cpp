// The kind rendering lookups of a layer: the symbology table named by a
// kind's render name, and the render key fields of the kind's table.
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "layers/layer_view_service.h"
#include "layers/orv_layer.h"

namespace {

// Passed to GetCellType when a field's linked type is wanted; 0 is passed for its own type.
constexpr int kLinkDepth = 10;

// The roles from 0 up are the indexes into the four keys that GetRenderKeyFields fills.
enum KeyRole { kNoRole = -1, kMainKey = 0, kNumberKey = 1, kColourKey = 2, kMaskKey = 3 };

// Fields of these types have the first claim on the main key.
bool IsIntegerType(int type) {
  return type == kOrvFieldInteger || type == kOrvFieldIntegerZeroForward || type == kOrvFieldEnum;
}

// Such a field serves as a number sub-key, or as the main key when no integer field has taken it.
bool IsRealType(int type) {
  return type == kOrvFieldReal || type == kOrvFieldDegree || type == kOrvFieldDateTime || type == kOrvFieldAlpha;
}

// The sub-key role of a field type, or kNoRole.
int SubRole(int type) {
  if (IsRealType(type)) return kNumberKey;
  if (type == kOrvFieldColor) return kColourKey;
  if (type == kOrvFieldMask) return kMaskKey;
  return kNoRole;
}

}  // namespace

// The owner project is asked first and the lookup without a project is the fallback, so a
// project's own entry hides one of the same name there.
RenderParams* OrvLayer::FindKindNamedItem(int kind) const {
  if (kind != kOrvKindArc && kind != kOrvKindNode && kind != kOrvKindPolygon && kind != kOrvKindPoint) return nullptr;
  const std::u16string* name = GetKindTitle(kind);
  const OrvLayerViewService& view = OrvGetLayerViewService();
  if (name == nullptr || name->empty() || view.findRenderParams == nullptr) return nullptr;
  if (OrvBase* project = GetOwnerProject())
    if (RenderParams* found = view.findRenderParams(project, *name)) return found;
  return view.findRenderParams(nullptr, *name);
}

// Chooses fields in two passes: the first takes those whose flags and type fit a role, the second
// fills roles still empty. Take an integer field 0 and a real field 1, both flagged main only:
// field 0 becomes the main key, field 1 finds it taken and becomes the number key, giving {0, 1,
// -1, -1}.
int OrvLayer::GetRenderKeyFields(int kind, int32_t keys[4]) const {
  // A key of -1 means no field, and the keys are set even when the kind has no table.
  for (int i = 0; i < 4; ++i) keys[i] = -1;
  OrvDb* table = GetKindDb(kind);
  if (table == nullptr) return 0;
  const int count = table->GetFieldCount();
  // 1 main only, 2 sub only, 3 both.
  std::vector<int> marks(static_cast<size_t>(count), 0);
  std::vector<bool> used(static_cast<size_t>(count), false);
  for (int f = 0; f < count; ++f) {
    const OrvDbField* field = table->GetField(f);
    if (field == nullptr) continue;
    marks[f] = (field->RenderKey ? 1 : 0) | (field->RenderSubKey ? 2 : 0);
  }
  auto ownType = [&](int f) { return table->GetCellType(f, 0, 0); };
  auto linkedType = [&](int f) { return table->GetCellType(f, 0, kLinkDepth); };
  // In this pass a later field replaces an earlier one in the same role; the replaced field stays
  // marked as used.
  for (int f = 0; f < count; ++f) {
    if (marks[f] == 1 && IsIntegerType(ownType(f))) {
      keys[kMainKey] = f;
      used[f] = true;
    } else if (marks[f] == 2) {
      const int role = SubRole(linkedType(f));
      if (role != kNoRole) {
        keys[role] = f;
        used[f] = true;
      }
    }
  }
  // Here the first suitable field wins, because a role is filled only while it is -1.
  for (int f = 0; f < count; ++f) {
    if (used[f] || marks[f] == 0) continue;
    if (marks[f] == 1 && keys[kMainKey] == -1 && IsRealType(ownType(f))) {
      keys[kMainKey] = f;
      used[f] = true;
      continue;
    }
    const int role = SubRole(linkedType(f));
    if (role != kNoRole && keys[role] == -1) {
      keys[role] = f;
      used[f] = true;
    }
  }
  return 1;
}
