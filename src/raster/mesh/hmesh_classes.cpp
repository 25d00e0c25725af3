// The run-time class records of the mesh kinds and their lookup by class
// name: the plain mesh and the GSI numerical elevation mesh readers.
#include "raster/mesh/orv_gsi_mesh.h"
#include "raster/mesh/orv_hmesh.h"

namespace {

// Gives each mesh class a plain function pointer for its record. The caller owns the new object.
template <class Mesh>
OrvHMesh* CreateMeshOf() {
  return new Mesh();
}

// Compares names without regard to case for ASCII letters only.
bool SameClassName(std::u16string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != 0; ++i) {
    // The cast keeps bytes above 0x7F from being sign-extended into other code units.
    char16_t x = a[i], y = static_cast<unsigned char>(b[i]);
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  // Both names must end together, otherwise "OrvGsiMesh5" would match "OrvGsiMesh50" and
  // "OrvGsiMesh5A".
  return i == a.size() && b[i] == 0;
}

}  // namespace

const OrvHMeshClass OrvHMesh::kRuntimeClass = {"OrvHMesh", &CreateMeshOf<OrvHMesh>};
const OrvHMeshClass OrvGsiMesh5A::kRuntimeClass = {"OrvGsiMesh5A", &CreateMeshOf<OrvGsiMesh5A>};
const OrvHMeshClass OrvGsiMesh5::kRuntimeClass = {"OrvGsiMesh5", &CreateMeshOf<OrvGsiMesh5>};
const OrvHMeshClass OrvGsiMesh10::kRuntimeClass = {"OrvGsiMesh10", &CreateMeshOf<OrvGsiMesh10>};
const OrvHMeshClass OrvGsiMesh50::kRuntimeClass = {"OrvGsiMesh50", &CreateMeshOf<OrvGsiMesh50>};
const OrvHMeshClass OrvGsiMesh250::kRuntimeClass = {"OrvGsiMesh250", &CreateMeshOf<OrvGsiMesh250>};
const OrvHMeshClass OrvGsiMesh1000::kRuntimeClass = {"OrvGsiMesh1000", &CreateMeshOf<OrvGsiMesh1000>};

// Finds only the classes listed in kClasses, so a new mesh kind needs an entry there as well as
// its record. An unknown name gives null.
const OrvHMeshClass* OrvFindHMeshClass(std::u16string_view className) {
  static const OrvHMeshClass* const kClasses[] = {
      &OrvHMesh::kRuntimeClass,      &OrvGsiMesh5A::kRuntimeClass,  &OrvGsiMesh5::kRuntimeClass,
      &OrvGsiMesh10::kRuntimeClass,  &OrvGsiMesh50::kRuntimeClass,  &OrvGsiMesh250::kRuntimeClass,
      &OrvGsiMesh1000::kRuntimeClass};
  for (const OrvHMeshClass* record : kClasses)
    if (SameClassName(className, record->className)) return record;
  return nullptr;
}
