// QyLocation: the system's location service (GeoClue on the system bus)
// as a source of latitude/longitude reports. A client is created and
// started for exact accuracy; each updated location becomes a report that
// the sink hands to the poster given at the start, together with the
// service's latest status text. Reports arrive on the thread that runs the
// Qt event loop; the poster copies them on.
#pragma once
#include <QDBusObjectPath>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "gps/gps_ctrl.h"

using QyLocationPoster = std::function<void(int kind, const GpsLocationReport& report)>;

// The receiver of the service's signals and holder of the latest report.
class QyLocationCallback : public QObject {
  Q_OBJECT

 public:
  explicit QyLocationCallback(QyLocationPoster poster) : poster_(std::move(poster)) {}
  // Reads the location object and posts a report with latitude and longitude.
  int OnLocationChanged(const QString& locationPath);
  // The status text by the service's status value (0 to 4).
  int OnStatusChanged(int status);
  const GpsLocationReport& Report() const { return report_; }

 public Q_SLOTS:
  void LocationUpdated(const QDBusObjectPath& oldPath, const QDBusObjectPath& newPath);

 private:
  QyLocationPoster poster_;
  GpsLocationReport report_;
};

class QyLocation {
 public:
  using Poster = QyLocationPoster;

  QyLocation();
  ~QyLocation();
  QyLocation(const QyLocation&) = delete;
  QyLocation& operator=(const QyLocation&) = delete;

  // Starts the service: 1, or 0 when there is no service, it refuses the
  // client or its start (the sink's status text then says why).
  int QyLocationStart(Poster poster);
  // Stops and deletes the client; also done by the destructor.
  void QyLocationStop();

  using CLocationCallback = QyLocationCallback;

  CLocationCallback* Sink() const { return sink_.get(); }

 private:
  QString client_;  // the client object's path; empty when not started
  std::unique_ptr<CLocationCallback> sink_;
};

// The status texts of the location service by status value; empty for others.
std::u16string QyLocationStatusText(int status);
