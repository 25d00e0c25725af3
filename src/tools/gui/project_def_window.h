// The windows of the project tools: the new-project, update-project and
// merge-project dialogs over Qt Widgets. Each edits its tool's settings and
// runs the tool's command with the application's host.
#pragma once
#include <string>

class OrvMgr;
class ProjectToolHost;
class QWidget;

// Each runs its dialog modally; the dialog's result (1 after a run that
// closed it, else 0).
int RunNewProjectWindow(OrvMgr& systemProject, const std::u16string& systemProjectPath, ProjectToolHost& host,
                        QWidget* parent = nullptr);
int RunUpdateProjectWindow(OrvMgr& systemProject, ProjectToolHost& host, QWidget* parent = nullptr);
int RunMergeProjectWindow(ProjectToolHost& host, QWidget* parent = nullptr);
