// The record pane's exports of the survey layer to files beside its project:
// the KML document, the Shapefile set and the CSV table of its points, under
// one name made of the project, the layer title and the local time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class DbListShell;
class DbListWnd;
class OrvDb;
class OrvLayer;

// "%s%s%s-%04d%02d%02d-%02d%02d": drive and folder of the project file, then
// the project file's name (without extension) followed by the layer title,
// made safe (MakeSafeFileName), then the local date and time of nowMs
// (milliseconds since 1970 UTC). Empty without a layer.
std::u16string MakeExportBaseName(OrvLayer* layer, int64_t nowMs);

// Appends "%s に保存しました\r\n" (written) or "%s への保存に失敗しました\r\n"
// with the path to the message; answers 1 when written, else 0.
int ReportSave(int written, const std::u16string& path, std::u16string& message);

// Each writes base name + ".kml" / ".shp" (overwriting), answers 1 when the
// file was written and 0 otherwise (0 without a layer, with no line), and
// appends "%s に保存しました\r\n" or "%s への保存に失敗しました\r\n" with the
// path to the message. SaveSurveyKml's bit 0 writes heights (altitude mode 2,
// "absolute") instead of clamping to the ground (mode 1).
int SaveSurveyKml(OrvLayer* layer, std::u16string& message, int bits, int64_t nowMs);
int SaveSurveyShp(OrvLayer* layer, std::u16string& message, int64_t nowMs);

// SaveSurveyNav writes the layer in its block form as base name + ".nav";
// the layer keeps its own file, lock and unsaved changes. SaveSurveyNdv
// writes the point table of a copy of the layer as base name + ".ndv", with
// calculated, classified and linked fields turned into plain stored fields
// of the values they show. Answers and message lines as above.
int SaveSurveyNav(OrvLayer* layer, std::u16string& message, int64_t nowMs);
int SaveSurveyNdv(OrvLayer* layer, std::u16string& message, int64_t nowMs);

// Writes base name + ".csv" from the point table by the CSV options (-asis,
// -dic n, -utf8, -sel, -csvt, -def, -report, -Field name; any case, in the
// order given; the value mode starts as App/CsvDic). 1 written (appending the
// saved line, nothing with -report), 0 not written (the failure line) or
// without a layer. -def and -report also write the ".csv.def" file; -report
// then starts the report program.
int SaveSurveyCsv(DbListShell& shell, OrvLayer* layer, const std::vector<std::u16string>& tokens,
                  std::u16string& message, int64_t nowMs);

// The field-definition file: the CSV path with ".csv.def" for its extension,
// four lines in the OEM code page (names, type names, the shown type of
// dictionary fields, input kinds), one entry per field. 1 written, 0 the file
// could not be created.
int WriteCsvDefinition(OrvDb* table, const std::u16string& csvPath);
// The type name of a field (flag 0), or of the value a dictionary field shows
// (flag 1; empty for every other field).
std::u16string CsvDefinitionTypeName(OrvDb* table, int field, int displayFlag);
// The input kinds of the fields by their names and groups, one per field.
std::vector<std::u16string> CsvDefinitionInputKinds(OrvDb* table);

// The report program's arguments: its name, the format option, the CSV path,
// "-dirimg" and the record-folder root.
std::vector<std::u16string> ReportProgramArguments(const std::u16string& csvPath, const std::u16string& folderRoot);
// Starts the report program found on the program search path in the
// temporary folder, not waiting: 1 started, 0 not (after a message box).
int RunReportProgram(DbListShell& shell, const std::u16string& csvPath, const std::u16string& folderRoot);

// The record commands "SaveNav", "SaveNdv", "SaveKml" (option -3D), "_SaveShp_", "SaveCSV" (the CSV
// options) and "SaveCsvKml" (both, the CSV options and -3D): the outcome is
// shown as a 7-second notice after a save and in a message box after a
// failure; 1 written, -3 failed or no survey layer ("SaveCsvKml": -1 without
// one, -3 when either failed). Other names answer 0.
int RunSurveyExportCommand(DbListWnd& pane, const std::u16string& name, const std::vector<std::u16string>& args);
