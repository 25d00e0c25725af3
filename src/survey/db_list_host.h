// What the plain record pane (DbListWnd) asks of the window that shows it:
// repaints, layout, timers by id, the beep, the screen resolution and the
// clock. The window implements it; tests hand in a fake that records calls.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class FieldInputUi;

class DbListHost {
 public:
  virtual ~DbListHost() = default;
  // Repaints the record list, the field list and the pinned-field list.
  virtual void InvalidateLists() {}
  // Places the children again (the pinned rows or the record list changed).
  virtual void LayoutControls() {}
  // Starts or restarts the timer of this id; its ticks come back through
  // DbListWnd::OnTimer.
  virtual void SetTimer(unsigned /*id*/, unsigned /*periodMs*/) {}
  virtual void KillTimer(unsigned /*id*/) {}
  // Applies the state query's answer to every command button.
  virtual void UpdateButtonStates() {}
  // The wait cursor over the program while the pane works; calls nest.
  virtual void BeginWaitCursor() {}
  virtual void EndWaitCursor() {}
  // The system's default beep.
  virtual void Beep() {}
  // Logical pixels per inch of the screen.
  virtual int GetScreenDpi() const { return 96; }
  // Milliseconds since 1970-01-01 UTC; every time-driven rule of the pane
  // reads the time here.
  virtual int64_t NowMs() const;
  // True while the record list view is shown in place of the field list.
  virtual bool IsRecordListViewShown() const { return false; }
  // Shows the record list view in place of the record list, the field list,
  // the attachment strip and their buttons (on), or those again (off); the
  // view loads when it is switched on.
  virtual void ShowRecordListView(bool /*on*/) {}
  // Clears the attachment strip.
  virtual void ClearAttachmentStrip() {}
  // Hands the current record's folder to the attachment strip (empty: none).
  virtual void ShowRecordFolder(const std::u16string& /*folder*/) {}
  // Paints the attachment strip again (its photos' direction frames).
  virtual void RepaintAttachmentStrip() {}
  // Sets the tooltip text of a control.
  virtual void SetToolTip(int /*id*/, const std::u16string& /*text*/) {}
  // The input dialogs and menus of the field list; null without a window.
  virtual FieldInputUi* GetFieldInputUi() { return nullptr; }
  // A popup menu of the texts (font factor 2) under the left and bottom
  // edges of the pane's child with the caller id, or at the cursor without
  // one. When that point lies below the main window's vertical centre the
  // menu opens upwards: placement 0 ends at that centre, placement 1 at the
  // child's top edge. The chosen index; -1 when cancelled.
  virtual int TrackItemMenu(const std::vector<std::u16string>& /*items*/, int /*callerId*/, int /*placement*/) {
    return -1;
  }
};

// Shows the host's wait cursor while it lives.
class DbListWaitCursor {
 public:
  explicit DbListWaitCursor(DbListHost& host) : host_(host) { host_.BeginWaitCursor(); }
  ~DbListWaitCursor() { host_.EndWaitCursor(); }
  DbListWaitCursor(const DbListWaitCursor&) = delete;
  DbListWaitCursor& operator=(const DbListWaitCursor&) = delete;

 private:
  DbListHost& host_;
};
