#include "app/project_sketch_files.h"

#include <memory>
#include <vector>

#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_zip_single_file.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_unzip.h"
#include "foundation/qy_trace.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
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
    if (!WriteSketchKml(*copy, path, QyGetProfileInt(u"VelunorDlg", u"ShpKmz", 0, nullptr) != 0)) {
      QyTrace(u"project: sketch file %s not written", path.c_str());
      result = 0;
    }
  }
  return result;
}

int WriteSketchKml(ZQShape& sketch, const std::u16string& kmlPath, bool asKmz) {
  const std::u16string kmz = SketchKmzPath(kmlPath);
  if (!sketch.SaveKmlFile(kmlPath)) return 0;
  if (!asKmz) {
    // The loader reads a KMZ of the name first: an older one must not hide
    // what was just written.
    if (QyFileExists(kmz)) QyDeleteFile(kmz, 0);
    return 1;
  }
  if (!QyZipFiles({{kmlPath, "shp.kml"}}, kmz)) return 0;  // the KML stays
  QyDeleteFile(kmlPath, 0);
  return 1;
}

namespace {

bool EndsWithKml(const std::u16string& name) {
  if (name.size() < 4) return false;
  std::u16string ext = name.substr(name.size() - 4);
  for (char16_t& c : ext)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return ext == u".kml";
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// An image reference written for a bitmap symbol ("files/12.png",
// "x_shp.kml.images/12.png") gives its symbol number back; other icon
// names (web addresses, files of the user's) stay as they are.
void RestoreSymbolNumbers(ZQShape& sketch) {
  for (int i = 1; i <= sketch.GetCount(); ++i) {
    auto* point = dynamic_cast<ZQShape::ZQPoint*>(sketch.GetLiveElement(i));
    if (!point || point->Url.empty() || IsDigit(point->Url[0])) continue;
    std::u16string name = point->Url;
    for (char16_t& c : name)
      if (c == u'/') c = u'\\';
    const size_t slash = name.rfind(u'\\');
    if (slash != std::u16string::npos) name = name.substr(slash + 1);
    const size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos) name = name.substr(0, dot);
    bool number = !name.empty();
    for (char16_t c : name) number = number && IsDigit(c);
    if (number) point->Url = name;
  }
}

}  // namespace

std::u16string SketchKmzPath(const std::u16string& kmlPath) {
  const size_t dot = kmlPath.rfind(u'.');
  const size_t slash = kmlPath.find_last_of(u"/\\");
  const bool hasExtension = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash);
  return (hasExtension ? kmlPath.substr(0, dot) : kmlPath) + u".kmz";
}

int LoadSketchKml(ZQShape& sketch, const std::u16string& kmlPath) {
  std::u16string path = kmlPath;
  QyUnzip unzip;  // the extracted entries go with it
  const std::u16string kmz = SketchKmzPath(kmlPath);
  if (QyFileExists(kmz) && unzip.Open(kmz) > 0) {
    std::vector<std::u16string> extracted;
    unzip.ExtractAllToTemp(extracted, 0);
    for (const std::u16string& entry : extracted)
      if (EndsWithKml(entry)) path = entry;
  }
  if (!QyFileExists(path) || !sketch.ReadKmlFile(path)) return 0;
  RestoreSymbolNumbers(sketch);
  return 1;
}

int LoadSketchSideFiles(OrvMgr& project, const std::u16string& projectPath) {
  RenderParams* symbols = project.FindRenderParamsInFolders(u"@Velunor");
  // Bringing in the side files leaves the project as unchanged as it was.
  const int wasModified = project.OrvBase::IsModified();
  int loaded = 0;
  for (int n = 1; n <= kSketchLayers; ++n) {
    ZQShape* sketch = ZQGetProjectShape(project, n - 1);
    if (sketch) {
      sketch->DeleteAll();
    } else {
      sketch = new ZQShape();
      if (!project.AddZQShape(sketch)) {
        delete sketch;
        continue;
      }
    }
    const std::u16string title = n == 1 ? std::u16string(u"メモ作図情報") : plat::Format(u"作図情報%d", n);
    sketch->SetTitle(title.c_str());
    if (LoadSketchKml(*sketch, SketchSideFilePath(projectPath, n))) ++loaded;
    sketch->SetStatus(1);
    if (symbols) sketch->SetIconStore(symbols->GetObjectId());
    sketch->ClearModified();
  }
  project.SetModified(wasModified);
  return loaded;
}
