/*
 * Keeps a project's sketch layers as KML or KMZ files beside it and reads them back when it opens.
 * Writing has two steps: MakeSketchKmlImage builds the whole file in memory from a copy of the
 * layer, and WriteSketchKml puts that image on the disk without touching the layer. Loading
 * prefers the KMZ to the KML, so a finished write removes the other form; an old archive would
 * otherwise hide a newer KML.
 */
#include "app/project_sketch_files.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/orv_block_data.h"
#include "core/orv_split_save.h"
#include "exchange/exchange_formats.h"
#include "foundation/qy_mem_file.h"
#include "platform/plat_exception.h"
#include "platform/plat_fs.h"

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

std::u16string SketchSideFilePath(const std::u16string& projectPath, int n) {
  std::u16string drive, folder, name;
  QySplitPathParts(projectPath, &drive, &folder, &name, nullptr);
  // For D:\work\site.abc, layer 1 gives D:\work\site_shp.kml and layer 2 gives
  // D:\work\site_shp_2.kml.
  if (n <= 1) return plat::Format(u"%s%s%s_shp.kml", drive.c_str(), folder.c_str(), name.c_str());
  return plat::Format(u"%s%s%s_shp_%d.kml", drive.c_str(), folder.c_str(), name.c_str(), n);
}

std::vector<SketchSideFile> SketchSideFilesDue(const OrvMgr& project, const std::u16string& projectPath) {
  std::vector<SketchSideFile> due;
  for (int n = 1; n <= kSketchLayers; ++n) {
    // File names count the layers from 1, the project from 0.
    ZQShape* sketch = ZQGetProjectShape(project, n - 1);
    if (sketch == nullptr || !sketch->IsModified()) continue;
    std::u16string path = SketchSideFilePath(projectPath, n);
    // From layer 2 on an empty layer has no file, unless it had one: the
    // file then follows the deletions, which would come back otherwise.
    if (n >= 2 && sketch->GetCount() == 0 && !QyFileExists(path) && !QyFileExists(SketchKmzPath(path))) continue;
    // The entry points at the project's own sketch, so the list must not be used after that sketch
    // is gone.
    due.push_back({sketch, std::move(path)});
  }
  return due;
}

bool SketchSideFilesAsKmz() { return QyGetProfileInt(u"VelunorDlg", u"ShpKmz", 0, nullptr) != 0; }

int WriteSketchSideFiles(const OrvMgr& project, const std::u16string& projectPath) {
  int result = 1;
  const bool asKmz = SketchSideFilesAsKmz();
  for (const SketchSideFile& due : SketchSideFilesDue(project, projectPath)) {
    OrvFileImage image;
    if (!MakeSketchKmlImage(*due.sketch, &image) || !WriteSketchKml(image, due.path, asKmz)) {
      QyTrace(u"project: sketch file %s not written", due.path.c_str());
      result = 0;
    }
  }
  return result;
}

int MakeSketchKmlImage(const ZQShape& sketch, OrvFileImage* image) {
  // Emptied first, so that a failure never leaves the data of an earlier image behind.
  image->data.reset();
  image->size = 0;
  // The copy is written, so that the circles appended for the write never
  // touch the layer the map shows.
  std::unique_ptr<ZQShape> copy(sketch.Duplicate());
  if (!copy) return 0;
  copy->SetTitle(sketch.GetTitle().c_str());
  constexpr size_t kFirstBlock = 65536;
  auto* block = static_cast<uint8_t*>(std::malloc(kFirstBlock));
  if (block == nullptr) return 0;
  QyMemFile memory(block, kFirstBlock, kFirstBlock, true);
  int written = 0;
  try {
    written = copy->WriteKmlToFile(&memory);
  } catch (const CException&) {
    written = 0;
  }
  if (!written) return 0;
  // The length is read before Detach takes the buffer out of the memory file and hands it to the
  // image.
  image->size = static_cast<size_t>(memory.GetLength());
  image->data.reset(memory.Detach());
  return image->data != nullptr;
}

