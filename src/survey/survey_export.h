// The record pane's exports of the survey layer to files beside its project:
// the KML document of its points and the Shapefile set of its points, under
// one name made of the project, the layer title and the local time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class DbListWnd;
class OrvLayer;

// "%s%s%s-%04d%02d%02d-%02d%02d": drive and folder of the project file, then
// the project file's name (without extension) followed by the layer title,
// made safe (MakeSafeFileName), then the local date and time of nowMs
// (milliseconds since 1970 UTC). Empty without a layer.
std::u16string MakeExportBaseName(OrvLayer* layer, int64_t nowMs);

// Each writes base name + ".kml" / ".shp" (overwriting), answers 1 when the
// file was written and 0 otherwise (0 without a layer, with no line), and
// appends "%s に保存しました\r\n" or "%s への保存に失敗しました\r\n" with the
// path to the message. SaveSurveyKml's bit 0 writes heights (altitude mode 2,
// "absolute") instead of clamping to the ground (mode 1).
int SaveSurveyKml(OrvLayer* layer, std::u16string& message, int bits, int64_t nowMs);
int SaveSurveyShp(OrvLayer* layer, std::u16string& message, int64_t nowMs);

// The record commands "SaveKml" (option -3D) and "_SaveShp_": the outcome is
// shown as a 7-second notice after a save and in a message box after a
// failure; 1 written, -3 failed or no survey layer. Other names answer 0.
int RunSurveyExportCommand(DbListWnd& pane, const std::u16string& name, const std::vector<std::u16string>& args);
