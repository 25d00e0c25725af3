// A survey project on disk for the record editing commands: a project file
// path in a scratch folder, a survey layer "pts" whose point table has the
// fields No (64-bit UID number, field 0), Seq (duplicate number, field 1),
// UID (text), EndFlg, FriendlyName, @Memo and Note, an arc table with the
// direction arcs' fields (UID text, photo path), and the record pane bound
// to it over the pane's fakes.
#pragma once
#include <memory>
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "pane_fixture.h"
#include "project/orv_mgr.h"

namespace record_edit_fixture {

constexpr int kIdYes = 6, kIdNo = 7;
constexpr int kNo = 0, kSeq = 1, kUid = 2, kEndFlg = 3, kFriendlyName = 4, kMemo = 5, kNote = 6;

struct EditRig {
  pane_fixture::PaneRig rig;
  std::unique_ptr<OrvMgr> project;
  OrvLayer* layer = nullptr;
  OrvDb* table = nullptr;
  OrvDb* arcs = nullptr;

  EditRig() {
    OrvSetProjectFinder(&OrvFindRegisteredProject);
    project = std::make_unique<OrvMgr>();
    project->SetTitle(u"field");
    project->SetPathName(rig.scratch.Wide("field.orv").c_str());
    layer = new OrvLayer;
    layer->SetTitle(u"pts");
    table = new OrvDb;
    layer->SetKindDb(kOrvKindPoint, table, 1);
    table->AddFieldNamed(kOrvFieldInteger64, u"No", 0, 0);
    table->AddFieldNamed(kOrvFieldInteger, u"Seq", 0, 0);
    table->AddFieldNamed(kOrvFieldString, u"UID", 0, 32);
    table->AddFieldNamed(kOrvFieldInteger, u"EndFlg", 0, 0);
    table->AddFieldNamed(kOrvFieldString, u"FriendlyName", 0, 32);
    table->AddFieldNamed(kOrvFieldString, u"@Memo", 0, 32);
    table->AddFieldNamed(kOrvFieldString, u"Note", 0, 32);
    arcs = new OrvDb;
    layer->SetKindDb(kOrvKindArc, arcs, 1);
    arcs->AddFieldNamed(kOrvFieldString, u"UID", 0, 32);
    arcs->AddFieldNamed(kOrvFieldString, u"Photo", 0, 256);
    layer->SetParamInt(u"@SurveyLayer", 1);
    project->AddLayer(layer);
    project->RebuildLayerList();
    rig.shell.surveyProject = project.get();
    rig.shell.surveyLayer = layer;
    rig.shell.messageAnswer = kIdYes;
  }

  // A live point with the UID number (its text in "UID") and duplicate
  // number; its record.
  int AddPoint(int64_t uid, int seq = 0, double x = 0, double y = 0, const char16_t* name = u"") {
    const _FPOINT at(x, y);
    const int n = layer->AddPoint(1, &at, 0);
    table->SetCellInt64(kNo, n, uid);
    table->SetCellInt(kSeq, n, seq);
    table->SetCellParsed(kUid, n, plat::FromUtf8(std::to_string(uid)).c_str(), 0);
    table->SetCellParsed(kFriendlyName, n, name, 0);
    return n;
  }

  // A direction arc of the UID from (x, y) one unit east.
  int AddArc(const std::u16string& uid, double x, double y) {
    const _FPOINT ends[2] = {_FPOINT(x, y), _FPOINT(x + 1, y)};
    const int arc = layer->AddArc(ends, 2, 0, 0);
    arcs->SetCellParsed(0, arc, uid.c_str(), 0);
    arcs->SetCellParsed(1, arc, (uid + u".jpg").c_str(), 0);
    return arc;
  }

  pane_fixture::TestPane& Bind() {
    if (!rig.pane) rig.Make();
    rig.pane->SetProject(project.get());
    return *rig.pane;
  }
  pane_fixture::TestPane& Pane() { return *rig.pane; }
  bool Live(int n) const {
    const OrvPointRecord* point = layer->GetPoint(n, 1);
    return point && point->Valid == 1;
  }
};

}  // namespace record_edit_fixture
