/*
 * Runs the sticky-note and stamp commands of the map window. A note is an ordinary project picture
 * recognised by its title, so the handlers find notes by matching titles and keep no list of their
 * own. Pasting composes the clipboard with a paper image, places the result at the view's centre,
 * records it for undo and hands its id to the interactive tool. Picture status carries the display
 * state: 0 hidden, 1 shown, 2 the note the tour stands on. A handler that needs a document answers
 * kNotAvailableNow without one, and the tour positions stay in the object between calls.
 */
#include "mapview/map_husen_commands.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include "foundation/qy_profile_values.h"
#include "foundation/qy_resources.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "mapview/map_command_codes.h"
#include "mapview/map_sticky_notes.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "raster/orv_image_png.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_records.h"

using namespace command_result;

namespace {

// Null until a collector is installed; both places that read it treat null as a project without
// stamps.
MapStampCollector g_stampCollector = nullptr;

constexpr const char16_t* kSection = u"MapCtrlWnd";
constexpr int kNoticeSeconds = 7;
// The content area of the note images.
constexpr int kContentLeft = 140, kContentTop = 20, kContentWidth = 420, kContentHeight = 370;
// The new note's share of the view.
constexpr double kPasteShare = 0.2;
// The picture level the renderer draws last.
constexpr int32_t kTopPictureLevel = 3;
constexpr const char16_t* kStampPalette = u"@Velunor";

// One note colour: the command option that selects it, the paper image's resource name and the
// letter put into the note's title.
struct Colour {
  const char16_t* option;
  const char16_t* image;
  const char16_t* letter;
};
// The order is fixed by the tour: a colour's position plus one is its slot in tour_, so "-r" is
// slot 1 and "-b" slot 4. Reordering the rows moves the slots that TourIndex answers.
constexpr Colour kColours[] = {{u"-r", u"HusenR.png", u"R"},
                               {u"-y", u"HusenY.png", u"Y"},
                               {u"-g", u"HusenG.png", u"G"},
                               {u"-b", u"HusenB.png", u"B"}};

// The tour slot of the last colour option (0 for none).
int TourSlot(const std::vector<std::u16string>& args) {
  // Arguments that are no colour option, such as "-back", leave the slot alone; {"-r", "-back",
  // "-b"} gives 4.
  int slot = 0;
  for (const std::u16string& arg : args)
    for (int i = 0; i < 4; ++i)
      if (plat::EqualIgnoreCase(arg, kColours[i].option)) slot = i + 1;
  return slot;
}

bool HasOption(const std::vector<std::u16string>& args, const char16_t* option) {
  for (const std::u16string& arg : args)
    if (plat::EqualIgnoreCase(arg, option)) return true;
  return false;
}

// Keeps the project's picture order, which is therefore the order of the tour, and the last entry
// decides the display state. The pointers are the project's own and must not be kept past a
// removal.
std::vector<OrvPicture*> MatchingNotes(OrvMgr& project, const std::u16string& pattern) {
  std::vector<OrvPicture*> notes;
  for (int i = 0; i < project.GetPictureCount(); ++i)
    if (OrvPicture* picture = project.GetPicture(i); picture && MapIsStickyNote(picture->GetTitle(), pattern))
      notes.push_back(picture);
  return notes;
}

bool AnyNote(OrvMgr& project) { return !MatchingNotes(project, u"付箋紙").empty(); }

// The next tour position of n; wrapped tells whether it went round.
int StepTour(int index, int n, bool back, bool& wrapped) {
  // With n = 4, a step forward from 3 gives 0 and a step back from 0 gives 3, both wrapped. An
  // index left over from a longer list is caught too: 7 with n = 3 goes to 0 in either direction.
  // n must be at least 1, which the callers ensure by leaving early on an empty list.
  wrapped = false;
  int next = back ? index - 1 : index + 1;
  if (next >= n) next = 0, wrapped = true;
  if (next < 0) next = n - 1, wrapped = true;
  return next;
}

// The pixels of an image as 0xAARRGGBB, rows from the top; alpha 255 for
// images without one.
std::vector<uint32_t> Argb(const OrvImage& image) {
  std::vector<uint32_t> pixels;
  image.ReadAllPixels(&pixels, 1);
  // Pixels of images below 32 bits carry no alpha of their own; without this, the composition
  // could take them for wholly clear paper.
  if (image.GetBitCount() != 32)
    for (uint32_t& p : pixels) p |= 0xFF000000u;
  return pixels;
}

// The note image of the program's resources, or an empty image.
std::unique_ptr<OrvImage> LoadNoteImage(const std::u16string& name) {
  // Failure is told by the empty image, not by null: a missing resource or undecodable data leaves
  // the width at 0, which MapComposeStickyNote tests.
  auto image = std::make_unique<OrvImage>();
  const QyResourceData* data = QyResources::FindResourceData(name, u"PNG");
  if (!data || data->bytes.empty()) return image;
  PngReadResult result;
  if (PackedDib* dib = PngDecodeMemory(data->bytes.data(), data->bytes.size(), &result)) image->SetDib(dib);
  return image;
}

// A 32-bit image of the pixels (0xAARRGGBB, rows from the top).
OrvImage* ImageOf(const std::vector<uint32_t>& pixels, int width, int height) {
  // The caller owns the result. The pixel vector must hold width x height entries.
  auto* image = new OrvImage();
  image->CreateDib(width, height, 32, 0, nullptr, 0);
  uint8_t* bits = image->GetBits();
  const int stride = image->GetRowBytes();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t c = pixels[static_cast<size_t>(y) * width + x];
      // The source starts at the top row and the bitmap at the bottom one, so with height 10
      // source row 0 goes to bitmap row 9. The stride is taken from the image instead of being
      // worked out from the width.
      uint8_t* p = bits + static_cast<size_t>(height - 1 - y) * stride + 4 * x;  // rows from the bottom, B G R A
      p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = (c >> 16) & 0xFF, p[3] = (c >> 24) & 0xFF;
    }
  return image;
}

