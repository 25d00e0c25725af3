// What the walk's record-pane scenes share: typing into a widget by key
// events, and the records the pane's list shows.
#pragma once
#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <vector>

#include "survey/db_list_wnd.h"
#include "survey/uid_list_box.h"

namespace acceptance_walk {

// Typed text: a key press with its character for each one.
inline void Type(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
  QCoreApplication::processEvents();
}

inline std::vector<int> ListedRecords(DbListWnd& pane) {
  std::vector<int> records;
  const UIDListBox& list = *pane.GetRecordList();
  for (int row = 0; row < list.GetCount(); ++row) records.push_back(list.GetItemData(row));
  return records;
}

}  // namespace acceptance_walk
