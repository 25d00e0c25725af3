// The record pane's editing commands and its smaller record commands:
// deleting, restoring and duplicating points, input patterns and clearing,
// counts and sums, points from photos, and the list, print and close
// switches. Each handler takes (pane, caller id, option tokens without the
// name) and answers a command_result code; the record executor's table
// names them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class DbListWnd;
class OrvLayer;

using RecordCommandArgs = std::vector<std::u16string>;

// Whether the layer's point of that number is live (its status byte is 1).
bool IsLiveSurveyPoint(OrvLayer* layer, int point);

// ---- deleting and restoring points (point_delete.cpp, point_restore.cpp) ----
// The parameter that marks the deleted-points layer: 1 when made, 2 once a
// point was restored from it.
constexpr char16_t kDeletedPointsLayerParam[] = u"@DSurveyLayer";
// The hidden layer of deleted points: titled "@@" + the survey layer's title.
std::u16string DeletedPointsLayerTitle(OrvLayer* surveyLayer);
OrvLayer* FindDeletedPointsLayer(OrvLayer* surveyLayer);
// Moves the live point, its record, its direction arcs and its record folder
// into the deleted-points layer (made on the first deletion); 1 done, -1 the
// point is not live. The record folder goes to its path with "@" appended,
// or "@2", "@3", ... when earlier deletions of the same UID keep those.
int DeleteSurveyPoint(DbListWnd& pane, OrvLayer* surveyLayer, int record);
// Writes the deleted-points layer to its file (with the project's password);
// nothing for a project not saved yet.
void SaveDeletedPointsLayer(OrvLayer* deleted);
// The deleted points, most recently deleted first: UID texts, labels (the
// "FriendlyName" or the UID) and local deletion times "YYYY/MM/DD hh:mm".
int ListDeletedPoints(OrvLayer* surveyLayer, std::vector<std::u16string>* keys,
                      std::vector<std::u16string>* labels, std::vector<std::u16string>* dates);
// Brings back the most recently deleted point of the UID with its arcs and
// its record folder; 1 restored, 0 no deleted-points layer or no such UID.
int RestoreDeletedPoint(OrvLayer* surveyLayer, const std::u16string& uid);
// Moves the live arcs whose arc-table field 0 holds the UID (any case) from
// one layer into the other with their records; whether any moved.
bool MoveRecordArcs(OrvLayer* from, OrvLayer* to, const std::u16string& uid);
// The record folder a deletion moves aside: the folder with "@" appended for
// the first copy, "@<n>" for the n-th (n from 2).
std::u16string MovedAsideFolder(const std::u16string& folder, int n);

int RunDelPnt(DbListWnd& pane, int32_t id, RecordCommandArgs& args);
int RunDelUndo(DbListWnd& pane, int32_t id, RecordCommandArgs& args);
// The restore menu shows at most this many deleted points.
constexpr int kRestoreMenuLimit = 50;

// ---- duplicating (point_duplicate.cpp) ----
int RunDupPnt(DbListWnd& pane, int32_t id, RecordCommandArgs& args);

// ---- input patterns and clearing (input_patterns.cpp) ----
constexpr int kPatternSlots = 10;
// The point-table record of pattern slot n (1 to 10).
constexpr int PatternRecord(int slot) { return -(slot + 3); }
int RunToPattern(DbListWnd& pane, int32_t id, RecordCommandArgs& args);
int RunFromPattern(DbListWnd& pane, int32_t id, RecordCommandArgs& args);
int RunClearRec(DbListWnd& pane, int32_t id, RecordCommandArgs& args);

// ---- counts and sums (record_sums.cpp) ----
int RunSumEndFlg(DbListWnd& pane, int32_t id, RecordCommandArgs& args);
int RunCalcSum(DbListWnd& pane, int32_t id, RecordCommandArgs& args);
// The search mark of the record searches in a point's flag word.
constexpr uint32_t kSearchMark = 0x20000;

// ---- points from photos (photo_points.cpp) ----
int RunJpegPnt(DbListWnd& pane, int32_t id, RecordCommandArgs& args);

// ---- list, print and close (record_pane_switches.cpp) ----
int RunHideUidList(DbListWnd& pane, int32_t id, RecordCommandArgs& args);
int RunPrint(DbListWnd& pane, int32_t id, RecordCommandArgs& args);
int RunClose(DbListWnd& pane, int32_t id, RecordCommandArgs& args);