// Fourteen digits, year to second, each part padded with zeros so that stamps sort as text.
// tm_year counts from 1900 and tm_mon from 0, hence the additions.
std::u16string LocalTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return plat::FromUtf8(text);
}

std::u16string Number(int n) { return plat::FromUtf8(std::to_string(n)); }

// Places the picture on the rectangle of the current layer's system (a
// paper system is placed as a plain one).
void PlacePicture(OrvPicture& picture, OrvLayer* layer, const QyRotRect& area) {
  // The note takes over the current layer's coordinate system; without a layer it keeps the
  // picture's own block.
  CoordBlock block = layer ? layer->GetBlock() : picture.GetBlock();
  // A type outside the known range is treated as plane, so one of the two corner arrays below is
  // sure to be the right one.
  if (block.Type < kCoordPlane || block.Type > kCoordPaper) block.Type = kCoordPlane;
  if (block.Type == kCoordPaper) block.Type = kCoordPlane;
  // The rectangle is given by centre and size: cx 100 with width 40 spans 80 to 120. Its rotation
  // is not used.
  const double x1 = area.cx - area.width / 2, x2 = area.cx + area.width / 2;
  const double y1 = area.cy - area.height / 2, y2 = area.cy + area.height / 2;
  CoordPoint* corners = block.Type == kCoordDegrees ? block.DegQP : block.RectQP;
  // The corners run round the rectangle from (x1, y1) by way of (x1, y2), so neighbouring entries
  // share an edge.
  corners[0] = _FPOINT(x1, y1, 0);
  corners[1] = _FPOINT(x1, y2, 0);
  corners[2] = _FPOINT(x2, y2, 0);
  corners[3] = _FPOINT(x2, y1, 0);
  if (block.Type == kCoordDegrees)
    block.DegRotMode = 0;
  else
    block.RectRotMode = 0;
  // The block was edited as a copy, so it has to be set back before Recompute can work from the
  // new corners.
  picture.SetBlock(block);
  picture.Recompute();
}

}  // namespace

// Answering the previous collector lets a caller put it back afterwards. Null may be installed and
// switches the stamp tour off.
MapStampCollector MapSetStampCollector(MapStampCollector collector) {
  const MapStampCollector previous = g_stampCollector;
  g_stampCollector = collector;
  return previous;
}

