#include "platform/gui/plat_qt_icon.h"

#include <QImage>
#include <QPixmap>

#include <map>

namespace plat {

namespace {

Qt::CursorShape StandardShape(int id) {
  static const std::map<int, Qt::CursorShape> shapes = {
      {IDC_ARROW, Qt::ArrowCursor},        {IDC_IBEAM, Qt::IBeamCursor},       {IDC_WAIT, Qt::WaitCursor},
      {IDC_CROSS, Qt::CrossCursor},        {IDC_UPARROW, Qt::UpArrowCursor},   {IDC_SIZENWSE, Qt::SizeFDiagCursor},
      {IDC_SIZENESW, Qt::SizeBDiagCursor}, {IDC_SIZEWE, Qt::SizeHorCursor},    {IDC_SIZENS, Qt::SizeVerCursor},
      {IDC_SIZEALL, Qt::SizeAllCursor},    {IDC_NO, Qt::ForbiddenCursor},      {IDC_HAND, Qt::PointingHandCursor},
      {IDC_APPSTARTING, Qt::BusyCursor},   {IDC_HELP, Qt::WhatsThisCursor}};
  const auto found = shapes.find(id);
  return found == shapes.end() ? Qt::ArrowCursor : found->second;
}

QPixmap Picture(const PlatIcon& icon) {
  const QImage image(reinterpret_cast<const uchar*>(icon.argb.data()), icon.width, icon.height, icon.width * 4,
                     QImage::Format_ARGB32);
  return QPixmap::fromImage(image.copy());
}

}  // namespace

QCursor QtCursor(HCURSOR cursor) {
  if (cursor == nullptr) return QCursor(Qt::ArrowCursor);
  if (cursor->systemCursor != 0 || cursor->argb.empty()) return QCursor(StandardShape(cursor->systemCursor));
  return QCursor(Picture(*cursor), cursor->hotX, cursor->hotY);
}

QIcon QtIcon(HICON icon) {
  if (icon == nullptr || icon->argb.empty()) return QIcon();
  return QIcon(Picture(*icon));
}

}  // namespace plat
