// The wide-area background images of a merge: the images of each source
// project joined into the merged project's layer of the same index (the
// same file twice only once), and at the end copied into "WAI/<index>"
// beside the output with the entries pointed at the copies.
#include <fstream>
#include <iterator>
#include <vector>

#include "foundation/qy_folder.h"
#include "foundation/qy_path.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "raster/orv_wai.h"
#include "tools/background_images.h"
#include "tools/merge_project.h"

namespace {

std::u16string PathOf(const OrvWaiLayer& layer, int index) {
  const char16_t* path = layer.GetImagePath(layer.GetImage(index));
  return path ? path : u"";
}

bool SameContent(const std::u16string& a, const std::u16string& b) {
  std::ifstream left(plat::ToOsPath(a), std::ios::binary), right(plat::ToOsPath(b), std::ios::binary);
  if (!left || !right) return false;
  return std::equal(std::istreambuf_iterator<char>(left), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(right), std::istreambuf_iterator<char>());
}

}  // namespace

void CPrjMrgDlg::MakeWaiPathsAbsolute(OrvMgr& project, const std::u16string& path) {
  OrvWai* set = project.GetWai();
  for (int i = 0; set && i < set->GetLayerCount(); ++i) {
    OrvWaiLayer* layer = set->GetLayer(i);
    for (int k = 0; k < layer->GetImageCount(); ++k) {
      const std::u16string stored = PathOf(*layer, k);
      if (stored.empty()) continue;
      const std::u16string absolute = QyMakeAbsolutePath(stored, path);
      if (absolute != stored) layer->SetImagePath(layer->GetImage(k), absolute.c_str());
    }
  }
}

void CPrjMrgDlg::MergeBackgroundImages(OrvMgr& a, OrvMgr& b) {
  OrvWai* into = a.GetWai();
  OrvWai* from = b.GetWai();
  if (!into || !from) return;
  for (int i = 0; i < into->GetLayerCount(); ++i) {
    OrvWaiLayer* target = into->GetLayer(i);
    const OrvWaiLayer* source = from->GetLayer(i);
    if (!source || source->GetImageCount() == 0) continue;
    for (int k = 0; k < source->GetImageCount(); ++k) {
      const std::u16string path = PathOf(*source, k);
      const std::u16string name = QySplitPath(path).GetFileName();
      // An image A holds already: the same file name with the same content.
      bool held = false;
      for (int m = 0; m < target->GetImageCount() && !held; ++m) {
        const std::u16string other = PathOf(*target, m);
        held = plat::EqualIgnoreCase(QySplitPath(other).GetFileName(), name) &&
               (plat::EqualIgnoreCase(other, path) || SameContent(other, path));
      }
      if (held) continue;
      const _OrvWaiImageF& f = source->GetImage(k)->f;
      target->AddImageRecord(path.c_str(), f.coord, f.header, f.WE);
    }
  }
}

void CPrjMrgDlg::CollectBackgroundImages(OrvMgr& merged, const std::u16string& outputPath, std::u16string& log) {
  OrvWai* set = merged.GetWai();
  const std::u16string outputFolder = QySplitPath(outputPath).GetFolder();
  for (int i = 0; set && i < set->GetLayerCount(); ++i) {
    OrvWaiLayer* layer = set->GetLayer(i);
    if (layer->GetImageCount() == 0) continue;
    const std::u16string folder = plat::Format(u"%sWAI/%d/", outputFolder.c_str(), i);
    QyCreateFolderTree(folder);
    // Two different images of one name get names of their own in the folder.
    std::vector<std::u16string> used;
    const auto taken = [&used](const std::u16string& name) {
      for (const std::u16string& u : used)
        if (plat::EqualIgnoreCase(u, name)) return true;
      return false;
    };
    for (int k = 0; k < layer->GetImageCount(); ++k) {
      const std::u16string source = PathOf(*layer, k);
      if (source.empty()) continue;
      const QySplitPath parts(source);
      std::u16string target = folder + parts.GetFileName();
      for (int n = 2; taken(target); ++n)
        target = plat::Format(u"%s%s_%d%s", folder.c_str(), parts.Name().c_str(), n, parts.Ext().c_str());
      used.push_back(target);
      const bool same = plat::EqualIgnoreCase(QyToLongPath(source), QyToLongPath(target));
      if (same || CopyImageFile(source, target, nullptr)) {
        layer->SetImagePath(layer->GetImage(k), target.c_str());
      } else {
        log += plat::Format(u"%s >> %s コピーできません\r\n", source.c_str(), target.c_str());
      }
    }
  }
}
