// The header and georeference of a TIFF file read into an image without its
// pixels, through the GeoTIFF layer object.
#include "crs/geotiff_read_info.h"
#include "raster/orv_image.h"
#include "raster/orv_wtiff.h"

int OrvWTiffReadGeoInfo(const std::u16string& path, OrvImage* image, GeoTiffReadInfo* infoOut) {
  if (image == nullptr) return 0;
  OrvWTiff file;
  if (file.Open(path) <= 0) return 0;
  BITMAPINFOHEADER header{};
  file.GetBitmapInfoHeader(&header);
  image->SetStoredHeader(header);
  const int resolution = file.GetResolution();
  image->SetResolution(resolution);
  image->SetTiffCompression(file.GetCompressionCode());

  GeoTiffReadInfo info;
  if (const GeoTiffReadInfo* read = file.GetGeoTiffInfo()) info = *read;
  CoordInfo system;
  system.SetBlock(file.GetBlock());
  int word = kWTiffGeoAlways;
  const int g = info.ToCoordInfo(system, header.biWidth, header.biHeight);
  if (g != 0) {
    image->SetBlock(system.GetBlock());
    // A turned transformation places the four corners themselves.
    if (!info.TransformationRead) image->SetRotation(info.GetRotation());
    word |= kWTiffGeoPlaced | (g & (kWTiffGeoDatum | kWTiffGeoSystem | kWTiffGeoScale));
    if (!info.Citation.empty()) image->SetParam(u"GTCitationGeoKey", info.Citation.c_str());
  } else {
    CoordBlock block = image->GetBlock();
    block.Type = kCoordPaper;
    image->SetBlock(block);
    image->SetPaperFromResolution(resolution);
    word |= kWTiffGeoNoGeoTiff;
  }
  if (infoOut != nullptr) *infoOut = info;
  return word;
}
