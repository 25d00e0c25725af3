// Opening and saving the main dialog's project: the start project, opening
// again on request, the checks that make a project a usable survey project,
// the files beside the project file (road network, slave project, survey
// layers saved apart) and the save at exit or before a restart. The windows
// that show the project are reached through a small host interface, so that
// the rules run without them.
#pragma once
#include <memory>
#include <string>
#include <vector>

class OrvLayer;
class OrvMgr;

// What opening and saving ask of the main dialog and its panes.
class ProjectSessionHost {
 public:
  virtual ~ProjectSessionHost() = default;
  // The password dialog for the project file: true with the password after
  // OK, false when the user cancels.
  virtual bool AskPassword(const std::u16string& path, std::u16string& password) = 0;
  virtual void EndSplash() {}
  // The number of fields the record pane shows for a survey layer; 0 means
  // the layer cannot serve as a survey layer.
  virtual int CountRecordFields(OrvLayer* layer);
  // Switches the map window's redrawing off before the panes take the new
  // project.
  virtual void BeginAttach() {}
  // The panes let go of the projects they show; they are deleted next.
  virtual void DetachProjects() {}
  // The panes take the project (and the slave project, or null); redrawing
  // is switched on and the map window repainted.
  virtual void AttachProject(OrvMgr* /*project*/, OrvMgr* /*slave*/) {}
  // The record pane stores its field-group states before a save.
  virtual void StoreGroupStates() {}
  // The window title's project part.
  virtual void SetProjectTitle(const std::u16string& /*title*/) {}
};

class ProjectSession {
 public:
  // Save flags.
  static constexpr int kSkipSketches = 1;
  static constexpr int kSkipSurveyLayers = 2;
  static constexpr int kSkipProjectFile = 4;
  // Reopen types.
  static constexpr int kReopenSaveAll = 0;
  static constexpr int kReopenSaveSurveyLayers = 1;
  static constexpr int kReopenNoSave = 2;

  static constexpr char16_t kNetworkTitle[] = u"@ネットワーク";

  explicit ProjectSession(ProjectSessionHost& host);
  ~ProjectSession();
  ProjectSession(const ProjectSession&) = delete;
  ProjectSession& operator=(const ProjectSession&) = delete;

  // 1 when the project is open; else 0 with the error text (empty: the user
  // gave up at the password). A project that fails is deleted; the project
  // open before stays.
  int OpenProject(const std::u16string& path, std::u16string& error);
  // Saves as the type says, unlocks the file and opens it again. When the
  // save fails the user is told and may keep the project open unsaved (0).
  int ReopenProject(int type);
  // 1 when a slave project beside the project file was opened.
  int OpenSlaveProject(const std::u16string& projectPath);
  // 1 when every part written was written; 0 without a project. Without a
  // path the project's own is used.
  int SaveProject(const std::u16string* path, int force, int flags);

  OrvMgr* GetProject() const { return project_.get(); }
  OrvMgr* GetSlaveProject() const { return slave_.get(); }
  bool IsProjectModified() const;
  // IsProjectModified for what the project file holds itself (a survey
  // layer kept in its own file answers for that file).
  bool IsProjectModifiedApartFromLayerFiles() const;
  void SetProjectModified(bool modified) { modified_ = modified; }
  // The session's own mark, set by changes that mark no object.
  bool HasOwnModifiedMark() const { return modified_; }
  // The file and code of the last part that could not be written.
  const std::u16string& LastSaveError() const { return saveError_; }
  // Deletes both projects (their table folders marked first).
  void CloseProjects();

  // The warning for a project opened without some of its members (the paths
  // tried); empty when none is missing. `brokenLinkMode` above 0 keeps them
  // as read-only placeholders, else they are left out of the project.
  static std::u16string UnloadedMembersWarning(const std::vector<std::u16string>& paths, int brokenLinkMode);
  // The notice of the members an older project's file holds that could not
  // be read (OrvMgr::GetDamagedMembers); empty when there are none.
  static std::u16string DamagedMembersWarning(const std::vector<std::u16string>& members);

  // The side files of a project file.
  static std::u16string SlaveProjectPath(const std::u16string& projectPath);
  static std::u16string RoadNetworkPath(const std::u16string& projectPath);
  static std::u16string SeparateLayerPath(const std::u16string& projectPath, const std::u16string& layerTitle);

 private:
  // Opens a project file under a progress, answering the password
  // questions; null with the error text on failure.
  std::unique_ptr<OrvMgr> OpenProjectFile(const std::u16string& path, std::u16string& error);
  // Steps that make the opened project usable; the error text on failure.
  bool CheckSurveyLayers(OrvMgr* project, const std::u16string& path, std::u16string& error);
  void LoadRoadNetwork(OrvMgr* project, const std::u16string& path);
  bool PrepareSurveyParams(OrvMgr* project, const std::u16string& path, std::u16string& error);
  void SaveSurveyLayersApart(const std::u16string& target, bool hasPassword);

  ProjectSessionHost& host_;
  std::unique_ptr<OrvMgr> project_;
  std::unique_ptr<OrvMgr> slave_;
  bool modified_ = false;
  std::u16string saveError_;
};
