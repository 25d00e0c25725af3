// The information sheet picture: the workbook laid out as a survey board,
// filled for the current record and pictured. The table's CopyPic script
// function answers what goes into the sheet, as lines "cell<TAB>value" (A1
// form); those values are written into a copy of the workbook in a private
// folder, the office suite converts the copy to PDF and its first page is
// rendered App/CopyPicW pixels wide (height in proportion, 24 bits on
// white). The clipboard is neither read nor changed.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "survey/field_check_script.h"

class OrvDb;
class OrvImage;

// The workbook and the script of a picture: the given path with the text of
// its ".js" file (empty: the table's own script), else "情報シート.xlsx" in
// the program folder, else "情報シート.xls" there, else the ".xlsx" path,
// with the table's script.
struct InfoSheetSource {
  std::u16string workbook;
  std::u16string script;
  std::u16string scriptFile;  // the ".js" file the script came from; empty for the table's
};
InfoSheetSource ChooseInfoSheetSource(const std::u16string& programFolder, const std::u16string* given);

// The cells of a CopyPic answer: one "reference<TAB>value" a line (CR, LF
// or both); lines without a tab or with no cell reference are skipped.
std::vector<std::pair<std::u16string, std::u16string>> ParseInfoSheetAnswer(const std::u16string& answer);

// What the picture needs from around it.
struct InfoSheetEnv {
  std::u16string programFolder;
  std::string office = "/usr/bin/libreoffice";
  std::string renderer = "/usr/bin/pdftoppm";
  int width = 2048;          // App/CopyPicW
  int timeoutMs = 120000;    // each run of the office suite or the renderer
  FieldScriptErrorReport notice;  // the popup notices (7 s, information icon)
  FieldScriptErrorReport report;  // a script that cannot be loaded
  FieldScriptConsent consent;
};

// Writes the cells into the first sheet of a copy of the workbook (".xls"
// first converted by the office suite) saved at target (".xlsx"); false
// with the reason when the workbook cannot be read or the copy saved.
bool FillInfoSheetCopy(const std::u16string& workbook, const std::vector<std::pair<std::u16string, std::u16string>>& cells,
                       const std::u16string& target, const InfoSheetEnv& env, std::u16string* error);

// The picture of the filled sheet, owned by the caller; null when the
// workbook, the office suite or the script's CopyPic function is missing
// (with their notices), no CopyPic function ran, or no page came out.
OrvImage* MakeInfoSheetPicture(OrvDb* table, const std::u16string* path, const InfoSheetEnv& env);

