// A small survey project made in the test: a project (with a file path when
// given) holding a point layer marked as the survey layer, whose point table
// has the fields No (64-bit number, field 0), UID (text) and EndFlg
// (integer); and the record pane bound to it over the pane's fakes.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "pane_fixture.h"
#include "platform/plat_gdi.h"
#include "survey/db_list_box.h"
#include "project/orv_mgr.h"
#include "survey/field_groups.h"

namespace records_fixture {

constexpr int kIdYes = 6, kIdNo = 7;

struct SurveyProject {
  std::unique_ptr<OrvMgr> owned;
  OrvMgr& project;
  OrvLayer* layer = nullptr;
  OrvDb* table = nullptr;
  int numberField = -1;
  int uidField = -1;
  int endFlgField = -1;

  // projectPath: the project file's path ("" for a project without file);
  // into: a project to add the layer to (else the fixture owns one).
  explicit SurveyProject(const std::u16string& projectPath = u"", const char16_t* projectTitle = u"field",
                         const char16_t* layerTitle = u"pts", OrvMgr* into = nullptr)
      : owned(into ? nullptr : NewProject()), project(into ? *into : *owned) {
    OrvSetProjectFinder(&OrvFindRegisteredProject);
    project.SetTitle(projectTitle);
    if (!projectPath.empty()) project.SetPathName(projectPath.c_str());
    layer = AddPointLayer(layerTitle);
    layer->SetParamInt(u"@SurveyLayer", 1);
    table = layer->GetKindDb(kOrvKindPoint);
    numberField = 0;
    uidField = 1;
    endFlgField = 2;
  }

  // Owning the tables handed to it, as a project the program opens does.
  static std::unique_ptr<OrvMgr> NewProject() {
    OrvSetProjectFinder(&OrvFindRegisteredProject);
    return std::make_unique<OrvMgr>(1);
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
    project.AddLayer(added);
    project.RebuildLayerList();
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
    rig.shell.surveyProject = &survey.project;
    rig.shell.surveyLayer = survey.layer;
    if (!rig.pane) rig.Make();
    rig.pane->SetProject(&survey.project);
    return *rig.pane;
  }
  pane_fixture::TestPane& Pane() { return *rig.pane; }
  std::u16string EditRowUid() const { return survey.table->CellText(survey.uidField, -3); }
  uint32_t PointFlags(int record) const { return survey.layer->GetPoint(record, 1)->Flag; }
};

// A survey table with groups: 0 "@@@Kind" (required, collapsible) with the
// members "@road" (boolean, companion "*road" above it) and "@count"
// (integer); 1 "#Note" (input); 2 "@@Tags" with the one member "@colour"
// (colour); 3 "$Ref" with the member "$seen" (text).
struct FieldsRig : RecordsRig {
  int kind, road, roadCompanion, count, note, tags, colour, ref, seen;
  FieldsRig() {
    kind = survey.AddField(kOrvFieldString, u"@@@Kind");
    road = survey.AddField(kOrvFieldBool, u"@road");
    roadCompanion = survey.AddField(kOrvFieldString, u"*road");
    count = survey.AddField(kOrvFieldInteger, u"@count");
    note = survey.AddField(kOrvFieldString, u"#Note");
    tags = survey.AddField(kOrvFieldString, u"@@Tags");
    colour = survey.AddField(kOrvFieldColor, u"@colour");
    ref = survey.AddField(kOrvFieldString, u"$Ref");
    seen = survey.AddField(kOrvFieldString, u"$seen");
    survey.table->GetField(kind)->MarkWhite = 1;
    survey.table->GetField(count)->MarkWhite = 1;
    survey.table->GetField(roadCompanion)->Options = u"@VDiv";
    survey.table->SetParamInt(u"@@@Kind", 1);
    const int record = survey.AddRecord(u"r1");
    OrvDb& t = *survey.table;
    t.SetCellInt(road, record, 1);
    t.SetCellParsed(roadCompanion, record, u"paved", 0);
    t.SetCellInt(count, record, 12);
    t.SetCellParsed(note, record, u"two\r\nlines", 0);
    t.SetCellInt(colour, record, static_cast<int32_t>(RGB(1, 2, 3)));
    t.SetCellParsed(seen, record, u"yes", 0);
    Bind();
  }
  DBListBox& List() { return *Pane().GetFieldList(); }
  // The row showing the code.
  int RowOf(int code) {
    for (int row = 0; row < List().GetCount(); ++row)
      if (List().GetRowCode(row) == code) return row;
    return -1;
  }
  DBListBox::RowLook Look(int code, bool asHeader = false) {
    DBListBox::RowLook look;
    EXPECT_TRUE(List().DescribeRow(RowOf(code), asHeader, &look)) << code;
    return look;
  }
};

}  // namespace records_fixture
