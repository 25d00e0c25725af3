// A file path shortened in its middle to fit a width: the start of the path,
// an ellipsis, and the whole file name (the file name is never cut; when it
// alone does not fit, the ellipsis and the file name are answered).
#pragma once
#include <QFontMetrics>
#include <QString>

QString QyElidePathMiddle(const QString& path, const QFontMetrics& metrics, int width);
