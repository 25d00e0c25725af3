// The content services of pictures that the project module gives: the
// rendering parameters a legend picture shows.
#pragma once

class OrvPicture;
class RenderParams;

// The rendering parameters a palette-slave picture follows: the table of its
// remembered id, else, from its stored "project path\title", the table of
// that title in its owner project when the paths match, else in the open
// project of that path. The id found is remembered and the stored text
// refreshed. Null when none is found.
RenderParams* OrvFindPictureMasterParams(OrvPicture& picture);
// Installs the legend pictures' content services; start-up calls it.
void OrvInstallPictureContent();
