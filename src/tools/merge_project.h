// The merge-project tool: surveyed copies of one project come back from the
// field and are joined into one output project: their layers with the
// records of their survey layers, the folders of the records' attachments,
// their attribute tables and symbologies. Duplicate survey records are kept
// apart by distinct branch numbers of their UID.
#pragma once
#include <set>
#include <string>
#include <vector>

class OrvMgr;
class ProjectToolHost;

// The attachment folder of one survey record: the project file's folder,
// the project's title and the layer's title (both made safe for a folder
// name) and the record's UID text as one folder name, ending in "/"; "" for a
// UID that is no folder name.
std::u16string SurveyRecordFolder(const std::u16string& projectPath, const std::u16string& projectTitle,
                                  const std::u16string& layerTitle, const std::u16string& uidText);

class CPrjMrgDlg {
 public:
  static constexpr const char16_t* kSection = u"PrjMrgDlg";

  // Reads the settings.
  CPrjMrgDlg();
  // The section emptied, then File01..., "OutPath" and "AutoPrj" written.
  void SaveSettings() const;

  // The run. 1 when it finished (its log shown), 0 when it was refused or
  // cancelled.
  int OnOK(ProjectToolHost& host);

  // Step done of total shown; when the user asked to stop, "処理を中止しますか？"
  // decides: true to stop, false (the request withdrawn) to go on.
  static bool ShowStep(ProjectToolHost& host, long long done, long long total);
  // The background-image paths of the project's layers made absolute
  // against the project file's path, so that they still name their images
  // once the layers are saved in the output's folder.
  static void MakeImagePathsAbsolute(OrvMgr& project, const std::u16string& path);
  // The project's first sketch (emptied, or made and titled "メモ作図情報"
  // when it has none) reads the memo-sketch file "<folder><name>_shp.kml"
  // beside the project path, is shown (status 1) and draws its icons from
  // the symbology set "@Velunor".
  static void PrepareMemoSketch(OrvMgr& project, const std::u16string& path);
  // Drops the "@" layers and records each survey record's attachment
  // folder in the field "UIDDir".
  static void PrepareSourceProject(OrvMgr& project, const std::u16string& path);
  // Moves or appends the content of b into a.
  static void MergeInto(OrvMgr& a, OrvMgr& b);
  // The wide-area image paths made absolute against the project file's path
  // (merge_project_images.cpp).
  static void MakeWaiPathsAbsolute(OrvMgr& project, const std::u16string& path);
  // The images of each of b's wide-area image layers join a's layer of the
  // same index, unless a holds the same file (same name and content).
  static void MergeBackgroundImages(OrvMgr& a, OrvMgr& b);
  // Every wide-area image copied into "WAI/<layer index>" beside the output
  // and its entry pointed at the copy; failed copies go to the log.
  static void CollectBackgroundImages(OrvMgr& merged, const std::u16string& outputPath, std::u16string& log);
  // Distinct branch numbers for duplicate UIDs, then the attachment folders
  // copied beside the output; failed copies go to the log.
  static void RenumberSurveyRecords(OrvMgr& merged, const std::u16string& outputPath, std::u16string& log);

  std::vector<std::u16string> projectPaths;
  std::u16string outPath;
  std::u16string password;  // of the output; never stored
  int autoPrj = 0;

 private:
  OrvMgr* ReadProject(const std::u16string& path, ProjectToolHost& host, std::set<std::u16string>& passwords);
};
