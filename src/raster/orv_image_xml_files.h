// Images written beside an XML file: into the writer's images folder
// ("<name>.Images/" next to the XML output), named after the image and
// numbered per name within one writer, and read back by the parser.
#pragma once
#include <string>

class OrvImage;
class OrvXmlWrite;
struct OrvImageFileService;

// Saves the image as "<folder><name>.tif" at 1 bit per pixel (with CCITT
// Group 4 compression for the save) or "<folder><name>.png" at any other
// depth, and answers that path whether or not the save succeeded; the
// image's path name and modified flag are kept. An empty text when the
// writer has no output file or no images folder.
std::u16string SaveImageFile(OrvXmlWrite* writer, OrvImage* image, const std::u16string& name);
// Saves an image that holds a picture under its file name (else its stored
// file name, else its title), made a file-name part and numbered "%s-%d"
// from its second use on; answers the path, or an empty text.
std::u16string WriteImageFile(OrvXmlWrite* writer, OrvImage* image);

// The image-file service through which the XML writer saves pattern bitmaps
// and the parser reads <BitmapFile> elements; start-up installs it.
const OrvImageFileService* OrvRasterImageFileService();
