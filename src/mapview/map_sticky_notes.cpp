/*
 * Exports a project's sticky notes by title: the command's colour options become a text pattern,
 * and a picture whose title contains it counts as a note. The writer gets no list of notes.
 * Instead the export switches the picture statuses so that just the matching ones are on, calls
 * the installed writer, then puts the old statuses back. The state query applies the same title
 * test without touching a status.
 */
#include "mapview/map_sticky_notes.h"

#include <cstdio>

#include "foundation/qy_split_path.h"
#include "mapview/map_command_services.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "platform/plat_wformat.h"
#include "project/orv_mgr.h"
#include "raster/orv_picture.h"

namespace {

MapPictureKmlSaver g_pictureKmlSaver = nullptr;

constexpr int kNoticeSeconds = 7;
constexpr size_t kNameLimit = 4094;

int AnyNoteMatches(OrvMgr& project, const std::u16string& pattern) {
  for (int i = 0; i < project.GetPictureCount(); ++i)
    if (OrvPicture* picture = project.GetPicture(i); picture && MapIsStickyNote(picture->GetTitle(), pattern)) return 1;
  return 0;
}

}  // namespace

MapPictureKmlSaver MapSetPictureKmlSaver(MapPictureKmlSaver saver) {
  const MapPictureKmlSaver previous = g_pictureKmlSaver;
  g_pictureKmlSaver = saver;
  return previous;
}

// Letter order matters, since the result is searched as one piece: "-y" then "-R" gives "付箋紙YR",
// which a title with "付箋紙RY" does not contain. Without a colour option the bare word matches notes
// of every colour.
std::u16string MapStickyNotePattern(const std::vector<std::u16string>& args) {
  std::u16string pattern = u"付箋紙";
  const struct {
    const char16_t* option;
    char16_t letter;
  } colours[] = {{u"-r", u'R'}, {u"-y", u'Y'}, {u"-g", u'G'}, {u"-b", u'B'}};
  for (const std::u16string& arg : args)
    for (const auto& colour : colours)
      if (plat::EqualIgnoreCase(arg, colour.option)) pattern += colour.letter;
  return pattern;
}

int MapIsStickyNote(const std::u16string& title, const std::u16string& pattern) {
  return title.find(pattern) != std::u16string::npos ? 1 : 0;
}

std::u16string MapStickyNoteKmlPath(const std::u16string& projectPath, const std::tm& local) {
  const QySplitPath parts(projectPath);
  std::u16string name;
  for (char16_t c : parts.Name() + parts.Ext()) {
    // Dropping the dot joins the extension to the name, so "plan.abc" contributes "planabc".
    if (c < 32 || c == u'.' || c == u'\\' || c == u'/') continue;
    if (name.size() >= kNameLimit) break;
    name += c;
  }
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min);
  return parts.Drive() + parts.Folder() + name + u"付箋-" + plat::FromUtf8(stamp) + u".kml";
}

int MapHusenKmlState(OrvMgr* project, const std::vector<std::u16string>& args) {
  return project && AnyNoteMatches(*project, MapStickyNotePattern(args)) ? 0 : -1;
}

int MapHusenKml(OrvMgr* project, const std::vector<std::u16string>& args, MapCommandShell& shell) {
  if (!project) return -3;
  const std::u16string pattern = MapStickyNotePattern(args);
  std::vector<int> statuses;
  bool any = false;
  for (int i = 0; i < project->GetPictureCount(); ++i) {
    OrvPicture* picture = project->GetPicture(i);
    // A null picture still gets an entry, so that positions in statuses stay equal to picture
    // indexes, which restore relies on.
    statuses.push_back(picture ? picture->GetStatus() : 0);
    if (!picture) continue;
    const bool match = MapIsStickyNote(picture->GetTitle(), pattern) != 0;
    any = any || match;
    picture->SetStatus(match ? 1 : 0);
  }
  auto restore = [&] {
    // Bounded by both counts, because the writer runs in between and has the project to itself.
    for (int i = 0; i < project->GetPictureCount() && i < static_cast<int>(statuses.size()); ++i)
      if (OrvPicture* picture = project->GetPicture(i)) picture->SetStatus(statuses[static_cast<size_t>(i)]);
  };
  // The loop has already set the statuses to 0 here, so this early exit must restore them too.
  if (!any) {
    restore();
    return 0;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::u16string path = MapStickyNoteKmlPath(project->GetPathName(), local);
  if (g_pictureKmlSaver && g_pictureKmlSaver(*project, path)) {
    shell.OpenDocument(path);
    shell.ShowPopupNotice(plat::Format(u"%s に保存しました\r\n", path.c_str()), kNoticeSeconds);
  } else {
    shell.ShowPopupNotice(plat::Format(u"%s への保存に失敗しました\r\n", path.c_str()), kNoticeSeconds);
  }
  // Runs after success and failure alike; a failed save shows in the notice, not in the return
  // value.
  restore();
  return 0;
}
