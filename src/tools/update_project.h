// The update-project tool: existing survey projects are brought onto a new
// or edited project definition. Each project keeps everything it holds; its
// survey layers are rebuilt from the definition with their coordinate
// systems, UID bases, objects and records, the definition's code tables and
// symbologies come in, and the file is written back in place.
#pragma once
#include <string>
#include <vector>

class OrvMgr;
class ProjectToolHost;

class CUpdatePrjDlg {
 public:
  static constexpr const char16_t* kSection = u"UpdatePrjDlg";

  // Reads the settings.
  CUpdatePrjDlg();

  // The section emptied, then "DefPath" and "File%02d" from 01 written.
  void SaveSettings() const;
  // The run of "実行する": problems reported together, else the update;
  // the number of projects updated.
  int OnRun(OrvMgr& systemProject, ProjectToolHost& host);
  int UpdateProjects(OrvMgr& systemProject, ProjectToolHost& host);

  std::u16string defPath;
  std::vector<std::u16string> projectPaths;
  // Opens protected projects; never stored.
  std::u16string password;
};
