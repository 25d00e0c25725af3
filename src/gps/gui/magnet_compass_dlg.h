// CMagnetCompassDlg: the small modeless compass window. Twice a second it
// reads the device's heading, shows offset + heading on its dial and turns
// the map view to follow it (when the heading moved by more than 5 degrees,
// or after the offset changed). One window per process. Its position is
// kept in section "MagnetCompassDlg", and it resizes (the dial growing, the
// offset row following the bottom edge) unless "EnableResize" there is 0.
#pragma once
#include <functional>

class QWidget;

// The window's controls: the dial, the offset edit (whole degrees) and its
// two labels.
enum MagnetCompassControl {
  kMagnetCompassDial = 3301,
  kMagnetCompassOffset = 3101,
  kMagnetCompassOffsetLabel = 3102,
  kMagnetCompassDegreeLabel = 3103,
};

// Turns the map view to the angle in degrees and redraws it.
using CompassRotate = std::function<void(double degrees)>;
// What the caller tells the user when the device has no heading sensor.
constexpr const char16_t* kNoCompassSensor = u"地磁気センサーが見つかりません";
// Shows the compass window, creating it with the parent when it is not open;
// devicesFolder names where the sensor is looked for (null: the system's).
// False, and no window, without a heading sensor.
bool ShowMagnetCompass(QWidget* parent, CompassRotate rotate, const char* devicesFolder = nullptr);
// The open compass window, or null.
QWidget* MagnetCompassWindow();
