// CPaintDC: the device context a window paints through during its paint
// event. It draws into a page of the widget's size at the widget's logical
// resolution, erased to the widget's background colour and clipped to the
// region being painted; when the context goes, the page is painted onto the
// widget's backing store within that region.
//
// Make one only inside the widget's paintEvent (Qt allows painting on a
// widget nowhere else), and let it go before the event returns.
#pragma once
#include "platform/plat_gdi.h"
#include "platform/plat_mfc_gdi.h"

class QPaintEvent;
class QWidget;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;  // the bounds of the region being painted
};

class CPaintDC : public CDC {
 public:
  // `event` gives the region being painted; null: the whole widget.
  explicit CPaintDC(QWidget* widget, const QPaintEvent* event = nullptr);
  ~CPaintDC();
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;

  PAINTSTRUCT m_ps{};

 private:
  QWidget* widget_;
  struct Region;
  Region* region_;
};