OrvImage* MapComposeStickyNote(const OrvImage& clipboard, const std::u16string& noteImage, int alpha, int alpha2) {
  const int cw = clipboard.GetWidth(), ch = clipboard.GetHeight();
  if (cw <= 0 || ch <= 0) return nullptr;
  const std::vector<uint32_t> picture = Argb(clipboard);
  // The scale makes the content area as large as the clipboard picture. A clipboard of 840 x 370
  // gives sx = 2 and sy = 1, so the paper is stretched to twice its width and the content starts
  // at x = 280, y = 20.
  const double sx = static_cast<double>(cw) / kContentWidth, sy = static_cast<double>(ch) / kContentHeight;
  const std::unique_ptr<OrvImage> paperImage = LoadNoteImage(noteImage);
  const int pw = paperImage->GetWidth(), ph = paperImage->GetHeight();
  const int width = static_cast<int>(pw * sx), height = static_cast<int>(ph * sy);
  // Also taken when a very small clipboard picture scales the paper down to less than one pixel,
  // since the sizes are cut to whole numbers.
  if (pw <= 0 || ph <= 0 || width <= 0 || height <= 0) return ImageOf(picture, cw, ch);
  const std::vector<uint32_t> paper = Argb(*paperImage);
  // Profile values can be any integer; clamping keeps them within the eight alpha bits they are
  // shifted into.
  const uint32_t limit = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
  const uint32_t inked = static_cast<uint32_t>(std::clamp(alpha2, 0, 255));
  // The paper stretched, nearest pixel, with its alpha limited.
  std::vector<uint32_t> note(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Dividing by the scale finds the source pixel; the minimum keeps the last column and row
      // inside the paper when the division rounds up.
      const int px = std::min(pw - 1, static_cast<int>(x / sx)), py = std::min(ph - 1, static_cast<int>(y / sy));
      const uint32_t c = paper[static_cast<size_t>(py) * pw + px];
      // Where the paper is wholly clear, the transparent colour white.
      note[static_cast<size_t>(y) * width + x] = (c >> 24) == 0 ? 0x00FFFFFFu : (std::min(c >> 24, limit) << 24) | (c & 0xFFFFFF);
    }
  const int left = static_cast<int>(kContentLeft * sx), top = static_cast<int>(kContentTop * sy);
  // The second half of each condition cuts off clipboard pixels that would fall outside the
  // stretched paper.
  for (int y = 0; y < ch && top + y < height; ++y)
    for (int x = 0; x < cw && left + x < width; ++x) {
      // The clipboard's own alpha is dropped before the test, so only the colour decides. Exact
      // white is skipped, while 0xFEFEFE is already copied.
      const uint32_t c = picture[static_cast<size_t>(y) * cw + x] & 0xFFFFFF;
      if (c == 0xFFFFFF) continue;  // white leaves the paper visible
      note[static_cast<size_t>(top + y) * width + left + x] = (inked << 24) | c;
    }
  return ImageOf(note, width, height);
}

// Answers null for a hidden window as well as for a missing document, so callers need a single
// test. Handlers that may run while the window is hidden ask view_.Document() directly.
OrvMgr* MapHusenCommands::ShownDocument() const { return view_.IsWindowVisible() ? view_.Document() : nullptr; }

void MapHusenCommands::Refresh() {
  view_.Redraw();
  window_.UpdateButtonStates();
}

