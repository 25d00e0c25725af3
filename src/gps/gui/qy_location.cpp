/*
 * Gets positions from GeoClue over D-Bus. QyLocationStart creates a client object in the service,
 * sets its properties, subscribes to its signal and starts it; the signal then brings the path of
 * a new location object, whose properties OnLocationChanged reads one by one into a report for the
 * poster. The sink holds the report and the status text, and it outlives a stop so that the reason
 * for a failed start can still be read. client_ is the mark of a live client: while it is set,
 * QyLocationStop has something to take down.
 */
#include "gps/gui/qy_location.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QVariant>

#include <cfloat>
#include <cmath>

namespace {

const QString kService = QStringLiteral("org.freedesktop.GeoClue2");
const QString kManagerPath = QStringLiteral("/org/freedesktop/GeoClue2/Manager");
const QString kManager = QStringLiteral("org.freedesktop.GeoClue2.Manager");
const QString kClient = QStringLiteral("org.freedesktop.GeoClue2.Client");
const QString kLocation = QStringLiteral("org.freedesktop.GeoClue2.Location");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Unsigned on purpose: the QVariant made from it must go out as D-Bus type u, which this property
// has.
constexpr unsigned kAccuracyExact = 8;
constexpr double kUnixEpochDays = 25569;  // 1970-01-01 after 1899-12-30

enum Status { kNotSupported = 0, kError = 1, kAccessDenied = 2, kInitializing = 3, kRunning = 4 };

QDBusConnection Bus() { return QDBusConnection::systemBus(); }

// The status a failed call stands for.
int StatusOfError(const QDBusError& error) {
  if (error.type() == QDBusError::AccessDenied) return kAccessDenied;
  if (error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::NoServer ||
      error.type() == QDBusError::Disconnected || error.type() == QDBusError::NoReply)
    return kNotSupported;
  return kError;
}

bool SetClientProperty(const QString& client, const QString& name, const QVariant& value) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, client, kProperties, QStringLiteral("Set"));
  // Set takes its value as a D-Bus variant, hence the QDBusVariant inside the QVariant; a bare
  // value would give the call the wrong signature.
  call << kClient << name << QVariant::fromValue(QDBusVariant(value));
  return Bus().call(call).type() == QDBusMessage::ReplyMessage;
}

// A property of the location object; an invalid value when it cannot be read.
QVariant LocationProperty(const QString& path, const QString& name) {
  // A blocking round trip to the service, made once for each property of an update.
  QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("Get"));
  call << kLocation << name;
  const QDBusMessage reply = Bus().call(call);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
}

// A number the service delivered; NaN when it is missing or not a number.
double Number(const QVariant& value) {
  bool ok = false;
  const double number = value.toDouble(&ok);
  return ok ? number : NAN;
}

}  // namespace

std::u16string QyLocationStatusText(int status) {
  switch (status) {
    case kNotSupported: return u"位置センサー（GPS）がインストールされていません";
    case kError: return u"レポートエラー";
    case kAccessDenied: return u"位置センサー（GPS）へのアクセスが許可されていません";
    case kInitializing: return u"初期化中...";
    case kRunning: return u"動作中...";
    default: return {};
  }
}

int QyLocationCallback::OnStatusChanged(int status) {
  // Only stores the text; nothing is posted here. It reaches the poster with the next position
  // report.
  report_.status = QyLocationStatusText(status);
  return 0;
}

int QyLocationCallback::OnLocationChanged(const QString& path) {
  using namespace gps_location;
  // The report is rebuilt from nothing so that no value or flag of the previous location survives;
  // the status alone is carried over.
  const std::u16string status = report_.status;
  report_ = GpsLocationReport();
  report_.status = status;
  // The time stamp: seconds and microseconds since 1970, UTC.
  const QVariant stamp = LocationProperty(path, QStringLiteral("Timestamp"));
  // The stamp is a D-Bus structure, which Qt hands over still packed as a QDBusArgument; it must
  // be opened and read in the order sent.
  if (stamp.isValid() && stamp.canConvert<QDBusArgument>()) {
    const QDBusArgument argument = stamp.value<QDBusArgument>();
    qulonglong seconds = 0, micros = 0;
    argument.beginStructure();
    argument >> seconds >> micros;
    argument.endStructure();
    // Days since 1899-12-30 with the time as fraction: 43200 seconds and 0 microseconds, noon on
    // 1970-01-01, give 25569 + 0.5 = 25569.5.
    report_.timeStamp = kUnixEpochDays + (static_cast<double>(seconds) + micros / 1e6) / 86400;
    report_.flags |= kTimeStamp;
  }
  const double latitude = Number(LocationProperty(path, QStringLiteral("Latitude")));
  if (!std::isnan(latitude)) report_.latitude = latitude, report_.flags |= kLatitude;
  const double longitude = Number(LocationProperty(path, QStringLiteral("Longitude")));
  if (!std::isnan(longitude)) report_.longitude = longitude, report_.flags |= kLongitude;
  const double radius = Number(LocationProperty(path, QStringLiteral("Accuracy")));
  if (!std::isnan(radius)) report_.errorRadius = radius, report_.flags |= kErrorRadius;
  // The service marks an unknown altitude with the lowest double; it has no
  // altitude error.
  const double altitude = Number(LocationProperty(path, QStringLiteral("Altitude")));
  if (!std::isnan(altitude) && altitude > -DBL_MAX) report_.altitude = altitude, report_.flags |= kAltitude;
  // Both coordinates are required. With one missing the report is still held, but it is not posted
  // and its status text waits for the next complete one.
  if ((report_.flags & (kLatitude | kLongitude)) == (kLatitude | kLongitude) && poster_) {
    poster_(kPositionReport, report_);
    // The status goes with the first report after it changed, not with
    // every report.
    report_.status.clear();
  }
  return 0;
}

