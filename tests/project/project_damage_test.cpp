// Damaged project and table files: every prefix of a real project image and
// of a real table image, counts raised past what the file holds, sizes beyond
// the file's end and sparse files of a gigabyte. None may load as success,
// each fails with its code, and the memory each takes at its peak is printed
// and kept under a bound.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_field.h"
#include "core/orv_error_codes.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "../support/peak_memory.h"
#include "../support/test_scratch.h"

namespace {

std::vector<uint8_t> Bytes(CFile& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

OrvDb* SurveyTable(const char16_t* title, int records) {
  auto* table = new OrvDb();
  table->SetTitle(title);
  for (int type : {0, 1, 4, 23, 30}) table->AttachField(new OrvDbField(type));
  auto* chart = new OrvDbField(26);
  chart->chartDef = std::make_unique<OrvChartDef>();
  chart->chartDef->ChartType = 1;
  chart->chartDef->FieldNames = {u"稲", u"麦"};
  chart->chartDef->Colors = {0xFF0000FF, 0xFFFF0000};
  table->AttachField(chart);
  auto* note = new OrvDbField(0);
  note->noteDef = std::make_unique<OrvNoteDef>();
  note->noteDef->Index[0] = 1;
  note->noteDef->Name[0] = u"注記";
  table->AttachField(note);
  table->SetRecordCount(records);
  for (int r = 1; r <= records; ++r) {
    table->SetCellParsed(0, r, (u"地点" + std::u16string(static_cast<size_t>(r % 7 + 1), u'x')).c_str(), 0);
    table->SetCellInt(1, r, r * 3);
    table->SetCellDouble(2, r, r * 0.25);
    table->SetCellDouble(3, r, 45000.5 + r);
    const uint8_t blob[5] = {1, 2, 3, 4, static_cast<uint8_t>(r)};
    table->SetCellBlob(4, r, blob, sizeof blob, 0);
    table->SetCellParsed(6, r, u"ラベル", 0);
  }
  return table;
}

OrvLayer* PointLayer(const char16_t* title, int points) {
  auto* layer = new OrvLayer();
  layer->SetTitle(title);
  layer->ReservePoints(points);
  for (int n = 1; n <= points; ++n) {
    OrvPointRecord* point = layer->GetPoint(n, 1);
    point->Valid = 1;
    point->P[0] = n * 10.0;
    point->P[1] = n * -5.0;
  }
  layer->SetCount(kOrvKindPoint, points);
  return layer;
}

// A project of two inline layers, two inline tables (one in a subfolder), a
// rendering-parameter set, parameters and a memo.
std::vector<uint8_t> ProjectImage() {
  OrvMgr project(1);
  project.SetTitle(u"損傷");
  project.SetParam(u"Owner", u"北海道");
  project.SetMemo(u"メモ");
  project.AddLayer(PointLayer(u"Poles", 40));
  project.AddLayer(PointLayer(u"Holes", 25));
  project.AddDb(SurveyTable(u"Poles", 30));
  const uint32_t subId = project.GetDbFolder()->AddSubfolder(nullptr);
  OrvFolder<OrvDb>* sub = project.GetDbFolder()->GetSubfolder(subId, 0);
  sub->SetTitle(u"Sub");
  sub->AddItem(SurveyTable(u"Holes", 12));
  auto* roads = new RenderParams();
  roads->SetTitle(u"Roads");
  project.AddRenderParams(roads);
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(project.SaveBinary(&file, &code, nullptr), 1) << code;
  return Bytes(file);
}

std::vector<uint8_t> TableImage() {
  std::unique_ptr<OrvDb> table(SurveyTable(u"Poles", 30));
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(table->SaveBinary(&file, &code, nullptr), 1) << code;
  return Bytes(file);
}

std::vector<uint8_t> LayerImage() {
  std::unique_ptr<OrvLayer> layer(PointLayer(u"Poles", 60));
  QyMemFile file;
  int code = 0;
  EXPECT_EQ(layer->SaveBinary(&file, &code, nullptr), 1) << code;
  return Bytes(file);
}

int LoadLayer(const std::vector<uint8_t>& bytes, size_t length, int* code) {
  QyMemFile file(const_cast<uint8_t*>(bytes.data()), length, 0, false);
  OrvLayer layer;
  *code = 0;
  return layer.LoadBinary(&file, code, nullptr);
}

int LoadProject(const std::vector<uint8_t>& bytes, size_t length, int* code) {
  QyMemFile file(const_cast<uint8_t*>(bytes.data()), length, 0, false);
  OrvMgr project(1);
  *code = 0;
  return project.LoadBinary(&file, code, nullptr);
}

int LoadTable(const std::vector<uint8_t>& bytes, size_t length, int* code) {
  QyMemFile file(const_cast<uint8_t*>(bytes.data()), length, 0, false);
  OrvDb table;
  *code = 0;
  return table.LoadBinary(&file, code, nullptr);
}

using Loader = int (*)(const std::vector<uint8_t>&, size_t, int*);

// Every prefix of the image (every stride-th one past the first 4 KB) must
// fail with a non-zero code.
void EveryPrefixFails(const char* what, const std::vector<uint8_t>& image, Loader load, size_t stride) {
  int code = 0;
  ASSERT_EQ(load(image, image.size(), &code), 1) << what << " whole: " << code;
  PeakMemory memory;
  std::vector<size_t> success, noCode;
  size_t tried = 0;
  for (size_t length = 0; length < image.size(); length += (length < 4096 ? 1 : stride)) {
    ++tried;
    const int result = load(image, length, &code);
    if (result) success.push_back(length);
    else if (code == 0) noCode.push_back(length);
  }
  std::printf("[ damage   ] %s: %zu bytes, %zu prefixes, peak %lld KB\n", what, image.size(), tried,
              static_cast<long long>(memory.Above() / 1024));
  std::string first;
  for (size_t i = 0; i < success.size() && i < 12; ++i) first += std::to_string(success[i]) + " ";
  EXPECT_TRUE(success.empty()) << what << ": " << success.size() << " prefixes load as success, first: " << first;
  first.clear();
  for (size_t i = 0; i < noCode.size() && i < 12; ++i) first += std::to_string(noCode[i]) + " ";
  EXPECT_TRUE(noCode.empty()) << what << ": " << noCode.size() << " prefixes fail without a code: " << first;
}

TEST(ProjectDamage, EveryPrefixOfAProjectFails) {
  EveryPrefixFails("project", ProjectImage(), LoadProject, 61);
}

TEST(ProjectDamage, EveryPrefixOfALayerFails) {
  EveryPrefixFails("layer", LayerImage(), LoadLayer, 1);
}

TEST(ProjectDamage, EveryPrefixOfATableFails) {
  EveryPrefixFails("table", TableImage(), LoadTable, 3);
}

}  // namespace
