// QyResources: the program's built-in resources — data sets, bitmaps, image
// strips, icons, cursors and strings — looked up by name and type.
//
// Resources live in resource folders ("modules"): the main one is the
// "resources" folder beside the program, and more can be added in front of it
// (the most recently added is searched first). A resource is the file
// <folder>/<type>/<name>, or <name> with one extension of its own when no file
// has the bare name; a name or type given as a number is "#<number>", and the
// standard numeric types are their names (2 "BITMAP", 10 "RCDATA",
// 12 "CURSOR", 14 "ICON").
// Under a type whose name ends in "-CPZ" the file holds a zlib stream of the
// real content, which is handed out inflated. Strings are the lines
// "<number><TAB><text>" of <folder>/STRING/strings.txt (UTF-8; "\n", "\t" and
// "\\" stand for a line break, a tab and a backslash).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/plat_gdi.h"
#include "platform/plat_icon.h"

class CFile;
class CImageList;

// A resource name or type: a text, or a number below 65,536.
struct QyResName {
  QyResName(const char16_t* name) : text(name ? name : u"") {}  // NOLINT: as the resource calls take them
  QyResName(const std::u16string& name) : text(name) {}          // NOLINT
  QyResName(unsigned id) : number(id) {}                         // NOLINT
  std::u16string text;
  unsigned number = 0;
  bool IsNumber() const { return text.empty() && number != 0; }
};

// One loaded resource; it stays loaded (and its bytes valid) for the run.
struct QyResourceData {
  std::u16string path;
  std::u16string type;  // the type under which it was found
  std::vector<std::uint8_t> bytes;
};

inline constexpr unsigned kQyResBitmap = 2;
inline constexpr unsigned kQyResRcData = 10;
inline constexpr unsigned kQyResGroupCursor = 12;
inline constexpr unsigned kQyResGroupIcon = 14;
// The program's own icon, which its main windows and dialogs show.
inline constexpr unsigned kQyAppIconId = 128;

class QyResources {
 public:
  // The main resource folder (ending in a separator); empty selects the
  // "resources" folder beside the program again. Answers the one before.
  static std::u16string SetMainFolder(const std::u16string& folder);
  // The main resource folder in force (the program's, or the one set).
  static std::u16string MainFolder();
  // Puts a resource folder in front of the others; RemoveModule takes it out.
  static void AddModule(const std::u16string& folder);
  static void RemoveModule(const std::u16string& folder);

  static const QyResourceData* FindResourceData(const QyResName& name, const QyResName& type,
                                                std::size_t* size = nullptr);
  static const QyResourceData* FindResourceById(unsigned id, unsigned type);
  static const std::uint8_t* LockResourceData(const QyResName& name, const QyResName& type,
                                              std::size_t* size = nullptr);
  // A memory file with the content at position 0 (inflated for a compressed
  // type; a plain type is also found stored as "<type>-CPZ"), or null. The
  // caller deletes it.
  static CFile* OpenResourceFile(const QyResName& name, const QyResName& type);
  // 1 when the content was written to a new file at the path.
  static int ExtractToFile(const QyResName& name, const QyResName& type, const std::u16string& path);
  // A bitmap resource (a BMP file, uncompressed, 40-byte header) as one
  // malloc'd block: header, colour table, padded rows. Free with free().
  static std::uint8_t* LoadDib(const QyResName& name, const QyResName& type);

  static std::u16string LoadStringById(unsigned id);
  static int LoadStringToBuffer(unsigned id, char16_t* buffer, int size);

  // The bitmap resource of that number as a bitmap; flag 1 scales it for the
  // screen (QyScaleBitmapToDpi). Null when missing.
  static HBITMAP LoadBitmapHandle(unsigned id, int flags);
  // 1 after attaching the bitmap to *bitmap (deleting what it held), else 0.
  static int LoadBitmap(unsigned id, HBITMAP* bitmap, int flags);
  // The strip of that number cut into images imageWidth wide; flag 1 scales
  // them for the screen. 0 for a width below 1 or a missing bitmap.
  static int LoadImageList(unsigned id, CImageList* list, int imageWidth, COLORREF maskColour, int flags);

  // The program's icon of that name or number (type "ICON", an icon file),
  // sized for the screen; null when it has none. The handle stays valid for
  // the run.
  static HICON LoadIcon(const QyResName& name);
  static HICON LoadIconById(unsigned id);
  // The program's cursor of that name or number (type "CURSOR", a cursor
  // file with its hot spot), else the system cursor of that number, else null.
  static HCURSOR LoadCursor(const QyResName& name);
  static HCURSOR LoadCursorById(unsigned id);

  // Forgets every loaded resource and string (tests; a changed folder).
  static void Reset();
};

// The bitmap to use on a screen of dpi dots per inch: above 96 a stretched
// copy (the given one deleted), else the bitmap itself. dpi 0: the screen's.
HBITMAP QyScaleBitmapToDpi(HBITMAP bitmap, int dpi = 0);
