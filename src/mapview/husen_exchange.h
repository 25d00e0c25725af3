// What the sticky-note manager does to the project, without its window: the
// list of notes, deleting chosen notes as one undo step, and the exchange
// file ".husen", a project file holding one empty layer and the notes.
#pragma once
#include <string>
#include <vector>

class OrvMgr;
class OrvPicture;

// The picture indices of the notes: pictures whose title holds "付箋紙" and
// that have an image, in ascending order.
std::vector<int> HusenNoteIndices(OrvMgr& project);

// Removes the pictures of the indices (deleting them), recorded in one
// undo step "付箋紙削除"; answers how many went.
int HusenDeleteNotes(OrvMgr& project, std::vector<int> indices);

// Writes the pictures of the indices, in ascending order, to the exchange
// file; the pictures stay the project's, unchanged. 1 when written.
int HusenExportNotes(OrvMgr& project, std::vector<int> indices, const std::u16string& path);

// Reads every picture of the exchange file (a path or an address) into the
// project. A picture whose object id the project already holds comes in
// under a new id. Answers how many came in; -1 when the file gave none (it
// does not open, is no project or holds no picture). No undo step.
int HusenImportNotes(OrvMgr& project, const std::u16string& path);

// Adds the picture to the project; when the project holds its object id
// already, the picture comes in under a new id. 1 when added (the project
// owns it), 0 otherwise (the caller keeps it).
int HusenAdoptPicture(OrvMgr& project, OrvPicture* picture);

// The creation time of the image parameter "DateTime" (YYYYMMDDhhmmss) as
// "YYYY-MM-DD\r\nhh:mm:ss"; empty when the year is not above 0.
std::u16string HusenDateTimeText(const std::u16string& value);

// The manager's notices.
std::u16string HusenExportNotice(const std::u16string& path, bool written);
std::u16string HusenImportNotice(const std::u16string& path, int imported);
