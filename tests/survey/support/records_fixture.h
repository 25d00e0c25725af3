// A small survey project made in the test: a project saved (by path only) in
// a folder, a point layer "pts" marked as the survey layer, its point table
// with the fields UID (text) and EndFlg (integer) and the records' points.
#pragma once
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "project/orv_mgr.h"

namespace records_fixture {

struct SurveyProject {
  OrvMgr project;
  OrvLayer* layer = nullptr;
  OrvDb* table = nullptr;
  int uidField = -1;
  int endFlgField = -1;

  // projectPath: the project file's path ("" for a project without file).
  explicit SurveyProject(const std::u16string& projectPath = u"", const char16_t* projectTitle = u"field",
                         const char16_t* layerTitle = u"pts") {
    OrvInstallProjectFinder();
    project.SetTitle(projectTitle);
    if (!projectPath.empty()) project.SetPathName(projectPath.c_str());
    layer = new OrvLayer;
    layer->SetTitle(layerTitle);
    layer->SetParamInt(u"@SurveyLayer", 1);
    table = new OrvDb;
    layer->SetKindDb(kOrvKindPoint, table, 1);
    uidField = AddField(kOrvFieldString, u"UID");
    endFlgField = AddField(kOrvFieldInteger, u"EndFlg");
    project.AddLayer(layer);
    project.RebuildLayerList();
  }

  // Adds a live point at (x, y) with the UID and status; its record number.
  int AddRecord(const std::u16string& uid, int status = 0, double x = 0, double y = 0) {
    const _FPOINT at(x, y);
    const int n = layer->AddPoint(1, &at, 0);
    if (table->GetCount(0) < n) table->SetRecordCount(n);
    table->SetCellParsed(uidField, n, uid.c_str(), 0);
    table->SetCellInt(endFlgField, n, status);
    return n;
  }

  // Appends a field; its index.
  int AddField(int type, const char16_t* name) {
    table->AddFieldNamed(type, name, 0, 32);
    return table->GetFieldCount() - 1;
  }
};

}  // namespace records_fixture
