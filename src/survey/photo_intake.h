// Photo intake: the camera folder where an outside camera program stores its
// pictures is scanned (once, or watched by the pane's timer 900), and each
// new picture or video is moved into the current record's folder under a
// name made of the UID, its time stamp and a counter. A JPEG photo without
// its own position is tagged with a recent GPS fix through the photo
// services the application installs.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace photo_intake {
// Pane timers of the camera-folder watch and of the clipboard watch.
constexpr unsigned kCameraWatchTimer = 900;
constexpr unsigned kClipboardWatchTimer = 901;
// The watch's wait for quiet after a change: a further change within it
// postpones the scan to a later tick.
constexpr unsigned kCameraQuietTimer = 902;
constexpr int kQuietWaitMs = 100;
constexpr int kPeriodWithNotice = 250;
constexpr int kPeriodPolling = 1000;
// A GPS fix at least this old is not used for a photo.
constexpr unsigned kMaxFixAgeMs = 30000;
// Tries of a move and the pause between two.
constexpr int kMoveTries = 100;
constexpr int kMovePauseMs = 100;
}  // namespace photo_intake

// Full path of a camera file (ordinal order) -> its last write time in
// milliseconds since 1970 (UTC).
using CameraFileMap = std::map<std::u16string, int64_t>;

// Extensions (with the dot, any case) the scan takes: pictures and videos.
bool IsCameraFileExtension(const std::u16string& ext);
bool IsCameraVideoExtension(const std::u16string& ext);  // ".mp4", ".avi"
bool IsJpegExtension(const std::u16string& ext);         // ".jpg", ".jpeg"

// Fills files with the camera files of the folder (cleared at depth 0) whose
// write or creation time is not before the bound, entering subfolders down to
// maxDepth levels; answers the number of entries.
int ScanCameraFolder(const std::u16string& folder, CameraFileMap& files, int64_t boundMs, int depth, int maxDepth);

// True while another process still has the file open (a video being
// written); such a file is left for the next scan.
bool IsCameraFileBusy(const std::u16string& path);

// "%04d%02d%02d-%02d%02d%02d" of a time in local time.
std::u16string CameraTimeStamp(int64_t timeMs);

// Moves a camera file into the record folder, replacing a file of that name,
// with up to `tries` attempts and `pause` between two; true when the file
// arrived.
bool MoveCameraFile(const std::u16string& from, const std::u16string& to, int tries,
                    const std::function<void()>& pause);

// What the photo services know of a photo's EXIF.
struct PhotoExifState {
  bool hasPosition = false;
  int orientation = 0;  // 0 when unreadable
};
// The GPS fix handed to a photo.
struct PhotoGpsFix {
  double longitude = 0, latitude = 0, altitude = 0;
  double direction = 0;  // degrees from north
  unsigned ageMs = 0;
};

// The services above the record pane that photo intake needs: EXIF reading
// and writing (media) and the current GPS fix (gps). The application installs
// them at start-up; without them photos are moved but not tagged.
class PhotoServices {
 public:
  virtual ~PhotoServices() = default;
  // False when the EXIF cannot be read (no position, orientation 0).
  virtual bool ReadPhotoExif(const std::u16string& path, PhotoExifState* state) = 0;
  // False when GPS is off or has no position.
  virtual bool GetGpsFix(PhotoGpsFix* fix) = 0;
  // Writes the side values into the photo's EXIF (position null: the photo's
  // own is kept), first turning the picture upright as its EXIF orientation
  // says when asked; false when the photo was left unchanged.
  virtual bool WritePhotoSideValues(const std::u16string& path, const PhotoGpsFix* fix,
                                    const std::u16string& gpsUtc, const std::u16string& measureDateTime,
                                    bool upright) = 0;
  // Writes the copy of the photo stamped with its check values to the target,
  // which must not exist; 0 when written, else the stamp's negative code.
  virtual int AddCheckValues(const std::u16string& /*photo*/, const std::u16string& /*target*/) { return -900; }
};
// Installs the services (null: none) and answers the ones installed before.
PhotoServices* SetPhotoServices(PhotoServices* services);
PhotoServices* GetPhotoServices();

// Writes the side values of a freshly taken JPEG photo: the measuring time
// and GPS time from now, and the position, height and direction of a GPS fix
// younger than 30 s when the photo has no position of its own. A photo with
// its own position and an upright orientation is left alone. With `upright`
// a photo stored turned (EXIF orientation 2 to 8) is saved upright. True
// when the photo was rewritten.
bool ApplyPhotoSideValues(const std::u16string& path, int64_t nowMs, bool upright);

// Stamps the photo with its check values: the stamped copy is written beside
// it with "--" after its name and moved over it. True when the photo carries
// them now; a photo that cannot be stamped is left as it was.
bool StampPhotoCheckValues(const std::u16string& path);

// Starts the camera program of the command line (its program named by full
// path, then its arguments; double quotes group), without a shell and without
// waiting, in the temporary folder; false when it cannot be started.
bool StartCameraProgram(const std::u16string& commandLine);

// The camera-roll folder of the user's Pictures folder ("Camera Roll/").
std::u16string DefaultCameraRollFolder();

// The notice shown when no camera program of the desktop starts: where a
// still must be saved to come into the record.
std::u16string CameraNotStartedNotice(const std::u16string& rollFolder);
