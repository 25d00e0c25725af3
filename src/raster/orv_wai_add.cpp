// Adding image entries to a layer of a wide-area image set: from a stored
// record, from an open image and from an image file, which is found against
// the project when it is not where the path says and whose header,
// georeference and CMYK mark come from the reader that suits its kind.
#include <cstring>
#include <memory>

#include "foundation/qy_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"
#include "raster/orv_image.h"
#include "raster/orv_wai.h"
#include "raster/orv_wtiff.h"
#include "raster/orv_wai_tiff.h"
#include "raster/orv_wimage.h"

namespace {

std::u16string Extension(const char16_t* path) { return QySplitPath(path).Ext(); }

bool IsTiff(const std::u16string& ext) {
  return plat::EqualIgnoreCase(ext, u".tif") || plat::EqualIgnoreCase(ext, u".tiff");
}

OrvBase* ProjectOf(const OrvWai* set) { return set ? set->GetOwnerProject() : nullptr; }

// The path itself when the file exists; otherwise, with a project, the path
// resolved against the project's folder and the search folders.
std::u16string FindFile(const OrvWai* set, const char16_t* path) {
  std::u16string found(path);
  OrvBase* project = ProjectOf(set);
  if (project != nullptr && !plat::PathExists(found)) {
    const std::u16string projectPath = project->GetPathName();
    found = QyResolvePath(found, QySplitPath(projectPath).GetFolder());
  }
  return found;
}

}  // namespace

int OrvWaiLayer::AppendImage(const _OrvWaiImage& entry) {
  _OrvWaiImage made = entry;
  OrvBase* project = ProjectOf(m_ownerSet);
  const OrvWaiProjectQueries& queries = OrvGetWaiProjectQueries();
  if (project != nullptr && queries.relativePaths != nullptr && queries.relativePaths(project)) {
    const std::u16string projectPath = project->GetPathName();
    const char16_t* path = GetImagePath(&made);
    if (!projectPath.empty() && path != nullptr && *path != 0) {
      const std::u16string relative = QyMakeRelativePath(projectPath, false, path, false);
      if (relative != path) SetImagePath(&made, relative.c_str());
    }
  }
  m_images.push_back(made);
  SetModified(1);
  return GetImageCount();
}

int OrvWaiLayer::AddImageRecord(const char16_t* path, const CoordBlock& coord, const BITMAPINFOHEADER& header,
                                int32_t we) {
  if (path == nullptr || *path == 0) return -1;
  const std::u16string found = FindFile(m_ownerSet, path);
  _OrvWaiImage entry;
  entry.f.coord = coord;
  entry.f.header = header;
  entry.f.WE = we;
  entry.f.pathOffset = static_cast<int32_t>(AddPath(found.c_str()));
  WaiImageResolution(&entry.f);
  return AppendImage(entry);
}

int OrvWaiLayer::AddImage(OrvImage* image, const char16_t* path) {
  if (image == nullptr || path == nullptr || *path == 0) return -1;
  _OrvWaiImage entry;
  entry.f.coord = image->GetBlock();
  image->GetHeader(&entry.f.header);
  entry.f.cmyk = static_cast<uint8_t>(image->IsCmyk());
  if (IsTiff(Extension(path))) {
    BITMAPINFOHEADER header{};
    CoordBlock coord = entry.f.coord;
    if (WaiProbeTiledPyramid(path, &header, &coord, &entry.f.cmyk)) {
      entry.f.header = header;
      entry.f.coord = coord;
      entry.f.state |= kWaiImageTiledPyramid;
    }
  }
  entry.f.pathOffset = static_cast<int32_t>(AddPath(path));
  WaiImageResolution(&entry.f);
  return AppendImage(entry);
}

int OrvWaiLayer::AddImageFile(const char16_t* path, const CoordBlock* coord, int32_t we, int allowMissing) {
  if (path == nullptr || *path == 0) return -1;
  const std::u16string found = FindFile(m_ownerSet, path);
  const std::u16string ext = Extension(found.c_str());
  const bool given = coord != nullptr && coord->Type > 0;
  m_refusal.clear();
  if (IsTiff(ext)) {
    // A page that is no picture is refused with its cause, not listed blank.
    OrvWTiff probe;
    if (probe.Open(found) > 0 && probe.GetSampleRefusal() != nullptr) {
      m_refusal = QySplitPath(found).GetFileName() + u": " + probe.GetSampleRefusal();
      return -1;
    }
  }
  _OrvWaiImage entry;
  entry.f.WE = we;
  bool made = false;
  if (plat::EqualIgnoreCase(ext, u".wnai")) {
    // A tiled image store gives its header, block and CMYK mark; one that
    // does not open is listed from the given block only when allowed.
    OrvWImage store;
    store.SetOwnerProject(ProjectOf(m_ownerSet));
    if (store.Open(found)) {
      store.GetInfoHeader(&entry.f.header);
      entry.f.coord = store.GetBlock();
      entry.f.cmyk = static_cast<uint8_t>(store.IsCmyk());
    } else {
      if (!allowMissing) return -1;
      if (coord) entry.f.coord = *coord;
    }
    made = true;
  } else if (IsTiff(ext)) {
    CoordInfo fresh;
    CoordBlock block = fresh.GetBlock();
    if (WaiProbeTiledPyramid(found, &entry.f.header, &block, &entry.f.cmyk)) {
      entry.f.coord = block;
      entry.f.state |= kWaiImageTiledPyramid;
      made = true;
    }
  }
  if (!made) {
    OrvImage image;
    int status = 0;
    // A TIFF read through libtiff is placed without its pixels.
    const bool placedOnly = IsTiff(ext) && UseLibTiff() != 0;
    if (placedOnly ? image.ReadGeoInfo(found, nullptr, &status) : image.LoadFileByType(found, &status, 0, nullptr)) {
      image.GetHeader(&entry.f.header);
      entry.f.coord = given ? *coord : image.GetBlock();
      entry.f.cmyk = static_cast<uint8_t>(image.IsCmyk());
      entry.f.state |= kWaiImageLoaded;
    } else {
      if (!allowMissing) return -1;
      if (coord) entry.f.coord = *coord;
    }
  }
  entry.f.pathOffset = static_cast<int32_t>(AddPath(found.c_str()));
  WaiImageResolution(&entry.f);
  return AppendImage(entry);
}
