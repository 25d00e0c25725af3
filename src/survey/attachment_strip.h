// The attachment strip of a survey record: every file kept in the record's
// folder, classified as image, video, voice memo or other file, listed by
// name (files of subfolders under their relative path with backslashes, the
// photos of individual photo fields), laid out in a grid of cells, and the
// menu each item offers. Plain rules; the window is AttachmentStripWidget
// (gui/).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "survey/db_list_layout.h"

class OrvDb;
class OrvLayer;

enum class AttachmentKind { kImage, kVideo, kVoice, kOther, kNotListed };

// The kind of a file by its name: ".jpg", ".png", ".tif", ".jp2" images;
// ".mp4", ".avi", ".mov" videos; ".wav" voice memos; any other extension an
// other file; no extension, thumbnail files (".thum.nai" in the name), "."
// and ".." are not listed.
AttachmentKind ClassifyAttachment(const std::u16string& fileName);

struct AttachmentItem {
  std::u16string name;  // the list name: file name, or relative path with '\'
  std::u16string path;  // the full path
  int64_t writeTimeNs = 0;  // last write time, for the thumbnail cache
  AttachmentKind kind = AttachmentKind::kOther;
  // The photo of an individual photo field (its list name has a backslash).
  bool IsFieldPhoto() const { return name.find(u'\\') != std::u16string::npos; }
};

// The items of a folder in display order: images, videos, voice memos, other
// files, each ascending by list name (UTF-16, case-sensitive). Subfolders are
// searched at every depth. A missing folder gives no items.
std::vector<AttachmentItem> ScanAttachmentFolder(const std::u16string& folder);

// The label of an item: its list name without the last four characters
// (names of fewer than four characters whole).
std::u16string AttachmentLabel(const std::u16string& name);

// The companion thumbnail file of an image.
std::u16string AttachmentThumbnailPath(const std::u16string& imagePath);

// The grid of n items in an area: for rows 1 to 9 the first whose cells are
// wider than tall; n columns in one row when none is.
struct StripGrid {
  int columns = 0, rows = 0;
};
StripGrid ChooseStripGrid(int count, int areaWidth, int areaHeight);

// The caption band's height for a text height, and the cell rectangles of n
// items in a client area of that size, row by row in display order.
inline constexpr char16_t kStripCaption[] = u"写真、音声、手書きメモ、その他参照ファイル";
int StripBandHeight(int textHeight);
std::vector<PaneRect> LayoutStripCells(int count, int clientWidth, int clientHeight, int bandHeight);
// The item under the point, tested from the last cell to the first; -1 for none.
int HitTestStripCells(const std::vector<PaneRect>& cells, int x, int y);

// Menu command ids of the strip.
namespace strip_menu {
constexpr int kOpen = 10001;
constexpr int kDelete = 10002;
constexpr int kDrawDirection = 10003;  // images; for voice memos: to text
constexpr int kDeleteDirection = 10004;
constexpr int kFirstTemplate = 10010;
}  // namespace strip_menu

struct StripMenuItem {
  int id = 0;
  std::u16string text;
  bool separatorBefore = false;
};
struct StripMenuInput {
  AttachmentKind kind = AttachmentKind::kImage;
  bool fieldPhoto = false;
  int direction = -1;  // the photo's direction value
  bool editable = true;
  bool admin = false;
  std::vector<std::u16string> templates;  // info-sheet template names
};
std::vector<StripMenuItem> PlanStripMenu(const StripMenuInput& input);

// The question asked before an item is deleted.
std::u16string StripDeleteQuestion(AttachmentKind kind, int direction);

// The direction value of a photo: -1 when the name is no ".jpg"/".jpeg" or
// there is no layer; else the first valid arc whose first attribute is the
// UID (any case) and whose second attribute contains the name; 0 for none.
int FindPhotoDirectionArc(OrvLayer* layer, const std::u16string& uid, const std::u16string& name);
// Gives an arc table without attributes the two fields of a shooting
// direction, the record's UID and the photo's path: without them a direction
// could be drawn but never found again. True when the table has both.
bool EnsurePhotoDirectionFields(OrvDb* arcs);
// Marks the arc (and its end nodes) with the selection bit, clearing it
// elsewhere; arc 0 or below only clears. True when the flags changed and the
// map wants a redraw.
bool HighlightDirectionArc(OrvLayer* layer, int arc);

// Copies the files into the folder (created with its parents) under their
// own names, replacing files of the same name; the number copied. Nothing is
// copied into an empty folder.
int CopyDroppedFiles(const std::u16string& folder, const std::vector<std::u16string>& files);
// Moves the item and, for an image, its thumbnail file to the trash (a plain
// delete when that fails); true when the item is gone.
bool DeleteAttachment(const AttachmentItem& item);
