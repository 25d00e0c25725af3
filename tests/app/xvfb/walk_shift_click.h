// A click with Shift held on a map widget, after a move there with Shift
// held, as the snapping scenes of the walk press it.
#pragma once
#include "acceptance_walk.h"

namespace acceptance_walk {

inline void ShiftClick(QWidget* widget, QPoint at) {
  SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
  SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
}

}  // namespace acceptance_walk
