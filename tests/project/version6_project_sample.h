// The sample version-6 project of the project tests: an inline layer and a
// version-5 layer file by path, a table, a display mode, the background
// file list and symbology of the 600 layout, written by the layout writer.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../layers/legacy_layer_writer.h"
#include "../render/symbology/older_symbology_writer.h"
#include "../support/test_scratch.h"
#include "attrdb/orv_db.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_disp_mode.h"
#include "version6_project_writer.h"

namespace project_version6_test {

// A layer of one arc between two nodes and a point, in view units of a
// plain (zero) coordinate block.
inline legacy_layer::Layer SmallLayer(const std::u16string& title) {
  legacy_layer::Layer l;
  l.title = title;
  l.nodes.resize(3);
  l.nodes[1] = {1, 0, 1, {0, 0, 0}, {1}};
  l.nodes[2] = {1, 0, 1, {100, 50, 0}, {-1}};
  l.arcs.resize(2);
  l.arcs[1].n1 = 1, l.arcs[1].n2 = 2;
  l.arcs[1].vertices = {{0, 0, 0}, {50, 10, 0}, {100, 50, 0}};
  l.points.resize(2);
  l.points[1] = {1, 0, 1, {30, 40, 0}};
  return l;
}

inline std::vector<uint8_t> Saved(OrvBase& object) {
  QyMemFile memory;
  int code = 0;
  EXPECT_EQ(object.SaveBinary(&memory, &code, nullptr), 1);
  std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetLength()));
  memory.SeekToBegin();
  memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

inline v6_project::Project SampleProject() {
  v6_project::Project p;
  p.title = u"旧い計画";
  p.serial = 4711;
  p.memo = u"版6のメモ";
  p.currentLayer = 1;
  v6_project::Item inlineLayer;
  inlineLayer.inlineBytes = legacy_layer::WriteV6(SmallLayer(u"埋め込み"));
  inlineLayer.status = 1;
  p.layers.push_back(inlineLayer);
  v6_project::Item byPath;
  byPath.path = u"road.orl";
  byPath.status = 3;
  p.layers.push_back(byPath);
  OrvDb table;
  table.SetTitle(u"旧表");
  v6_project::Item inlineTable;
  inlineTable.inlineBytes = Saved(table);
  p.tables.push_back(inlineTable);
  OrvDispMode mode;
  mode.SetTitle(u"表示1");
  p.dispModes.push_back(Saved(mode));
  p.pathPairs = {u"C:\\old\\bk.tif", u"bk.tif"};
  // Its symbology in the first block layout.
  p.renderParams.push_back(older_symbology::Layout600(
      {older_symbology::Pen600(u"Road", 1, older_symbology::VSymbol600({{1, 2}}, u"sym"))},
      {older_symbology::Brush600(u"Marsh", {})}));
  return p;
}

// The sample project and the version-5 layer file its second layer names.
inline std::u16string WriteSample(TestScratch& scratch, const v6_project::Project& p) {
  const std::vector<uint8_t> layer = legacy_layer::WriteV5(SmallLayer(u"道路"));
  TestScratch::WriteBytes(scratch.Path("road.orl"), layer);
  TestScratch::WriteBytes(scratch.Path("old.orv"), v6_project::Write(p));
  return scratch.Wide("old.orv");
}

}  // namespace project_version6_test