void RemoveStaleSketchKmz(const std::u16string& kmlPath) {
  const std::u16string kmz = SketchKmzPath(kmlPath);
  if (QyFileExists(kmz)) QyDeleteFile(kmz, 0);
}

int WriteSketchKml(const OrvFileImage& image, const std::u16string& kmlPath, bool asKmz) {
  int code = 0;
  // The KML is written in both cases, because the archive is made from it and it remains if the
  // archive cannot be made.
  if (!OrvWriteImageSafely(kmlPath, image, &code)) return 0;
  if (!asKmz) {
    // This waits until the new KML is on the disk. LoadSketchKml would open a remaining archive
    // instead and bring the old sketch back.
    RemoveStaleSketchKmz(kmlPath);
    return 1;
  }
  const std::u16string kmz = SketchKmzPath(kmlPath);
  // The archive is made under a name of its own and put in place in one step.
  const std::u16string made = OrvSafeSaveTempName(kmz);
  if (!QyZipFiles({{kmlPath, "shp.kml"}}, made) || !plat::MoveFileReplace(made, kmz)) {
    QyDeleteFile(made, 0);
    return 0;  // the KML stays
  }
  // The KML goes only after the archive is in place, so there is no moment without either form.
  QyDeleteFile(kmlPath, 0);
  return 1;
}

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// An image reference written for a bitmap symbol ("files/12.png",
// "x_shp.kml.images/12.png") gives its symbol number back; other icon
// names (web addresses, files of the user's) stay as they are.
void RestoreSymbolNumbers(ZQShape& sketch) {
  for (int i = 1; i <= sketch.GetCount(); ++i) {
    auto* point = dynamic_cast<ZQShape::ZQPoint*>(sketch.GetLiveElement(i));
    if (!point || point->Url.empty() || IsDigit(point->Url[0])) continue;
    // Works on a copy, so a name that proves not to be a number leaves the reference as it was.
    // "files/12.png" becomes "files\12.png", then "12.png", then "12"; "icons/pin.png" ends as
    // "pin" and is not taken over.
    std::u16string name = point->Url;
    for (char16_t& c : name)
      if (c == u'/') c = u'\\';
    const size_t slash = name.rfind(u'\\');
    if (slash != std::u16string::npos) name = name.substr(slash + 1);
    const size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos) name = name.substr(0, dot);
    // A reference ending in a slash leaves an empty name, which must not pass as a number.
    bool number = !name.empty();
    for (char16_t c : name) number = number && IsDigit(c);
    if (number) point->Url = name;
  }
}

}  // namespace

std::u16string SketchKmzPath(const std::u16string& kmlPath) {
  const size_t dot = kmlPath.rfind(u'.');
  const size_t slash = kmlPath.find_last_of(u"/\\");
  // A dot counts only after the last separator: D:\a.b\site has no extension and keeps its whole
  // path, while D:\a.b\site_shp.kml loses ".kml".
  const bool hasExtension = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash);
  return (hasExtension ? kmlPath.substr(0, dot) : kmlPath) + ExchangeExtension(ExchangeFormatId::kKmz);
}

int LoadSketchKml(ZQShape& sketch, const std::u16string& kmlPath) {
  std::u16string path = kmlPath;
  QyUnzip unzip;  // the extracted entries go with it
  const std::u16string kmz = SketchKmzPath(kmlPath);
  if (QyFileExists(kmz) && unzip.Open(kmz) > 0) {
    std::vector<std::u16string> extracted;
    unzip.ExtractAllToTemp(extracted, 0);
    // With several KML entries the last one extracted is read; with none, the path stays that of
    // the plain KML.
    for (const std::u16string& entry : extracted)
      if (ExchangeIs(entry, ExchangeFormatId::kKml)) path = entry;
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
      // Emptied before the load, so that elements stored inside the project do not mix with those
      // from the file. Without a side file the layer stays empty.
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
    // Cleared after the sketch is filled and set up, or SketchSideFilesDue would take a layer just
    // loaded for a changed one.
    sketch->ClearModified();
  }
  project.SetModified(wasModified);
  return loaded;
}