int MapHusenCommands::OnHusenPaste(const std::vector<std::u16string>& args) {
  OrvMgr* project = ShownDocument();
  if (!project) return kNotAvailableNow;
  // Used without a colour option: the plain paper, with the same title letter as a "-b" note. Of
  // several colour options the last one wins.
  const char16_t* image = u"Husen.png";
  const char16_t* letter = u"B";
  for (const std::u16string& arg : args)
    for (const Colour& colour : kColours)
      if (plat::EqualIgnoreCase(arg, colour.option)) image = colour.image, letter = colour.letter;

  auto clipboard = std::make_unique<OrvImage>();
  if (!clipboard->PasteFromClipboard() || clipboard->GetWidth() <= 0) {
    shell_.ShowPopupNotice(u"クリップボードに画像データがありません", kNoticeSeconds);
    return kNotAvailableNow;
  }
  const int alpha = QyGetProfileInt(kSection, u"PictureAlpha", 200);
  const int alpha2 = QyGetProfileInt(kSection, u"PictureAlpha2", 255);
  OrvImage* composed = MapComposeStickyNote(*clipboard, image, alpha, alpha2);
  // The clipboard image is released from its pointer only when it becomes the note itself;
  // otherwise it is freed when the handler returns.
  OrvImage* noteImage = composed ? composed : clipboard.release();
  noteImage->SetParam(u"DateTime", LocalTimeStamp().c_str());

  auto* picture = new OrvPicture();
  picture->SetImage(noteImage, kOrvPictureReleaseOld);
  picture->TpColor = 0xFFFFFF;
  // The paper's clear surround is white: drawn transparent, as on paper.
  picture->Transparent = 1;
  picture->Level = kTopPictureLevel;
  // The number counts all pictures of the project, not just notes: with four pictures present, a
  // "-r" note is titled 付箋紙R5.
  picture->SetTitle((u"付箋紙" + std::u16string(letter) + Number(project->GetPictureCount() + 1)).c_str());

  // A fifth of the view, in the image's proportions, about the view's centre.
  QyRotRect area;
  view_.GetViewRect(area);
  int viewWidth = 0, viewHeight = 0;
  view_.GetClientPixels(viewWidth, viewHeight);
  const double imageWidth = noteImage->GetWidth(), imageHeight = noteImage->GetHeight();
  double pixelsX = viewWidth, pixelsY = viewHeight;
  // The image's longer side takes the full view side and the other follows. For a view of 800 x
  // 600 and an image of 400 x 200 this gives 800 x 400 pixels, and after the one-fifth share a
  // note 160 x 80 pixels large.
  if (imageWidth >= imageHeight)
    pixelsY = pixelsX * imageHeight / imageWidth;
  else
    pixelsX = pixelsY * imageWidth / imageHeight;
  QyRotRect place{area.cx, area.cy, view_.PixelsToDataLength(pixelsX, true) * kPasteShare,
                  view_.PixelsToDataLength(pixelsY, false) * kPasteShare, 0};
  PlacePicture(*picture, project->GetCurrentLayer(), place);

  // The step must be open before the picture is added, and the mark needs the id that AddPicture
  // answers.
  project->BeginUndoStep(u"付箋紙");
  const uint32_t id = project->AddPicture(picture);
  project->UndoMarkPicture(id);
  shell_.SetProjectModified();
  if (OrvDispMode* mode = project->GetDispMode()) mode->GetSwitches().Set(kDmBkPicture, 1);
  view_.RedrawNow();
  // By now the note belongs to the project, and it stays there even if the tool does not start;
  // only the answer differs.
  return view_.StartStickyNoteTool(0, args, id) == kStarted ? kStarted : kNotAvailableNow;
}

int MapHusenCommands::OnHusenDisp(const std::vector<std::u16string>& args) {
  OrvMgr* project = ShownDocument();
  if (!project) return kNotAvailableNow;
  const std::vector<OrvPicture*> notes = MatchingNotes(*project, MapStickyNotePattern(args));
  if (notes.empty()) return kNotAvailableNow;
  // The last matching note decides for all, so mixed states become uniform: 0, 1, 2 turns into 0,
  // 0, 0. Status 2 counts as shown. MapHusenCommandState reads the same note for the button's
  // check mark.
  const int status = notes.back()->GetStatus() != 0 ? 0 : 1;
  for (OrvPicture* note : notes) note->SetStatus(status);
  view_.Redraw();
  shell_.SetProjectModified();
  window_.UpdateButtonStates();
  return kDone;
}

// Mode 1 moves and mode 2 deletes; pasting uses mode 0. The id 0 names no particular note, and the
// tool's own code is passed on unchanged.
int MapHusenCommands::StartTool(int mode, const std::vector<std::u16string>& args) {
  if (!ShownDocument()) return kNotAvailableNow;
  return view_.StartStickyNoteTool(mode, args, 0);
}

int MapHusenCommands::OnHusenClearAll(const std::vector<std::u16string>& args) {
  OrvMgr* project = ShownDocument();
  if (!project) return kNotAvailableNow;
  const std::u16string pattern = MapStickyNotePattern(args);
  // Asked before the undo step is opened, so a refusal leaves no empty step behind.
  if (!shell_.AskYesNo(u"すべての" + pattern + u"を削除します よろしいですか？")) return kCancelled;
  project->BeginUndoStep((pattern + u"全削除").c_str());
  // Runs backwards because each removal shifts the pictures after it; going forwards would skip
  // the neighbour of a removed note.
  for (int i = project->GetPictureCount() - 1; i >= 0; --i) {
    OrvPicture* picture = project->GetPicture(i);
    if (!picture || !MapIsStickyNote(picture->GetTitle(), pattern)) continue;
    const auto id = static_cast<uint32_t>(picture->GetObjectId());
    // The picture has to be saved while it still exists, so this comes before the removal.
    project->UndoSavePicture(id);
    project->RemovePicture(id, 1);
  }
  Refresh();
  return kDone;
}

