// The content services of pictures that the project module gives: the
// rendering parameters a legend picture shows.
#pragma once

class OrvPicture;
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
// Installs the content services of legend and table pictures; start-up
// calls it.
void OrvInstallPictureContent();
