// OrvWClpQueryThread: one query of a point-cloud layer run on a thread of
// its own, a view volume or a rectangle. When the query ends without being
// stopped, the completion callback is called on that thread with the
// request and its number; the lists and the result are then the request's.
// Stopping (also done by the destructor) cancels a running query and waits
// for its thread. A layer serves one query at a time (the query keeps its
// view matrix and cancel flag): requests over one layer run one after the
// other.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "project/orv_wclp.h"

class OrvWClpQueryThread {
 public:
  using Completion = std::function<void(OrvWClpQueryThread* request, int requestNumber)>;

  explicit OrvWClpQueryThread(Completion completion);
  ~OrvWClpQueryThread();
  OrvWClpQueryThread(const OrvWClpQueryThread&) = delete;
  OrvWClpQueryThread& operator=(const OrvWClpQueryThread&) = delete;

  // Starts a view-volume query of root rootIndex; 0 when a query of this
  // request still runs or no layer is given.
  int StartQuery(OrvWClp* layer, const QyTransform3D::Matrix4& matrix, int rootIndex, int requestNumber);
  // Starts a rectangle query over node's subtree; 0 as above or without a node.
  int StartRectQuery(OrvWClp* layer, OrvWClp::Node* node, const OrvWClp::Rect& rect, int requestNumber);
  void Stop();

  // A started thread that has not finished.
  bool IsRunning() const { return m_thread.joinable() && !m_finished.load(); }
  // Stopped before it completed: its completion was not called.
  bool IsCancelled() const { return m_cancel.load() == kCancelled; }
  int64_t GetResult() const { return m_result.load(); }
  int GetRequestNumber() const { return m_requestNumber; }
  const std::vector<OrvWClp::Vertex>& GetVertices() const { return m_vertices; }
  const std::vector<OrvWClp::Colour>& GetColours() const { return m_colours; }

 private:
  // The request's cancel flag: running, cancelled by a stop, or completing.
  static constexpr int32_t kRunning = 0, kCancelled = 1, kCompleting = 2;
  int Run();
  int Launch(OrvWClp* layer, int requestNumber);

  Completion m_completion;
  std::thread m_thread;
  OrvWClp* m_layer = nullptr;
  int m_rootIndex = 0;
  OrvWClp::Node* m_node = nullptr;
  OrvWClp::Rect m_rect;
  QyTransform3D::Matrix4 m_matrix;
  bool m_rectRequest = false;
  std::vector<OrvWClp::Vertex> m_vertices;
  std::vector<OrvWClp::Colour> m_colours;
  int m_requestNumber = 0;
  std::atomic<int64_t> m_result{0};
  std::atomic<int32_t> m_stopping{0};
  std::atomic<int32_t> m_cancel{0};
  std::atomic<bool> m_finished{false};
  int m_exitCode = 0;
};
