#include "project/orv_wclp_query_thread.h"

#include <thread>
#include <utility>

OrvWClpQueryThread::OrvWClpQueryThread(Completion completion) : m_completion(std::move(completion)) {}

OrvWClpQueryThread::~OrvWClpQueryThread() { Stop(); }

int OrvWClpQueryThread::StartQuery(OrvWClp* layer, const QyTransform3D::Matrix4& matrix, int rootIndex,
                                   int requestNumber) {
  if (!layer || IsRunning()) return 0;
  Stop();
  m_matrix.Assign(matrix);
  m_rootIndex = rootIndex;
  m_node = nullptr;
  m_rectRequest = false;
  return Launch(layer, requestNumber);
}

int OrvWClpQueryThread::StartRectQuery(OrvWClp* layer, OrvWClp::Node* node, const OrvWClp::Rect& rect,
                                       int requestNumber) {
  if (!layer || !node || IsRunning()) return 0;
  Stop();
  m_node = node;
  m_rect = rect;
  m_rectRequest = true;
  return Launch(layer, requestNumber);
}

int OrvWClpQueryThread::Launch(OrvWClp* layer, int requestNumber) {
  m_layer = layer;
  m_requestNumber = requestNumber;
  m_cancel.store(kRunning);
  m_finished.store(false);
  m_thread = std::thread([this] {
    m_exitCode = Run();
    m_finished.store(true);
  });
  return 1;
}

int OrvWClpQueryThread::Run() {
  m_result.store(0);
  const int64_t result = m_rectRequest ? m_layer->QueryRect(m_node, m_rect, &m_vertices, &m_colours, 0)
                                       : m_layer->Query(m_matrix, m_rootIndex, &m_vertices, &m_colours, 0);
  m_result.store(result);
  // Either the stop cancels the request first, or the request completes
  // first and is then no longer cancelled.
  int32_t running = kRunning;
  if (!m_cancel.compare_exchange_strong(running, kCompleting)) return 0;
  if (m_completion) m_completion(this, m_requestNumber);
  return 1;
}

// Every running request is cancelled, of either kind, and waited for: its
// thread writes into the request's lists until it ends.
void OrvWClpQueryThread::Stop() {
  if (m_stopping.exchange(1)) return;
  int32_t running = kRunning;
  if (IsRunning() && m_cancel.compare_exchange_strong(running, kCancelled)) {
    // A query clears the layer's flag as it starts: the flag is raised
    // again until the thread has ended.
    while (!m_finished.load()) {
      m_layer->SetCancel(1);
      std::this_thread::yield();
    }
  }
  if (m_thread.joinable()) m_thread.join();
  m_stopping.store(0);
}
