/*
 * Turns a folder of attachments into a strip of cells and carries out actions on them. Scanning
 * classifies and sorts the files, the layout makes one cell per index, and the hit test turns a
 * point back into that index, so list and cells must stay in the same order. Menu and delete
 * question follow from the kind and the photo direction, which is looked up among a layer's arcs.
 * Nothing is kept between calls.
 */
#include "survey/attachment_strip.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kSelectionBit = 1;
constexpr char16_t kThumbnailMark[] = u".thum.nai";

// The ending from the last dot on, dot included: "a.b.jpg" gives ".jpg".
std::u16string Extension(const std::u16string& name) {
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : name.substr(dot);
}

bool ExtIn(const std::u16string& ext, std::initializer_list<const char16_t*> list) {
  return std::any_of(list.begin(), list.end(), [&](const char16_t* e) { return plat::EqualIgnoreCase(ext, e); });
}

// The count is in ticks of the file clock, whose epoch need not be the system clock's; 0 means the
// time could not be read.
int64_t WriteTimeNs(const fs::directory_entry& entry) {
  std::error_code error;
  const auto time = entry.last_write_time(error);
  return error ? 0 : static_cast<int64_t>(time.time_since_epoch().count());
}

// Goes down into subfolders, naming their files by relative path, such as "sub\a.jpg". An error
// ends the walk of that folder but keeps the items found so far; a folder that cannot be opened
// adds none.
void ScanInto(const fs::path& dir, const std::u16string& prefix, std::vector<AttachmentItem>& items) {
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const std::u16string name = plat::FromUtf8(it->path().filename().string());
    std::error_code kindError;
    if (it->is_directory(kindError)) {
      ScanInto(it->path(), prefix + name + u"\\", items);
      continue;
    }
    const AttachmentKind kind = ClassifyAttachment(name);
    if (kind == AttachmentKind::kNotListed) continue;
    items.push_back({prefix + name, plat::FromUtf8(it->path().string()), WriteTimeNs(*it), kind});
  }
}

}  // namespace

AttachmentKind ClassifyAttachment(const std::u16string& fileName) {
  if (fileName == u"." || fileName == u"..") return AttachmentKind::kNotListed;
  // Must come before the extension test: "a.jpg.thum.nai" ends in ".nai" and would otherwise be
  // listed as kOther.
  if (fileName.find(kThumbnailMark) != std::u16string::npos) return AttachmentKind::kNotListed;
  const std::u16string ext = Extension(fileName);
  // Names without a dot, or with nothing after the last one, are not listed.
  if (ext.size() < 2) return AttachmentKind::kNotListed;
  if (ExtIn(ext, {u".jpg", u".png", u".tif", u".jp2"})) return AttachmentKind::kImage;
  if (ExtIn(ext, {u".mp4", u".avi", u".mov"})) return AttachmentKind::kVideo;
  if (ExtIn(ext, {u".wav"})) return AttachmentKind::kVoice;
  return AttachmentKind::kOther;
}

std::vector<AttachmentItem> ScanAttachmentFolder(const std::u16string& folder) {
  std::vector<AttachmentItem> items;
  if (folder.empty()) return items;
  ScanInto(fs::path(plat::ToOsPath(folder)), u"", items);
  // Directory order is unspecified, so sorting makes the indexes repeatable: first by the order of
  // the enum's values, then by name, where case counts and "B.jpg" precedes "a.jpg".
  std::stable_sort(items.begin(), items.end(), [](const AttachmentItem& a, const AttachmentItem& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.name < b.name;
  });
  return items;
}

// Cuts four characters without looking for a dot: "photo.jpg" gives "photo".
std::u16string AttachmentLabel(const std::u16string& name) {
  return name.size() < 4 ? name : name.substr(0, name.size() - 4);
}

std::u16string AttachmentThumbnailPath(const std::u16string& imagePath) { return imagePath + kThumbnailMark; }

// Takes the first row count whose cells are wider than high. Five items in 400 by 300: one row
// gives 80 by 300, two rows 133 by 150, three rows 200 by 100, so the result is 2 columns and 3
// rows. If nine rows do not get there, all items go in one row.
StripGrid ChooseStripGrid(int count, int areaWidth, int areaHeight) {
  if (count <= 0) return {};
  for (int rows = 1; rows <= 9; ++rows) {
    const int columns = (count - 1) / rows + 1;
    if (areaHeight / rows < areaWidth / columns) return {columns, rows};
  }
  return {count, 1};
}

