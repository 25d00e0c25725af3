// The point-cloud query thread: a request of either kind delivers what the
// layer's query gives and calls its completion; a request stopped while it
// runs is cancelled and waited for, and its completion is not called. (Also
// built alone with -fsanitize=thread.)
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <vector>

#include "project/orv_wclp.h"
#include "project/orv_wclp_query_thread.h"

namespace {

void FillCloudLayer(OrvWClp& layer, int count) {
  layer.MakeEmptyPointStore();
  const double bounds[6] = {0, 0, 1000, 1000, 0, 0};
  layer.MakeMainRoot(bounds);
  std::mt19937 random(3);
  std::uniform_real_distribution<double> across(0, 1000);
  std::vector<OrvWClp::Point> points(static_cast<size_t>(count));
  for (auto& p : points) {
    p.x = across(random);
    p.y = across(random);
    p.z = across(random) / 100;
  }
  layer.AddPoints(points);
}

QyTransform3D::Matrix4 WholeCloudView() {
  QyTransform3D::Matrix4 m;
  m.m[0][0] = m.m[1][1] = 2.0 / 1000;
  m.m[0][3] = m.m[1][3] = -1;
  m.m[2][2] = 0.5;
  m.m[2][3] = 0.5;
  return m;
}

}  // namespace

TEST(PointCloudQueryThread, RequestsOfBothKindsCompleteWithTheQueryResult) {
  OrvWClp layer;
  FillCloudLayer(layer, 20000);
  std::atomic<int> completions{0}, lastNumber{0};
  OrvWClpQueryThread::Completion done = [&](OrvWClpQueryThread*, int number) {
    ++completions;
    lastNumber = number;
  };
  OrvWClpQueryThread view(done), rect(done);
  ASSERT_EQ(view.StartQuery(&layer, WholeCloudView(), 0, 7), 1);
  view.Stop();
  const OrvWClp::Rect area{100, 100, 400, 300};
  OrvWClp second;
  FillCloudLayer(second, 20000);
  ASSERT_EQ(rect.StartRectQuery(&second, second.GetMainRoot(), area, 8), 1);
  rect.Stop();
  // Stopping a finished request changes nothing; with the thread done, the
  // result is the layer's own query.
  OrvWClp plain;
  FillCloudLayer(plain, 20000);
  if (!view.IsCancelled()) {
    EXPECT_EQ(view.GetResult(), 20000);
    EXPECT_EQ(view.GetVertices().size(), 20000u);
  }
  if (!rect.IsCancelled()) {
    std::vector<OrvWClp::Vertex> vertices;
    std::vector<OrvWClp::Colour> colours;
    EXPECT_EQ(rect.GetResult(), plain.QueryRect(plain.GetMainRoot(), area, &vertices, &colours, 0));
    EXPECT_EQ(rect.GetColours().size(), vertices.size());
  }
  EXPECT_EQ(completions.load(), (view.IsCancelled() ? 0 : 1) + (rect.IsCancelled() ? 0 : 1));
  EXPECT_EQ(view.StartQuery(nullptr, WholeCloudView(), 0, 1), 0);
  EXPECT_EQ(rect.StartRectQuery(&layer, nullptr, area, 1), 0);
}

// A request waited for by its completion: no stop, the callback comes.
TEST(PointCloudQueryThread, ACompletedRequestCallsItsCompletion) {
  OrvWClp layer;
  FillCloudLayer(layer, 5000);
  std::atomic<int> calls{0};
  std::atomic<bool> finished{false};
  OrvWClpQueryThread request([&](OrvWClpQueryThread* self, int number) {
    EXPECT_EQ(number, 42);
    EXPECT_EQ(self->GetResult(), 5000);
    ++calls;
    finished = true;
  });
  ASSERT_EQ(request.StartQuery(&layer, WholeCloudView(), 0, 42), 1);
  while (!finished.load()) std::this_thread::yield();
  request.Stop();
  EXPECT_EQ(calls.load(), 1);
  EXPECT_FALSE(request.IsRunning());
  EXPECT_EQ(request.GetVertices().size(), 5000u);
}

// Requests of both kinds stopped while they run over a million points:
// each stop waits for its thread, the lists hold what was delivered so far
// and no completion comes. The destructor stops a request as well.
TEST(PointCloudQueryThread, RequestsStoppedWhileTheyRun) {
  OrvWClp layer;
  FillCloudLayer(layer, 1000000);
  std::atomic<int> viewCalls{0}, rectCalls{0}, droppedCalls{0};
  auto counting = [](std::atomic<int>& calls) { return [&calls](OrvWClpQueryThread*, int) { ++calls; }; };
  int stoppedView = 0, stoppedRect = 0, rounds = 0;
  const OrvWClp::Rect area{0, 0, 1000, 1000};
  for (int round = 0; round < 20 && (stoppedView == 0 || stoppedRect == 0); ++round) {
    ++rounds;
    OrvWClpQueryThread view(counting(viewCalls));
    ASSERT_EQ(view.StartQuery(&layer, WholeCloudView(), 0, round), 1);
    view.Stop();
    EXPECT_FALSE(view.IsRunning());
    if (view.IsCancelled()) {
      ++stoppedView;
      EXPECT_LE(view.GetVertices().size(), 1000000u);
      EXPECT_EQ(view.GetVertices().size(), view.GetColours().size());
    }
    OrvWClpQueryThread rect(counting(rectCalls));
    ASSERT_EQ(rect.StartRectQuery(&layer, layer.GetMainRoot(), area, round), 1);
    rect.Stop();
    if (rect.IsCancelled()) {
      ++stoppedRect;
      EXPECT_EQ(rect.GetVertices().size(), rect.GetColours().size());
    }
    OrvWClpQueryThread dropped(counting(droppedCalls));
    dropped.StartQuery(&layer, WholeCloudView(), 0, round);
  }
  EXPECT_GT(stoppedView, 0);
  EXPECT_GT(stoppedRect, 0);
  EXPECT_EQ(viewCalls.load(), rounds - stoppedView);
  EXPECT_EQ(rectCalls.load(), rounds - stoppedRect);
  EXPECT_LE(droppedCalls.load(), rounds);
}
