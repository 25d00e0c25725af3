// What a save cut short leaves beside a project: the temporary file of the
// project file, of its sketch side files (KML and KMZ) and of the layer
// files it keeps beside itself, each named as the safe save names it (the
// file's name with "-" before its extension). They are removed when the
// project opens.
#pragma once
#include <string>
#include <vector>

class OrvMgr;

// Removes the leftovers of the opened project at the path and answers
// their paths. A leftover goes only when it is a plain file in the
// project's own folder, and (but for the sketch side files, written afresh
// from the project) only where the file it stands for exists: without that
// file the leftover may be the last copy.
std::vector<std::u16string> RemoveSaveLeftovers(OrvMgr& project, const std::u16string& projectPath);
