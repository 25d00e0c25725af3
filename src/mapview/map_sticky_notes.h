// Sticky notes: pictures of the open project whose title holds "付箋紙",
// optionally followed by colour letters. This file holds the title pattern
// of the colour options and the export of the matching notes as KML.
#pragma once
#include <ctime>
#include <string>
#include <vector>

class OrvMgr;
class MapCommandShell;

// What writes a project's shown image pictures as a KML document; the
// exchange module's writer, installed at start-up. 1 when written.
// Installing answers the one installed before.
using MapPictureKmlSaver = int (*)(OrvMgr& project, const std::u16string& path);
MapPictureKmlSaver MapSetPictureKmlSaver(MapPictureKmlSaver saver);

// "付箋紙" followed by the letters R, Y, G, B of the colour options "-r",
// "-y", "-g", "-b" (any case) in the order given; other arguments are
// passed over.
std::u16string MapStickyNotePattern(const std::vector<std::u16string>& args);
// 1 when the title holds the pattern (case-sensitive).
int MapIsStickyNote(const std::u16string& title, const std::u16string& pattern);
// The export's file: the project path's folder, its file name without
// characters below 32, ".", "\" and "/", then "付箋-YYYYMMDD-HHMM.kml" of the
// local time.
std::u16string MapStickyNoteKmlPath(const std::u16string& projectPath, const std::tm& local);

// "HusenKml": the matching notes shown and every other picture hidden while
// the writer saves the project's pictures to the export file; the file is
// opened and the result noticed; every picture's status is put back. 0, or
// -3 without a project. With no matching note nothing is written.
int MapHusenKml(OrvMgr* project, const std::vector<std::u16string>& args, MapCommandShell& shell);
// The command's state: 0 when a note matches, -1 otherwise or without a project.
int MapHusenKmlState(OrvMgr* project, const std::vector<std::u16string>& args);
