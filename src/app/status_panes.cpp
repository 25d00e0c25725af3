#include "app/status_panes.h"

namespace {
StatusPaneSink* g_sink = nullptr;
}

StatusPaneSink* SetStatusPaneSink(StatusPaneSink* sink) {
  StatusPaneSink* previous = g_sink;
  g_sink = sink;
  return previous;
}

StatusPaneSink* GetStatusPaneSink() { return g_sink; }

void SetStatusPaneText(int pane, const std::u16string& text, unsigned colorRef) {
  if (g_sink != nullptr) g_sink->SetPaneText(pane, text, colorRef);
}
