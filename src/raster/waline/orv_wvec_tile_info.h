// OrvWvecTileInfo: the vector-tile service a background slot can be filled
// from (its address template, zoom range, tile type, cache folder, schema
// and request limits), its XML document form kept inside the slot's block,
// its readiness test and the split of its address into the parts that name
// requests and cached files.
#pragma once
#include <cstdint>
#include <string>

class CFile;
class COXParserElement;

class OrvWvecTileInfo {
 public:
  int32_t Ready = 0;
  std::u16string BaseUrl;
  std::u16string RequestHeader;
  int32_t ZoomMin = 0;
  int32_t ZoomMax = 0;
  int32_t VecType = 0;  // 1 Mapbox vector tiles (".pbf"), otherwise GeoJSON
  std::u16string Title;
  std::u16string CacheFolder;
  int32_t UseSchema = 0;
  std::u16string SchemaPath;
  int32_t MaxTileOneTime = 100;
  int32_t NoSaveNav = 0;

  // Configured: Ready set, an address, VecType >= 0, ZoomMin >= 0, ZoomMax > 0.
  int IsReady() const;
  // OrvSplitTileUrl of BaseUrl and VecType.
  void GetUrlParts(std::u16string* url, std::u16string* name, std::u16string* extension) const;
  // The <OrvWvecTileInfo> document (UTF-8) at the file's position; 0 for no file.
  int WriteXmlTo(CFile* file) const;
  // Parses a document of the given length at the file's position and takes
  // the values of the fields it names; 0 when it does not parse (the record
  // is then unchanged) or for no file.
  int ReadXmlFrom(CFile* file, uint32_t length);
  void ReadXmlElement(const COXParserElement* element);
};

// The address to fill, the source's name and the tile extension with its
// dot: a template keeps its address and is named by the path component
// before the one holding the first "{"; a plain base gets one "/" at its end
// and is named by its last component.
void OrvSplitTileUrl(const std::u16string& baseUrl, int vecType, std::u16string* url, std::u16string* name,
                     std::u16string* extension);