void QyLocationCallback::LocationUpdated(const QDBusObjectPath&, const QDBusObjectPath& newPath) {
  OnLocationChanged(newPath.path());
}

QyLocation::QyLocation() = default;

// Has to run while client_ and sink_ still exist, as the stop uses both.
QyLocation::~QyLocation() { QyLocationStop(); }

int QyLocation::QyLocationStart(Poster poster) {
  // Must come before the sink is replaced: the old client's signal is disconnected by the old
  // sink's address.
  QyLocationStop();
  sink_ = std::make_unique<CLocationCallback>(std::move(poster));
  if (!Bus().isConnected()) {
    sink_->OnStatusChanged(kNotSupported);
    return 0;
  }
  // The location object: a client of the service.
  QDBusMessage create = QDBusMessage::createMethodCall(kService, kManagerPath, kManager, QStringLiteral("CreateClient"));
  const QDBusReply<QDBusObjectPath> created = Bus().call(create);
  if (!created.isValid()) {
    sink_->OnStatusChanged(StatusOfError(created.error()));
    return 0;
  }
  // Set before the steps that can fail, so that QyLocationStop can delete the client if one does.
  client_ = created.value().path();
  // The service names the program to the user when it asks for access.
  if (!SetClientProperty(client_, QStringLiteral("DesktopId"), QStringLiteral("velunor"))) {
    sink_->OnStatusChanged(kError);
    QyLocationStop();
    return 0;
  }
  // It is asked for its best accuracy; a refusal leaves it at what it gives.
  SetClientProperty(client_, QStringLiteral("RequestedAccuracyLevel"), QVariant::fromValue(kAccuracyExact));
  // Subscribed before Start, so that the first update cannot slip by between the two. The slot is
  // found by its text signature, which has to match the declaration in QyLocationCallback.
  if (!Bus().connect(kService, client_, kClient, QStringLiteral("LocationUpdated"), sink_.get(),
                     SLOT(LocationUpdated(QDBusObjectPath, QDBusObjectPath)))) {
    sink_->OnStatusChanged(kError);
    QyLocationStop();
    return 0;
  }
  sink_->OnStatusChanged(kInitializing);
  // Starting is where the service asks the user's permission.
  const QDBusMessage started =
      Bus().call(QDBusMessage::createMethodCall(kService, client_, kClient, QStringLiteral("Start")));
  if (started.type() != QDBusMessage::ReplyMessage) {
    const int status = StatusOfError(QDBusError(started));
    QyLocationStop();
    // The stop leaves the sink in place, so this text replaces the initializing one and can be
    // read through Sink.
    sink_->OnStatusChanged(status);
    return 0;
  }
  sink_->OnStatusChanged(kRunning);
  return 1;
}

void QyLocation::QyLocationStop() {
  // Nothing to do before a start or after an earlier stop, so repeated calls do nothing.
  if (client_.isEmpty()) return;
  if (sink_)
    Bus().disconnect(kService, client_, kClient, QStringLiteral("LocationUpdated"), sink_.get(),
                     SLOT(LocationUpdated(QDBusObjectPath, QDBusObjectPath)));
  Bus().call(QDBusMessage::createMethodCall(kService, client_, kClient, QStringLiteral("Stop")));
  QDBusMessage remove = QDBusMessage::createMethodCall(kService, kManagerPath, kManager, QStringLiteral("DeleteClient"));
  // DeleteClient expects an object path, not a string, hence the QDBusObjectPath. The replies to
  // Stop and DeleteClient are not looked at; client_ is cleared either way.
  remove << QVariant::fromValue(QDBusObjectPath(client_));
  Bus().call(remove);
  client_.clear();
}
