#include "ui/gui/qy_path_elide.h"

#include <algorithm>

QString QyElidePathMiddle(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  const QString ellipsis = QStringLiteral("...");
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  // The file name with the separator before it.
  const QString tail = cut >= 0 ? path.mid(cut) : path;
  const QString head = cut >= 0 ? path.left(cut) : QString();
  // The longest start of the folders that fits before the ellipsis.
  qsizetype low = 0, high = head.size();
  while (low < high) {
    const qsizetype mid = (low + high + 1) / 2;
    if (metrics.horizontalAdvance(head.left(mid) + ellipsis + tail) <= width) low = mid;
    else high = mid - 1;
  }
  return head.left(low) + ellipsis + tail;
}
