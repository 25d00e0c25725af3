// The background images of the project tools: the stored list of
// georeferenced images that new projects register (section "BkImageDlg" of
// the settings), copying an image file, and turning a downloaded map tile
// into a georeferenced image entry of a wide-area image layer.
#pragma once
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "crs/tile_arithmetic.h"

class OrvWaiLayer;

// One listed image: its path and zone (0 longitude and latitude, 1 to 19 a
// plane rectangular zone, any other value a UTM zone).
struct BkImageEntry {
  std::u16string path;
  int zone = 0;
};

class BkImageList {
 public:
  static constexpr const char16_t* kSection = u"BkImageDlg";
  static constexpr int kDefaultAlpha = 192;
  // The zones of an entry above this one are UTM zones.
  static constexpr int kLastPlaneZone = 19;

  // Reads "WPath%d"/"COORD%d" for 1 to 999 (an entry needs a path and a zone
  // of 0 or more) and "Alpha".
  void Load();
  // Empties the section, then writes "Alpha" and the entries in order.
  void Store() const;
  // Adds the georeferenced images among the paths (a path already listed,
  // letter case ignored, or a file that does not load is skipped); images
  // without a georeference are named in the message text.
  void AddImages(const std::vector<std::u16string>& paths, std::u16string* message);
  // Removes the entries at the indexes (any order).
  void Remove(std::vector<int> indexes);

  // "経緯度", "%02d系" or "UTM Zone%02d".
  static std::u16string ZoneText(int zone);
  // The transparency combo's selection (0 to 9) of an alpha, and back.
  static int AlphaToSelection(int alpha);
  static int SelectionToAlpha(int selection);

  std::vector<BkImageEntry> entries;
  int alpha = kDefaultAlpha;
};

// Copies source onto target (replacing it): 1 on success; 0 when both name
// the same file (no message) or the copy failed (the reason in message).
int CopyImageFile(const std::u16string& source, const std::u16string& target, std::u16string* message);

// Makes the block a longitude/latitude system whose four corners span the
// rectangle (corner 0 south-west, then north-west, north-east, south-east).
void SetLonLatCorners(CoordBlock* block, double west, double south, double east, double north);

// The tile file becomes a ".nai" image beside it in longitude and latitude
// over the tile's rectangle (the tile file then goes) and an entry of the
// layer; 0 when the tile does not open.
int RegisterTileImage(OrvWaiLayer* layer, const std::u16string& tilePath, const TileLonLatRect& rect);
