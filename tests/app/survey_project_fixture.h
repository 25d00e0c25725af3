// A small usable survey project: the renderer's road project (three arcs in
// their class colours red, blue and green, and a hidden layer) with a
// "Survey" point layer whose point table has fields for the record pane and
// the "Survey" rendering parameters, all in plane zone IX near Tokyo Station. Saved to a file it is the start
// project of the main dialog's tests and of the program under Xvfb.
#pragma once
#include <string>
#include <vector>

#include "../mapview/road_project_fixture.h"
#include "../render/paint/paint_fixture.h"
#include "../render/paint/paint_scene_layers.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "attrdb/orv_field_types.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"

namespace survey_fixture {

constexpr double kCx = kRoadCx, kCy = kRoadCy;

// Survey layer with point fields (fieldCount 0: a table without fields).
inline OrvLayer* AddSurveyLayer(OrvMgr& project, const char16_t* title = u"Survey", int fieldCount = 2) {
  OrvLayer* survey = new OrvLayer;
  survey->SetTitle(title);
  paint_scene::SetZoneIX(*survey);
  // The layer's extent: the roads' box.
  const _FPOINT extent[4] = {P(kCx - 1000, kCy - 200), P(kCx - 1000, kCy + 200), P(kCx + 1000, kCy + 200),
                             P(kCx + 1000, kCy - 200)};
  for (int i = 0; i < 4; ++i) survey->Block().RectQP[i] = extent[i];
  OrvDb* table = new OrvDb;
  if (fieldCount > 0) table->AddFieldNamed(kOrvFieldInteger, u"code", 0, 0);
  if (fieldCount > 1) table->AddFieldNamed(kOrvFieldInteger, u"UID", 0, 0);
  survey->SetKindDb(kOrvKindPoint, table, 1);
  for (int i = 0; i < 3; ++i) {
    const _FPOINT at(kCx - 150 + 150 * i, kCy + 120);
    const int n = survey->AddPoint(1, &at, 0);
    table->SetRecordCount(n + 1);
    if (fieldCount > 0) table->SetCellInt(0, n, i);
  }
  project.AddLayer(survey);
  return survey;
}

inline void AddSurveyParams(OrvMgr& project) {
  RenderParams* params = new RenderParams;
  params->SetTitle(u"Survey");
  project.AddRenderParams(params);
}

// The whole project, survey layer current.
inline void BuildSurveyProject(OrvMgr& project, const char16_t* title = u"Field 7", bool withRoads = true) {
  project.SetTitle(title);
  if (withRoads) BuildRoadProject(project);
  OrvLayer* survey = AddSurveyLayer(project);
  AddSurveyParams(project);
  project.RebuildLayerList();
  project.SetCurrentLayer(static_cast<uint32_t>(survey->GetObjectId()), 0);
}

// Saves the project to the path; the save's result.
inline int SaveSurveyProject(const std::u16string& path, const char16_t* title = u"Field 7") {
  OrvMgr project;
  BuildSurveyProject(project, title);
  int code = 0;
  return project.SaveFile(path, &code, nullptr);
}

}  // namespace survey_fixture
