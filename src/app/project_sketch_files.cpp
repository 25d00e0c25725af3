#include "app/project_sketch_files.h"

#include <memory>

#include "foundation/qy_split_path.h"
#include "foundation/qy_trace.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "shapes/zq_shape.h"

namespace {

constexpr int kSketchLayers = 10;

}  // namespace

std::u16string SketchSideFilePath(const std::u16string& projectPath, int n) {
  std::u16string drive, folder, name;
  QySplitPathParts(projectPath, &drive, &folder, &name, nullptr);
  if (n <= 1) return plat::Format(u"%s%s%s_shp.kml", drive.c_str(), folder.c_str(), name.c_str());
  return plat::Format(u"%s%s%s_shp_%d.kml", drive.c_str(), folder.c_str(), name.c_str(), n);
}

int WriteSketchSideFiles(const OrvMgr& project, const std::u16string& projectPath) {
  int result = 1;
  for (int n = 1; n <= kSketchLayers; ++n) {
    ZQShape* sketch = ZQGetProjectShape(project, n - 1);
    if (sketch == nullptr || !sketch->IsModified() || (n >= 2 && sketch->GetCount() == 0)) continue;
    // The copy is written, so that the circles appended for the write never
    // touch the layer the map shows.
    std::unique_ptr<ZQShape> copy(sketch->Duplicate());
    copy->SetTitle(sketch->GetTitle().c_str());
    const std::u16string path = SketchSideFilePath(projectPath, n);
    if (!copy->SaveKmlFile(path)) {
      QyTrace(u"project: sketch file %s not written", path.c_str());
      result = 0;
    }
  }
  return result;
}
