// Icons of the sketches and web-map drawing layers: an icon name resolved
// through the active project's icon tables, a file of the project's folder
// or of the program's resources, or a web address.
//
// Names open only what the user's project and the program hold: a local name
// (also a "file:" address) must lie inside the folder of the project (the
// sketch's or layer's own, else the active one) or the program's resources
// folder; "http:" and "https:" addresses are
// downloaded only while the setting "IconDownload" of section "ZQShape" is
// non-zero (off by default); "ftp:" addresses are refused. The images are
// decoded by the program's own BMP, PNG and JPEG loaders, which start-up
// installs.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/packed_dib.h"

class CFile;
class OrvBase;

struct ZQIconServices {
  // A new image from the whole file (BMP from its start, else PNG, else
  // JPEG), or null; the file stays the caller's.
  PackedDib* (*decode)(CFile* file) = nullptr;
  // The program's resources folder, empty when there is none.
  std::u16string (*resourceFolder)() = nullptr;
};
// Installs the services and answers the ones installed before.
ZQIconServices ZQSetIconServices(const ZQIconServices& services);

// The icon name opened as a readable file (owned by the caller) under the
// rules above, or null. Local names may lie in the folder of the project
// given, or of the active project when none is given.
CFile* ZQOpenIconName(const std::u16string& name, OrvBase* project = nullptr);

// The image of a file or address (a new image owned by the caller), or null
// for an empty name, a name the rules refuse, a file that cannot be opened
// or one that no loader decodes.
PackedDib* ZQLoadIconFile(const std::u16string& name, OrvBase* project = nullptr);

// The class code of the icon in the icon store after the active project's
// icon tables "アイコン一覧" and "ユーザーアイコン", 0 when none matches or the
// project has no icon list.
int ZQFindIconIndex(const std::u16string& name);

// A copy of a picture pattern's image (owned by the caller), or null when the
// pattern holds no picture.
struct PntPat;
PackedDib* ZQCopyPatternPicture(const PntPat* pattern);
