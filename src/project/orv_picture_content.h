// The content services of pictures that the project module gives: the
// rendering parameters a legend picture shows.
#pragma once
#include <cstdint>
#include <string>

#include "raster/orv_picture.h"

class CFile;
class OrvPicture;
class OrvMgr;
class QyProgress;
class RenderParams;
class OrvBase;
class OrvDb;

// The rendering parameters a palette-slave picture follows: the table of its
// remembered id (its stored name then refreshed to "\\project\folder\title"),
// else the table the stored name gives, by its path in the rendering-
// parameter folder of the picture's own project when that project has the
// name's title, else of the first open project of that title. The id found
// is remembered. Null when none is found.
RenderParams* OrvFindPictureMasterPalette(OrvPicture& picture);
// A kind-102 picture's own table read from its stored content or its file;
// the new table also goes to `owner`. Null when neither reads.
OrvDb* OrvReadPictureDb(OrvPicture& picture, OrvBase** owner);
// The open table a kind-103 picture names by LinkedDbName: in its owner
// project by folder path, then by title at any depth (loaded when deferred);
// else the first registered table of that title (case-sensitive), else the
// first whose full name in its project's table folder is the name.
OrvDb* OrvFindPictureLinkedDb(OrvPicture& picture);
// A kind-101 picture's nested project read from its stored content (a
// project without owner path whose table folder owns its tables); its
// objects refreshed and, when the picture's view rectangle is empty, the
// view set to the project's fit extent. The project also goes to `owner`.
OrvMgr* OrvReadPictureProject(OrvPicture& picture, OrvBase** owner);
// Opens the file as rendering parameters (kind 3), a project (101) or a
// table (102) and makes it the picture's content by the setter flags:
// unless flag 2 keeps the frame, the picture takes the content's kind and
// title, and the coordinate block of the parameters or of the project's
// current layer; a project's view rectangle becomes its fit extent with
// flag 4 or when it is empty. 1 when the file opened.
// The setters of kinds 3, 101 and 102 (OrvPicture::SetPalette, SetProject,
// SetDb). Unless flag 2 keeps the frame the picture takes the kind, the
// content's title, and the coordinate block of the parameters or of the
// project's current layer, or the table's font. Whatever flag 2 says: a
// project's view rectangle becomes its fit extent with flag 4 or when it is
// empty and the project refreshes its objects; a table refreshes its field
// states; a palette with flag 0x1000 makes a kind-13 picture without content
// whose MasterPaletteId is the parameters' id. The old content, or null when
// it was released.
OrvBase* OrvSetPicturePalette(OrvPicture& picture, RenderParams* params, uint32_t flags);
OrvBase* OrvSetPictureProject(OrvPicture& picture, OrvMgr* project, uint32_t flags);
OrvBase* OrvSetPictureDb(OrvPicture& picture, OrvDb* table, uint32_t flags);
// Reads rendering parameters (kind 3), a project (101) or a table (102) from
// the start of a stream of the project's server and makes it the picture's
// content by the setter flags; 1 when it read.
int OrvLoadPictureContent(OrvPicture& picture, int32_t kind, CFile* stream, int* error, uint32_t flags);
// Reads the palette behind an oldest picture head at the file's position and
// makes it the picture's content; 1 when it read.
int OrvReadPicturePaletteAt(OrvPicture& picture, CFile* file, int* error, QyProgress* progress);
int OrvOpenPictureContent(OrvPicture& picture, int32_t kind, const std::u16string& path, int* error,
                          QyProgress* progress, uint32_t flags);
// The content services of legend and table pictures
// (SetOrvPictureContentServices), made of the functions above.
OrvPictureContentServices OrvProjectPictureContent();
