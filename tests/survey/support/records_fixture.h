// A small survey project made in the test: a project (with a file path when
// given) holding a point layer marked as the survey layer, whose point table
// has the fields No (64-bit number, field 0), UID (text) and EndFlg
// (integer); and the record pane bound to it over the pane's fakes.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "pane_fixture.h"
#include "project/orv_mgr.h"

namespace records_fixture {

constexpr int kIdYes = 6, kIdNo = 7;

struct SurveyProject {
  std::unique_ptr<OrvMgr> owned;
  OrvMgr* project = nullptr;
  OrvLayer* layer = nullptr;
  OrvDb* table = nullptr;
  int numberField = -1;
  int uidField = -1;
  int endFlgField = -1;

  // projectPath: the project file's path ("" for a project without file);
  // into: a project to add the layer to (else the fixture owns one).
  explicit SurveyProject(const std::u16string& projectPath = u"", const char16_t* projectTitle = u"field",
                         const char16_t* layerTitle = u"pts", OrvMgr* into = nullptr) {
    OrvInstallProjectFinder();
    if (!into) owned = std::make_unique<OrvMgr>();
    project = into ? into : owned.get();
    project->SetTitle(projectTitle);
    if (!projectPath.empty()) project->SetPathName(projectPath.c_str());
    layer = AddPointLayer(layerTitle);
    layer->SetParamInt(u"@SurveyLayer", 1);
    table = layer->GetKindDb(kOrvKindPoint);
    numberField = 0;
    uidField = 1;
    endFlgField = 2;
  }

  // A point layer with the fields No, UID and EndFlg, added to the project.
  OrvLayer* AddPointLayer(const char16_t* title) {
    auto* added = new OrvLayer;
    added->SetTitle(title);
    auto* points = new OrvDb;
    added->SetKindDb(kOrvKindPoint, points, 1);
    points->AddFieldNamed(kOrvFieldInteger64, u"No", 0, 0);
    points->AddFieldNamed(kOrvFieldString, u"UID", 0, 32);
    points->AddFieldNamed(kOrvFieldInteger, u"EndFlg", 0, 0);
    project->AddLayer(added);
    project->RebuildLayerList();
    return added;
  }

  // Adds a live point at (x, y) with the UID, status and number; its record.
  int AddRecord(const std::u16string& uid, int status = 0, double x = 0, double y = 0, int64_t number = 0,
                OrvLayer* into = nullptr) {
    OrvLayer* target = into ? into : layer;
    OrvDb* points = target->GetKindDb(kOrvKindPoint);
    const _FPOINT at(x, y);
    const int n = target->AddPoint(1, &at, 0);
    if (points->GetCount(0) < n) points->SetRecordCount(n);
    points->SetCellInt64(0, n, number);
    points->SetCellParsed(1, n, uid.c_str(), 0);
    points->SetCellInt(2, n, status);
    return n;
  }

  // Appends a field; its index.
  int AddField(int type, const char16_t* name) {
    table->AddFieldNamed(type, name, 0, 32);
    return table->GetFieldCount() - 1;
  }
};

// The record pane over the pane's fakes, bound to a survey project.
struct RecordsRig {
  pane_fixture::PaneRig rig;
  SurveyProject survey;

  explicit RecordsRig(const std::u16string& projectPath = u"", OrvMgr* into = nullptr)
      : survey(projectPath, u"field", u"pts", into) {}

  pane_fixture::TestPane& Bind() {
    rig.shell.surveyProject = survey.project;
    rig.shell.surveyLayer = survey.layer;
    if (!rig.pane) rig.Make();
    rig.pane->SetProject(survey.project);
    return *rig.pane;
  }
  pane_fixture::TestPane& Pane() { return *rig.pane; }
  std::u16string EditRowUid() const { return survey.table->CellText(survey.uidField, -3); }
  uint32_t PointFlags(int record) const { return survey.layer->GetPoint(record, 1)->Flag; }
};

}  // namespace records_fixture
