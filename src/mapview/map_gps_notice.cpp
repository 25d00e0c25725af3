/*
 * Translates a notice's kind and source into the picture, text and colour to show, without
 * touching a window itself. An unknown kind returns the default result, whose handled flag is
 * false.
 */
#include "mapview/map_gps_notice.h"

namespace {
constexpr uint32_t kReceivedColor = 0x00C000;
constexpr uint32_t kStoppedColor = 0x400080;
constexpr char16_t kReceivedFormatHead[] = u"GPS";
constexpr char16_t kReceivedFormatTail[] = u"受信しました";  // "GPS%s受信しました"
constexpr char16_t kStoppedText[] = u"GPS受信できていません";

const char16_t* SourceName(int source) {
  switch (source) {
    case kGpsSourceSerial: return u"COMポート";
    case kGpsSourceGarmin: return u"Garmin";
    case kGpsSourceBuiltIn: return u"機器組込";
    default: return nullptr;
  }
}
}  // namespace

MapGpsNotice InterpretGpsNotice(int kind, int source) {
  MapGpsNotice notice;
  if (kind == kGpsNoticeStopped) {
    notice.handled = true;
    notice.image = u"gpsoff.png";
    notice.hasText = true;
    notice.text = kStoppedText;
    notice.colorRef = kStoppedColor;
    notice.removeMarker = true;
  } else if (kind == kGpsNoticeFix) {
    notice.handled = true;
    notice.image = u"gpson.png";
    // A source without a name, such as a played-back log, still changes the picture but leaves the
    // pane's text alone. The serial source gives "GPS(COMポート)受信しました".
    if (const char16_t* name = SourceName(source)) {
      notice.hasText = true;
      notice.text = std::u16string(kReceivedFormatHead) + u"(" + name + u")" + kReceivedFormatTail;
      notice.colorRef = kReceivedColor;
    }
  }
  return notice;
}
