// The content services of pictures that the project module gives: the
// rendering parameters a legend picture shows.
#pragma once

class OrvPicture;
class RenderParams;

// The rendering parameters a palette-slave picture follows: the table of its
// remembered id (its stored name then refreshed to "\\project\folder\title"),
// else the table the stored name gives, by its path in the rendering-
// parameter folder of the picture's own project when that project has the
// name's title, else of the first open project of that title. The id found
// is remembered. Null when none is found.
RenderParams* OrvFindPictureMasterPalette(OrvPicture& picture);
// Installs the legend pictures' content services; start-up calls it.
void OrvInstallPictureContent();
