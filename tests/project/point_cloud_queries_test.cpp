// OrvWClp::Point-cloud insertion and queries: a million random coloured points
// against numpy's filter and numpy's view transform, and the edge cases of
// insertion, splitting, roots, strides and culling as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "point_cloud_index_writer.h"
#include "project/orv_wclp.h"

namespace {

OrvWClp::Point CloudAt(double x, double y, double z = 0) {
  OrvWClp::Point p;
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

// An empty layer with a main root over the box, ready for insertion.
void MakeCloudLayer(OrvWClp& layer, double x0, double y0, double x1, double y1) {
  layer.MakeEmptyPointStore();
  const double bounds[6] = {x0, y0, x1, y1, 0, 0};
  layer.MakeMainRoot(bounds);
}

// A view that carries the box (x0..x1, y0..y1, z0..z1) onto the clip box's
// x and y range and z onto 0.5 .. 5.5.
QyTransform3D::Matrix4 CloudFraming(double x0, double y0, double x1, double y1, double z0, double z1) {
  QyTransform3D::Matrix4 m;
  m.m[0][0] = 2.2 / (x1 - x0);
  m.m[0][3] = -1.1 - x0 * m.m[0][0];
  m.m[1][1] = 2.2 / (y1 - y0);
  m.m[1][3] = -1.1 - y0 * m.m[1][1];
  m.m[2][2] = 5.0 / (z1 - z0);
  m.m[2][3] = 0.5 - z0 * m.m[2][2];
  return m;
}

void WriteCloudDelivered(const std::string& path, const std::vector<OrvWClp::Vertex>& vertices,
                    const std::vector<OrvWClp::Colour>& colours) {
  std::ofstream out(path, std::ios::binary);
  for (size_t i = 0; i < vertices.size(); ++i) {
    out.write(reinterpret_cast<const char*>(&vertices[i]), sizeof(OrvWClp::Vertex));
    out.write(reinterpret_cast<const char*>(&colours[i]), sizeof(OrvWClp::Colour));
  }
}

}  // namespace

// A million random coloured points inserted into a layer: the rectangle
// query gives exactly numpy's filter of the same rectangle, and the view
// query every point numpy's transform puts in the clip box, for a plain
// view, a rotated and tilted one and one partly behind the near limit.
TEST(PointCloudQueries, AMillionPointsAgainstNumpy) {
  if (std::system("/usr/bin/python3 -c 'import numpy' 2>/dev/null") != 0) GTEST_SKIP() << "numpy missing";
  TestScratch scratch;
  constexpr int kCount = 1000000;
  std::mt19937_64 random(97);
  std::uniform_real_distribution<double> across(0, 1000), up(0, 100);
  std::vector<OrvWClp::Point> points(kCount);
  for (int i = 0; i < kCount; ++i) {
    OrvWClp::Point& p = points[static_cast<size_t>(i)];
    p.x = across(random);
    p.y = across(random);
    p.z = up(random);
    const uint64_t c = random();
    p.red = static_cast<uint8_t>(c);
    p.green = static_cast<uint8_t>(c >> 8);
    p.blue = static_cast<uint8_t>(c >> 16);
  }
  {
    std::ofstream out(scratch.Path("points.bin"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(points.data()), static_cast<std::streamsize>(points.size() * sizeof(OrvWClp::Point)));
  }
  OrvWClp layer;
  MakeCloudLayer(layer, 0, 0, 1000, 1000);
  ASSERT_EQ(layer.AddPoints(points), 1);
  ASSERT_TRUE(points.empty());

  std::vector<OrvWClp::Vertex> vertices;
  std::vector<OrvWClp::Colour> colours;
  const OrvWClp::Rect rect{123.4, 456.7, 400.2, 812.9};
  const int64_t inRect = layer.QueryRect(layer.GetMainRoot(), rect, &vertices, &colours, 1);
  EXPECT_EQ(static_cast<size_t>(inRect), vertices.size());
  EXPECT_GE(layer.QueryRect(layer.GetMainRoot(), rect, nullptr, nullptr, 1), inRect);
  WriteCloudDelivered(scratch.Path("rect.bin"), vertices, colours);
  {
    std::ofstream out(scratch.Path("rect.txt"));
    out.precision(17);
    out << rect.minX << ' ' << rect.minY << ' ' << rect.maxX << ' ' << rect.maxY << '\n';
  }

  QyTransform3D::Matrix4 plain = CloudFraming(300, 200, 520, 480, 0, 100);
  // Turned 30 degrees about z and tilted 20 degrees about x, framing a
  // part of the cloud.
  QyTransform3D::Matrix4 turned;
  const double a = M_PI / 6, t = M_PI / 9, s = 1.0 / 150;
  const double rows[3][3] = {{std::cos(a), -std::sin(a), 0},
                             {std::sin(a) * std::cos(t), std::cos(a) * std::cos(t), -std::sin(t)},
                             {std::sin(a) * std::sin(t), std::cos(a) * std::sin(t), std::cos(t)}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) turned.m[r][c] = rows[r][c] * (r < 2 ? s : 0.04);
  for (int r = 0; r < 3; ++r) {
    const double centre[3] = {500, 500, 50};
    double shift = 0;
    for (int c = 0; c < 3; ++c) shift += turned.m[r][c] * centre[c];
    turned.m[r][3] = (r < 2 ? 0.0 : 4.0) - shift;
  }
  // z' = z / 10 - 6: the lower 60 metres lie behind the near limit.
  QyTransform3D::Matrix4 behind = CloudFraming(100, 100, 900, 900, 0, 100);
  behind.m[2][2] = 0.1;
  behind.m[2][3] = -6;
  const QyTransform3D::Matrix4* views[] = {&plain, &turned, &behind};
  for (int k = 0; k < 3; ++k) {
    const int64_t n = layer.Query(*views[k], 0, &vertices, &colours, 1);
    ASSERT_EQ(static_cast<size_t>(n), vertices.size());
    ASSERT_EQ(colours.size(), vertices.size());
    EXPECT_EQ(layer.Query(*views[k], 0, nullptr, nullptr, 1), n);
    EXPECT_LT(n, kCount) << "the view culls part of the cloud";
    WriteCloudDelivered(scratch.Path("view-" + std::to_string(k) + ".bin"), vertices, colours);
    std::ofstream out(scratch.Path("view-" + std::to_string(k) + ".txt"));
    out.precision(17);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) out << views[k]->m[r][c] << (c == 3 ? '\n' : ' ');
  }
  const std::string script = std::string(VELUNOR_SOURCE_DIR) + "/tests/project/point_cloud_queries_numpy.py";
  const std::string out = RunCommand("/usr/bin/python3 '" + script + "' '" + scratch.Path() + "' 2>&1");
  EXPECT_NE(out.find("\nOK"), std::string::npos) << out;
  std::printf("%s", out.c_str());
}

// Insertion: the splitting rules and the x/y box.
TEST(PointCloudQueries, InsertionEdgeCases) {
  struct Case {
    const char* what;
    void (*run)();
  } cases[] = {
      {"a full leaf at level 7 takes the 1025th point by splitting",
       [] {
         OrvWClp layer;
         layer.MakeEmptyPointStore();
         OrvWClp::Node node(&layer, 7);
         const double bounds[6] = {0, 0, 8, 8, 0, 0};
         node.SetBounds(bounds);
         std::vector<OrvWClp::Point> list;
         for (int i = 0; i < 1024; ++i) list.push_back(CloudAt((i % 32) * 0.25, (i / 32) * 0.25, 1));
         ASSERT_EQ(node.StorePoints(list), 1);
         EXPECT_EQ(node.GetCount(), 1024);
         EXPECT_EQ(node.GetCapacity(), 1024) << "a first block is sized exactly";
         EXPECT_FALSE(node.HasChildren());
         ASSERT_EQ(node.InsertPoint(CloudAt(7.9, 7.9, 2)), 1);
         ASSERT_TRUE(node.HasChildren());
         EXPECT_EQ(node.GetCount(), 0);
         int64_t sum = 0;
         for (int i = 0; i < 4; ++i) {
           EXPECT_EQ(node.GetChild(i)->GetLevel(), 8);
           sum += node.GetChild(i)->GetCount();
         }
         EXPECT_EQ(sum, 1025);
       }},
      {"a leaf at level 8 never splits and grows to max(2 x count, 4096)",
       [] {
         OrvWClp layer;
         layer.MakeEmptyPointStore();
         OrvWClp::Node node(&layer, 8);
         const double bounds[6] = {0, 0, 8, 8, 0, 0};
         node.SetBounds(bounds);
         std::vector<OrvWClp::Point> list(1024, CloudAt(1, 1));
         node.StorePoints(list);
         ASSERT_EQ(node.InsertPoint(CloudAt(2, 2)), 1);
         EXPECT_FALSE(node.HasChildren());
         EXPECT_EQ(node.GetCount(), 1025);
         EXPECT_EQ(node.GetCapacity(), 4096);
         const int64_t offset = node.GetBlockOffset();
         ASSERT_EQ(node.InsertPoint(CloudAt(3, 3)), 1);
         EXPECT_EQ(node.GetBlockOffset(), offset) << "room in the block: written in place";
         std::vector<OrvWClp::Point> many(3000, CloudAt(4, 4));
         node.InsertPoints(many);
         EXPECT_EQ(node.GetCount(), 4026);
         EXPECT_EQ(node.GetCapacity(), 4096);
         std::vector<OrvWClp::Point> more(100, CloudAt(5, 5));
         node.InsertPoints(more);
         EXPECT_EQ(node.GetCount(), 4126);
         EXPECT_EQ(node.GetCapacity(), 2 * 4126);
         EXPECT_EQ(node.ReadPoints().size(), 4126u);
       }},
      {"a point on the split line goes to the first child tried that holds it",
       [] {
         OrvWClp layer;
         MakeCloudLayer(layer, 0, 0, 100, 100);
         std::vector<OrvWClp::Point> crowd;
         for (int i = 0; i < 1100; ++i) crowd.push_back(CloudAt(1 + (i % 40) * 2.4, 1 + (i / 40) * 3.5));
         layer.AddPoints(crowd);
         OrvWClp::Node* root = layer.GetMainRoot();
         ASSERT_TRUE(root->HasChildren());
         int64_t before[4];
         for (int i = 0; i < 4; ++i) before[i] = root->GetChild(i)->GetCount();
         // One at a time the children are tried from child 0.
         ASSERT_EQ(layer.AddPoint(CloudAt(50, 10)), 1);
         EXPECT_EQ(root->GetChild(0)->GetCount(), before[0] + 1);
         // In a list, from the child that took the previous point: the last
         // point (walked first) goes to child 2, the line point after it too.
         std::vector<OrvWClp::Point> list = {CloudAt(50, 20), CloudAt(75, 20)};
         ASSERT_EQ(layer.AddPoints(list), 1);
         EXPECT_EQ(root->GetChild(2)->GetCount(), before[2] + 2);
         EXPECT_EQ(root->GetChild(0)->GetCount(), before[0] + 1);
       }},
      {"a point outside the main root is refused whatever its z",
       [] {
         OrvWClp layer;
         EXPECT_EQ(layer.AddPoint(CloudAt(1, 1)), 0) << "no main root";
         MakeCloudLayer(layer, 0, 0, 10, 10);
         EXPECT_EQ(layer.AddPoint(CloudAt(10.5, 5, 0)), 0);
         EXPECT_EQ(layer.AddPoint(CloudAt(5, -0.1, 0)), 0);
         EXPECT_EQ(layer.AddPoint(CloudAt(10, 10, 1e9)), 1) << "borders are inside, z is not tested";
         EXPECT_EQ(layer.AddPoint(CloudAt(0, 0, -1e9)), 1);
       }},
      {"AddPoints leaves in the list the points no child takes",
       [] {
         OrvWClp layer;
         MakeCloudLayer(layer, 0, 0, 10, 10);
         std::vector<OrvWClp::Point> list = {CloudAt(1, 1), CloudAt(20, 1), CloudAt(2, 2), CloudAt(-3, 4), CloudAt(9, 9)};
         ASSERT_EQ(layer.AddPoints(list), 1);
         ASSERT_EQ(list.size(), 2u);
         EXPECT_EQ(list[0].x, 20);
         EXPECT_EQ(list[1].x, -3);
         std::vector<OrvWClp::Point> outside = {CloudAt(11, 1)};
         EXPECT_EQ(layer.AddPoints(outside), 0);
         std::vector<OrvWClp::Point> none;
         EXPECT_EQ(layer.AddPoints(none), 0);
       }},
      {"insertion widens the z range of the leaf and of every ancestor",
       [] {
         OrvWClp layer;
         MakeCloudLayer(layer, 0, 0, 100, 100);
         std::vector<OrvWClp::Point> crowd;
         for (int i = 0; i < 3000; ++i) crowd.push_back(CloudAt((i % 50) * 2.0 + 0.5, (i / 50) * 1.6 + 0.5, 10));
         layer.AddPoints(crowd);
         ASSERT_TRUE(layer.GetMainRoot()->HasChildren());
         ASSERT_EQ(layer.AddPoint(CloudAt(30, 30, 500)), 1);
         std::vector<OrvWClp::Point> low = {CloudAt(70, 70, -50)};
         ASSERT_EQ(layer.AddPoints(low), 1);
         for (const OrvWClp::Node* node = layer.GetMainRoot();; node = node->GetChild(0)) {
           EXPECT_GE(node->GetBounds()[5], 500) << node->GetLevel();
           if (!node->HasChildren()) break;
         }
         EXPECT_LE(layer.GetMainRoot()->GetBounds()[4], -50);
         // A view of the heights above 400 only finds the new point.
         QyTransform3D::Matrix4 high = CloudFraming(0, 0, 100, 100, 0, 100);
         high.m[2][2] = 0.05;
         high.m[2][3] = -20;
         std::vector<OrvWClp::Vertex> vertices;
         std::vector<OrvWClp::Colour> colours;
         layer.Query(high, 0, &vertices, &colours, 1);
         bool found = false;
         for (const auto& v : vertices) found = found || v.z == 500.0f;
         EXPECT_TRUE(found);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
  }
}

// Queries: which root, the stride, culling behind the near limit, the
// rectangle's skip rule.
TEST(PointCloudQueries, QueryEdgeCases) {
  TestScratch scratch;
  // A leaf of ten points, built by insertion.
  OrvWClp main;
  MakeCloudLayer(main, 0, 0, 10, 10);
  std::vector<OrvWClp::Point> ten;
  for (int i = 0; i < 10; ++i) {
    OrvWClp::Point p = CloudAt(i + 0.5, 9 - i, i);
    p.red = static_cast<uint8_t>(i * 20);
    ten.push_back(p);
  }
  main.AddPoints(ten);
  ASSERT_FALSE(main.GetMainRoot()->HasChildren());
  const QyTransform3D::Matrix4 all = CloudFraming(0, 0, 10, 10, 0, 10);
  std::vector<OrvWClp::Vertex> vertices;
  std::vector<OrvWClp::Colour> colours;
  struct Stride {
    int stride;
    std::vector<int> delivered;
  } strides[] = {{3, {0, 3, 6, 9}}, {1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                 {-2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {11, {0}}};
  // The list was walked from its last point: the leaf holds them in reverse.
  for (const Stride& s : strides) {
    SCOPED_TRACE(s.stride);
    ASSERT_EQ(main.Query(all, 0, &vertices, &colours, s.stride), static_cast<int64_t>(s.delivered.size()));
    for (size_t k = 0; k < s.delivered.size(); ++k) {
      const int i = 9 - s.delivered[k];
      EXPECT_EQ(vertices[k].x, static_cast<float>(i + 0.5));
      EXPECT_EQ(colours[k].red, static_cast<float>(i * 20) / 255.0f);
      EXPECT_EQ(colours[k].alpha, 1.0f);
    }
    const OrvWClp::Rect rect{0, 0, 10, 10};
    EXPECT_EQ(main.QueryRect(main.GetMainRoot(), rect, &vertices, &colours, s.stride),
              static_cast<int64_t>(s.delivered.size()));
  }
  EXPECT_EQ(main.Query(all, 0, nullptr, nullptr, 3), 10) << "the count pass counts whole leaves";
  // The rectangle counts whole leaves too, and delivers only its points.
  const OrvWClp::Rect part{0, 0, 3, 10};
  EXPECT_EQ(main.QueryRect(main.GetMainRoot(), part, nullptr, nullptr, 1), 10);
  EXPECT_EQ(main.QueryRect(main.GetMainRoot(), part, &vertices, &colours, 1), 3);
  const OrvWClp::Rect beside{10.5, 0, 20, 10};
  EXPECT_EQ(main.QueryRect(main.GetMainRoot(), beside, nullptr, nullptr, 1), 0);
  EXPECT_EQ(main.QueryRect(nullptr, part, nullptr, nullptr, 1), 0);

  // Culling: a box wholly behind the near limit, wholly beyond the far
  // limit, beside the view; a view inside a box that holds it.
  struct View {
    const char* what;
    double zScale, zShift, xShift;
    int64_t count;
  } views[] = {
      {"in view", 0.5, 1, 0, 10},
      {"all z below 0.01", 0.0009, 0, 0, 0},
      {"behind the viewer", 1, -20, 0, 0},
      {"beyond the far limit", 1, 11, 0, 0},
      {"beside the view", 0.5, 1, 5, 0},
      {"the clip box inside the node box", 50, -200, 0, 10},
  };
  for (const View& v : views) {
    SCOPED_TRACE(v.what);
    QyTransform3D::Matrix4 m = all;
    m.m[2][2] = v.zScale;
    m.m[2][3] = v.zShift;
    m.m[0][3] += v.xShift;
    if (v.zScale == 50) {
      m.m[0][0] *= 50;
      m.m[0][3] = -m.m[0][0] * 5;
      m.m[1][1] *= 50;
      m.m[1][3] = -m.m[1][1] * 5;
    }
    EXPECT_EQ(main.Query(m, 0, nullptr, nullptr, 1), v.count);
  }
  EXPECT_EQ(main.GetViewMatrix().m[2][2], 50) << "the query keeps the last matrix";
  EXPECT_EQ(main.GetClipBox()[4], 0.01);
  EXPECT_EQ(main.GetClipBox()[5], 10.0);

  // Root index: 0 and below the main root, n the n-th sub-cloud, beyond
  // them none. The sub-clouds come from the script's fixture.
  const std::string script = std::string(VELUNOR_SOURCE_DIR) + "/tests/project/point_cloud_files.py";
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + scratch.Path() + "'").c_str()), 0);
  OrvWClp layer;
  ASSERT_EQ(layer.LoadIndex(scratch.Wide("subclouds.pcl"), 0), 1);
  ASSERT_EQ(layer.GetSubCloudCount(), 2);
  const QyTransform3D::Matrix4 whole = CloudFraming(0, 0, 100, 100, 0, 10);
  struct Root {
    int index;
    int64_t count;
  } roots[] = {{0, 280}, {-3, 280}, {1, 10}, {2, 35}, {3, 0}, {100, 0}};
  for (const Root& r : roots) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(layer.Query(whole, r.index, &vertices, &colours, 1), r.count);
    EXPECT_EQ(layer.Query(whole, r.index, nullptr, nullptr, 1), r.count);
  }
  OrvWClp empty;
  EXPECT_EQ(empty.Query(whole, 0, &vertices, &colours, 1), 0);
  // A set cancel flag is cleared by the next query.
  layer.SetCancel(1);
  EXPECT_EQ(layer.Query(whole, 0, nullptr, nullptr, 1), 280);
}
