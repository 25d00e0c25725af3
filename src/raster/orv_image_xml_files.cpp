/*
 * Saves images as files beside an XML document and opens such files again. Both the image element
 * and the pattern-bitmap service end in SaveImageFile, which picks the format by depth and
 * restores the image state the save may disturb. The service works on bare bitmaps by wrapping
 * each in a short-lived OrvImage.
 */
#include "raster/orv_image_xml_files.h"

#include "core/orv_xml_write.h"
#include "foundation/qy_split_path.h"
#include "raster/orv_image.h"

namespace {

std::u16string FileTitle(const std::u16string& path) { return QySplitPath(path).Name(); }

std::u16string SavePatternBitmapFile(OrvXmlWrite* writer, const PackedDib* dib, const std::u16string& name) {
  // A temporary image borrows the caller's bitmap for the save and gives it
  // back; the writers only read the picture, and no refresh may replace it.
  OrvImage image;
  image.ExchangeDib(const_cast<PackedDib*>(dib));
  image.SetPathName(name.c_str());
  const std::u16string path = SaveImageFile(writer, &image, name);
  image.ExchangeDib(nullptr);
  return path;
}

PackedDib* OpenBitmapFile(const std::u16string& path) {
  OrvImage image;
  if (!image.OpenFile(path, nullptr, nullptr)) return nullptr;
  // Detaching hands the bitmap to the caller before the local image goes out of scope.
  return image.DetachDib();
}

const OrvImageFileService kService = {&SavePatternBitmapFile, &OpenBitmapFile};

}  // namespace

const OrvImageFileService* OrvRasterImageFileService() { return &kService; }

std::u16string SaveImageFile(OrvXmlWrite* writer, OrvImage* image, const std::u16string& name) {
  if (writer == nullptr || image == nullptr || !writer->CanWriteBesideFiles()) return {};
  const std::u16string folder = writer->GetImagesFolder();
  if (folder.empty()) return {};
  // Path name and modified flag are remembered here and put back after the save, so exporting does
  // not turn the side file into the image's own file.
  const std::u16string pathName = image->GetPathName();
  const int modified = image->IsModified();
  std::u16string path;
  if (image->GetBitCount() == 1) {
    path = folder + name + u".tif";
    const int compression = image->GetTiffCompression();
    // Set for this save only; the image's own TIFF setting returns right after, whatever SaveFile
    // answered.
    image->SetTiffCompression(4);
    image->SaveFile(path, nullptr, nullptr);
    image->SetTiffCompression(compression);
  } else {
    path = folder + name + u".png";
    image->SaveFile(path, nullptr, nullptr);
  }
  image->SetPathName(pathName.c_str());
  image->SetModified(modified);
  return path;
}

std::u16string WriteImageFile(OrvXmlWrite* writer, OrvImage* image) {
  if (writer == nullptr || image == nullptr || image->GetDib() == nullptr) return {};
  std::u16string base = FileTitle(image->GetPathName());
  if (base.empty()) base = FileTitle(image->GetStoredPathName());
  // The title is cut to 4095 UTF-16 units before it becomes part of a file name.
  if (base.empty()) base = image->GetTitle().substr(0, 4095);
  return SaveImageFile(writer, image, writer->NumberedFileName(base, false));
}