int MapHusenCommands::ApplyHistory(bool redo) {
  OrvMgr* project = ShownDocument();
  // A null title means there is no step to apply. The buttons use the same test, so they are
  // disabled exactly when this would refuse for that reason.
  if (!project || !(redo ? project->GetRedoTitle(nullptr) : project->GetUndoTitle(nullptr))) return kNotAvailableNow;
  if (redo)
    project->Redo();
  else
    project->Undo();
  Refresh();
  return kStarted;
}

int MapHusenCommands::OnHusenCir(const std::vector<std::u16string>& args) {
  OrvMgr* project = ShownDocument();
  if (!project) return kNotAvailableNow;
  const std::vector<OrvPicture*> notes = MatchingNotes(*project, MapStickyNotePattern(args));
  if (notes.empty()) {
    shell_.ShowPopupNotice(u"該当する付箋紙はありません", kNoticeSeconds);
    return kNotAvailableNow;
  }
  const int slot = TourSlot(args);
  bool wrapped = false;
  // Each colour slot keeps its own position, so a "-r" tour does not disturb a "-y" one.
  tour_[slot] = StepTour(tour_[slot], static_cast<int>(notes.size()), HasOption(args, u"-back"), wrapped);
  // Goes through all pictures, not just the matching ones, because the highlighted note may belong
  // to another colour's tour. Afterwards a single picture has status 2.
  for (int i = 0; i < project->GetPictureCount(); ++i)
    if (OrvPicture* picture = project->GetPicture(i); picture && picture->GetStatus() == 2) picture->SetStatus(1);
  OrvPicture* note = notes[static_cast<size_t>(tour_[slot])];
  note->SetStatus(2);

  _FPOINT corners[4];
  // Without corners the note is still highlighted, but the view stays where it is.
  if (note->GetCorners(corners)) {
    // The box starts at the first corner and grows over all four, so a rotated note is centred as
    // well.
    QyDRect box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const _FPOINT& c : corners) {
      box.x1 = std::min(box.x1, c.x), box.x2 = std::max(box.x2, c.x);
      box.y1 = std::min(box.y1, c.y), box.y2 = std::max(box.y2, c.y);
    }
    // PanTo gets coordinates of the current layer's system, so a note from another one is
    // converted first. The source is passed as a copy because box also receives the result.
    if (OrvLayer* layer = project->GetCurrentLayer(); layer && !note->IsSameBlock(layer->GetBlock(), 1))
      note->TransformRect(QyDRect(box), *layer, box);
    view_.PanTo((box.x1 + box.x2) / 2, (box.y1 + box.y2) / 2);
  }
  view_.Redraw();
  if (wrapped) shell_.ShowPopupNotice(u"付箋紙巡回　一巡しました", kNoticeSeconds);
  return kDone;
}

// Takes the highlight off but keeps the tour positions, so the next tour goes on from where it
// stood.
int MapHusenCommands::OnHusenCirClear() {
  OrvMgr* project = view_.Document();
  if (!project) return kNotAvailableNow;
  for (int i = 0; i < project->GetPictureCount(); ++i)
    if (OrvPicture* picture = project->GetPicture(i); picture && picture->GetStatus() == 2) picture->SetStatus(1);
  view_.Redraw();
  return kDone;
}

int MapHusenCommands::OnHusenKanri() {
  if (!view_.Document()) return kNotAvailableNow;
  window_.RunStickyNoteManager();
  return kDone;
}

int MapHusenCommands::OnHusenEditor() {
  const int width = QyGetProfileInt(kSection, u"HusenX", 500);
  const int height = QyGetProfileInt(kSection, u"HusenY", 400);
  return window_.RunImageEditor(width, height) ? kDone : kCancelled;
}