int StripBandHeight(int textHeight) { return textHeight + 4; }

std::vector<PaneRect> LayoutStripCells(int count, int clientWidth, int clientHeight, int bandHeight) {
  std::vector<PaneRect> cells;
  if (count <= 0) return cells;
  const int left = 2, top = bandHeight + 2;
  // Margins are taken off first, then 2 pixels per cell as a gap. One item in 105 by 120 with a
  // band of 20 leaves 100 by 96, and so a cell of 98 by 94 at (2, 22).
  const int width = (clientWidth - 3) - left, height = (clientHeight - 2) - top;
  const StripGrid grid = ChooseStripGrid(count, width, height);
  const int cellWidth = width / grid.columns - 2, cellHeight = height / grid.rows - 2;
  for (int n = 0; n < count; ++n) {
    const int column = n % grid.columns, row = n / grid.columns;
    cells.push_back({left + (cellWidth + 2) * column, top + (cellHeight + 2) * row, cellWidth, cellHeight});
  }
  return cells;
}

// Right and bottom edges are exclusive, so gaps give -1, as does a cell whose size came out zero
// or negative in a tiny window.
int HitTestStripCells(const std::vector<PaneRect>& cells, int x, int y) {
  for (int n = static_cast<int>(cells.size()) - 1; n >= 0; --n) {
    const PaneRect& c = cells[static_cast<size_t>(n)];
    if (x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h) return n;
  }
  return -1;
}

std::vector<StripMenuItem> PlanStripMenu(const StripMenuInput& in) {
  using namespace strip_menu;
  std::vector<StripMenuItem> items;
  // The direction follows FindPhotoDirectionArc: negative for a plain image, 0 for a photo without
  // an arc, above 0 for the arc's number.
  const bool photo = in.direction >= 0;
  switch (in.kind) {
    case AttachmentKind::kImage:
      if (in.fieldPhoto) {
        items.push_back({kOpen, u"この個別フィールドの写真を見る"});
        if (in.editable) items.push_back({kDelete, u"この個別フィールドの写真を削除する", true});
        break;
      }
      items.push_back({kOpen, photo ? u"この写真を見る" : u"この画像を見る"});
      if (!in.editable) break;
      items.push_back({kDelete, photo ? u"この写真を削除する" : u"この画像を削除する", true});
      if (photo) items.push_back({kDrawDirection, u"撮影方向を作図する", true});
      if (in.direction > 0) items.push_back({kDeleteDirection, u"撮影方向データを削除する", true});
      // The command carries the template's index as an offset from kFirstTemplate, so the list
      // must keep its order until the command is carried out.
      for (size_t i = 0; i < in.templates.size(); ++i)
        items.push_back({kFirstTemplate + static_cast<int>(i), in.templates[i] + u"を貼り付ける", i == 0});
      break;
    case AttachmentKind::kVideo:
      items.push_back({kOpen, u"この動画を見る"});
      if (in.editable) items.push_back({kDelete, u"この動画を削除する", true});
      break;
    case AttachmentKind::kVoice:
      items.push_back({kOpen, u"このボイスメモを聞く"});
      // This is the id that images use for drawing the direction; whoever handles it must look at
      // the kind to tell the two apart.
      if (in.editable && in.admin) items.push_back({kDrawDirection, u"このボイスメモをテキスト変換する"});
      if (in.editable) items.push_back({kDelete, u"このボイスメモを削除する", true});
      break;
    default:
      items.push_back({kOpen, u"このファイルを開く　"});
      break;
  }
  return items;
}

// Empty for other kinds, for which the menu offers no deletion.
std::u16string StripDeleteQuestion(AttachmentKind kind, int direction) {
  switch (kind) {
    case AttachmentKind::kImage:
      return direction >= 0 ? u"この写真を削除します\r\n　よろしいですか？" : u"この画像を削除します\r\n　よろしいですか？";
    case AttachmentKind::kVideo: return u"この動画を削除します\r\n　よろしいですか？";
    case AttachmentKind::kVoice: return u"このボイスメモを削除します\r\n　よろしいですか？";
    default: return {};
  }
}

