#include "app/status_panes.h"

namespace {
StatusPaneSink* g_sink = nullptr;
unsigned g_textSerial = 0;
}

StatusPaneSink* SetStatusPaneSink(StatusPaneSink* sink) {
  StatusPaneSink* previous = g_sink;
  g_sink = sink;
  return previous;
}

StatusPaneSink* GetStatusPaneSink() { return g_sink != nullptr && g_sink->HasPanes() ? g_sink : nullptr; }

void SetStatusPaneText(int pane, const std::u16string& text, unsigned colorRef) {
  ++g_textSerial;
  if (StatusPaneSink* sink = GetStatusPaneSink()) sink->SetPaneText(pane, text, colorRef);
}

unsigned StatusPaneTextSerial() { return g_textSerial; }
