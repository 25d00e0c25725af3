// Record folders: every survey record keeps its photos, memos and voice files
// in a folder beside the project file, in a tree of project title, layer
// title and record name.
#pragma once
#include <string>

class OrvLayer;

// The text without characters of code 31 or less and without '.', '\', '/'
// and ':'; at most 4094 characters are kept.
std::u16string MakeSafeFileName(const std::u16string& text);

// The UID as one folder name: control characters, '\', '/' and ':' are left
// out, and a name left empty or made only of dots ("." and "..") gives "",
// so that no UID can name a folder outside its layer's folder.
std::u16string MakeSafeUidFolderName(const std::u16string& uid);

// The parent folder of a layer's record folders: drive and folder of the
// project file, the project's title and the layer's title (strip set:
// without its first two characters), made safe, an empty name as "_".
std::u16string GetRecordFolderRoot(OrvLayer* layer, int strip);

// The folder of a record: drive and folder of the project file, the project's
// title, the layer's title (strip set: without its first two characters, for
// the deleted-points layer) and the UID, with "_" and the value of the point
// table's `@FOLDER_FIELD` field appended when record > 0 and that value is not
// empty. Names are made safe; an empty project or layer name becomes "_". ""
// without a layer or for a UID that is no safe folder name.
std::u16string GetRecordFolderPath(OrvLayer* layer, const std::u16string& uid, int record, int strip);
// The record folder of the record, with the "F%d" subfolder of a target
// field (field >= 0), created with every missing parent; "" when it cannot
// be made.
std::u16string MakeRecordFolder(OrvLayer* layer, const std::u16string& uid, int record, int field);