// Answers -1 without a layer or for a name that is not a JPEG, 0 if no arc is found, else the
// lowest matching arc. Column 0 must equal the uid, ignoring case; column 1 must contain the name
// with its case.
int FindPhotoDirectionArc(OrvLayer* layer, const std::u16string& uid, const std::u16string& name) {
  if (!layer || !ExtIn(Extension(name), {u".jpg", u".jpeg"})) return -1;
  OrvDb* table = layer->GetKindDb(kOrvKindArc);
  if (!table || table->GetFieldCount() < 2) return 0;
  const int count = layer->GetCount(kOrvKindArc, 1);
  for (int arc = 1; arc <= count; ++arc) {
    if (!layer->GetArc(arc, 0)) continue;
    if (!plat::EqualIgnoreCase(table->CellText(0, arc), uid)) continue;
    if (table->CellText(1, arc).find(name) != std::u16string::npos) return arc;
  }
  return 0;
}

// The second test counts again, so an empty table gets both fields in order. Existing fields are
// judged by their number alone, and the last count shows whether adding worked.
bool EnsurePhotoDirectionFields(OrvDb* arcs) {
  if (arcs == nullptr) return false;
  if (arcs->GetFieldCount() == 0) arcs->AddFieldNamed(kOrvFieldString, u"UID", 0, 0);
  if (arcs->GetFieldCount() == 1) arcs->AddFieldNamed(kOrvFieldString, u"写真", 0, 0);
  return arcs->GetFieldCount() >= 2;
}

// Answers whether flags were changed. An arc of 0 or below, or one without a record, clears the
// selection; an arc already flagged leaves everything as it is.
bool HighlightDirectionArc(OrvLayer* layer, int arc) {
  if (!layer) return false;
  OrvArcRecord* record = arc > 0 ? layer->GetArc(arc, 0) : nullptr;
  if (!record) {
    if (!layer->AnyArcFlagged(kSelectionBit)) return false;
    layer->SetFlagsOfKind(kOrvKindArc, kSelectionBit, 0);
    layer->SetFlagsOfKind(kOrvKindNode, kSelectionBit, 0);
    return true;
  }
  if (record->Flag & kSelectionBit) return false;
  // All flags are cleared before the arc and its two end nodes are set; the other way round the
  // new selection would be wiped.
  layer->SetFlagsOfKind(kOrvKindArc, kSelectionBit, 0);
  layer->SetFlagsOfKind(kOrvKindNode, kSelectionBit, 0);
  layer->SetRecordFlags(kOrvKindArc, arc, 0, kSelectionBit);
  layer->SetRecordFlags(kOrvKindNode, record->N1, 0, kSelectionBit);
  layer->SetRecordFlags(kOrvKindNode, record->N2, 0, kSelectionBit);
  return true;
}

int CopyDroppedFiles(const std::u16string& folder, const std::vector<std::u16string>& files) {
  if (folder.empty() || !QyCreateFolderTree(folder)) return 0;
  int copied = 0;
  for (const std::u16string& file : files) {
    const fs::path from(plat::ToOsPath(file));
    std::error_code error;
    if (!fs::is_regular_file(from, error)) continue;
    const fs::path to = fs::path(plat::ToOsPath(folder)) / from.filename();
    // A file dropped onto its own folder is skipped; other files of the same name are overwritten
    // and counted.
    if (fs::equivalent(from, to, error)) continue;
    if (fs::copy_file(from, to, fs::copy_options::overwrite_existing, error)) ++copied;
  }
  return copied;
}

// A file that is no longer there counts as deleted, and the thumbnail's removal does not affect
// the answer.
bool DeleteAttachment(const AttachmentItem& item) {
  constexpr unsigned kTrashOrDelete = 2;
  const bool gone = QyDeleteFile(item.path, kTrashOrDelete) != 0 || !plat::PathExists(item.path);
  if (item.kind == AttachmentKind::kImage) {
    const std::u16string thumbnail = AttachmentThumbnailPath(item.path);
    if (plat::PathExists(thumbnail)) QyDeleteFile(thumbnail, kTrashOrDelete);
  }
  return gone;
}