int MapHusenCommands::OnStamp(const std::vector<std::u16string>& args) {
  OrvMgr* project = view_.Document();
  if (!project) return kNotAvailableNow;
  RenderParams* palette = project->FindRenderParamsInFolders(kStampPalette);
  if (!palette) return kNotAvailableNow;
  int code = 0;
  bool continuing = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // The value after "-range" is consumed here and not read as an option. Text that is no number
    // gives 0, which opens the chooser below; a "-range" at the end is ignored.
    if (plat::EqualIgnoreCase(args[i], u"-range") && i + 1 < args.size())
      code = std::atoi(plat::ToUtf8(args[++i]).c_str());
    else if (plat::EqualIgnoreCase(args[i], u"-continue"))
      continuing = true;
  }
  int sizeChoice = 0;
  if (code == 0 && !window_.ChooseStamp(*palette, code, sizeChoice)) return kCancelled;
  // Checks codes from the command line and from the chooser alike before the tool starts.
  if (!palette->FindPntPat(code, 1, nullptr)) return kNotAvailableNow;
  constexpr double kSizes[] = {1.0, 2.0, 4.0};
  // The size comes only from the chooser: choice 2 gives 4.0. With a code from "-range" the choice
  // stays 0 and the size 1.0.
  const double size = sizeChoice >= 0 && sizeChoice < 3 ? kSizes[sizeChoice] : 1.0;
  return view_.StartStampTool(code, size, continuing) == kDone ? kDone : kNotAvailableNow;
}

int MapHusenCommands::OnStampCir(const std::vector<std::u16string>& args) {
  OrvMgr* project = ShownDocument();
  if (!project) return kNotAvailableNow;
  const std::vector<_FPOINT> stamps = g_stampCollector ? g_stampCollector(*project) : std::vector<_FPOINT>();
  if (stamps.empty()) {
    shell_.ShowPopupNotice(u"該当するスタンプはありません", kNoticeSeconds);
    return kNotAvailableNow;
  }
  bool wrapped = false;
  stampTour_ = StepTour(stampTour_, static_cast<int>(stamps.size()), HasOption(args, u"-back"), wrapped);
  _FPOINT at = stamps[static_cast<size_t>(stampTour_)];
  if (OrvLayer* layer = project->GetCurrentLayer()) {
    int zone = 0;
    _FPOINT converted;
    // The collector answers longitude and latitude. They are replaced only when the layer's
    // conversion succeeds.
    if (layer->FromLonLat(at, converted, zone)) at = converted;
  }
  view_.PanTo(at.x, at.y);
  view_.Redraw();
  if (wrapped) shell_.ShowPopupNotice(u"スタンプ巡回　一巡しました", kNoticeSeconds);
  return kDone;
}

int MapHusenCommandState(const std::u16string& name, OrvMgr* project, bool visible,
                         const std::vector<std::u16string>& args) {
  using namespace command_state;
  auto is = [&](const char16_t* command) { return plat::EqualIgnoreCase(name, command); };
  if (is(u"HusenPaste")) return visible && project ? kUnchecked : kDisabled;
  if (is(u"StampCir")) {
    if (!project || !visible) return kDisabled;
    // Runs the whole collection each time the state is asked for, so the collector's cost counts
    // here too.
    return g_stampCollector && !g_stampCollector(*project).empty() ? kUnchecked : kDisabled;
  }
  const bool husen = is(u"HusenClear") || is(u"HusenClearAll") || is(u"HusenMove") || is(u"HusenDisp") ||
                     is(u"HusenUndo") || is(u"HusenRedo") || is(u"HusenCir");
  if (!husen) return kUnknown;
  if (!project || !visible) return kDisabled;
  if (is(u"HusenUndo")) return project->GetUndoTitle(nullptr) ? kUnchecked : kDisabled;
  if (is(u"HusenRedo")) return project->GetRedoTitle(nullptr) ? kUnchecked : kDisabled;
  if (is(u"HusenDisp") || is(u"HusenCir")) {
    // Uses the arguments, so a button for one colour depends on that colour's notes alone.
    const std::vector<OrvPicture*> notes = MatchingNotes(*project, MapStickyNotePattern(args));
    if (notes.empty()) return kDisabled;
    if (is(u"HusenCir")) return kUnchecked;
    return notes.back()->GetStatus() != 0 ? kChecked : kUnchecked;
  }
  // Reached by HusenClear, HusenClearAll and HusenMove; one note of whatever colour enables them
  // and the arguments are not looked at.
  return AnyNote(*project) ? kUnchecked : kDisabled;
}
