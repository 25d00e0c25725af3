// A Garmin receiver through Linux's USB device files (usbfs): the first
// device of Garmin's vendor id (0x091e) under /sys/bus/usb/devices, its
// interface 0 taken from the kernel's own driver and claimed, and its
// interrupt-in, bulk-in and bulk-out endpoints found in the descriptors the
// device file reads. Reads wait at most half a second.
#include <dirent.h>
#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "gps/garmin_gps.h"

namespace {

constexpr unsigned kReadTimeoutMs = 500;
constexpr unsigned kWriteTimeoutMs = 2000;

// A file that cannot be opened gives an empty string, so entries without an idVendor file do not
// compare equal to the vendor id and are passed over.
std::string ReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Owns the descriptor it is given: the destructor closes it, also when no endpoints were found or
// the claim failed. FindEndpoints has to succeed before any transfer, as the endpoint addresses
// are 0 until then.
class UsbfsLink : public GarminUsbLink {
 public:
  explicit UsbfsLink(int fd) : fd_(fd) {}
  ~UsbfsLink() override {
    unsigned interface = 0;
    ioctl(fd_, USBDEVFS_RELEASEINTERFACE, &interface);
    close(fd_);
  }
  // Reads the configuration's endpoints of interface 0.
  bool FindEndpoints() {
    // The device file answers a read with the raw device descriptor and the configuration
    // descriptors behind it. A failed read gives -1 and the loop below does not run.
    uint8_t bytes[4096];
    const ssize_t n = read(fd_, bytes, sizeof bytes);
    int interface = -1;
    // Each descriptor starts with its own length and type. A length under 2 ends the walk, since a
    // length of 0 would keep it on the same spot for ever.
    for (ssize_t at = 0; at + 2 <= n && bytes[at] >= 2; at += bytes[at]) {
      const uint8_t length = bytes[at], type = bytes[at + 1];
      if (at + length > n) break;
      // Type 4 is an interface descriptor and type 5 an endpoint descriptor. Endpoints follow
      // their interface, so the number kept here tells whose they are.
      if (type == 4 && length >= 9) interface = bytes[at + 2];
      if (type != 5 || length < 7 || interface != 0) continue;
      const uint8_t address = bytes[at + 2], kind = bytes[at + 3] & 3;
      // Little-endian: the bytes 0x40, 0x00 give 64.
      const int maxPacket = bytes[at + 4] | bytes[at + 5] << 8;
      if (kind == 3 && (address & 0x80)) interruptIn_ = address;
      if (kind == 2 && (address & 0x80)) bulkIn_ = address;
      if (kind == 2 && !(address & 0x80)) bulkOut_ = address, packetSize_ = maxPacket;
    }
    // 0 can stand for "not found" because endpoint 0 is the control endpoint and has no descriptor
    // of its own.
    return interruptIn_ && bulkIn_ && bulkOut_;
  }
  bool Claim() {
    usbdevfs_ioctl command{};
    command.ifno = 0;
    // The request is passed on to the driver bound to the interface. The claim below would be
    // refused as busy while that driver still held it.
    command.ioctl_code = USBDEVFS_DISCONNECT;
    ioctl(fd_, USBDEVFS_IOCTL, &command);  // no kernel driver is no error
    unsigned interface = 0;
    return ioctl(fd_, USBDEVFS_CLAIMINTERFACE, &interface) == 0;
  }

  int PacketSize() override { return packetSize_; }
  int ReadInterrupt(uint8_t* buffer, int size) override { return Transfer(interruptIn_, buffer, size, kReadTimeoutMs); }
  int ReadBulk(uint8_t* buffer, int size) override { return Transfer(bulkIn_, buffer, size, kReadTimeoutMs); }
  bool WriteBulk(const uint8_t* data, int size) override {
    return Transfer(bulkOut_, const_cast<uint8_t*>(data), size, kWriteTimeoutMs) == size;
  }

 private:
  int Transfer(uint8_t endpoint, uint8_t* data, int size, unsigned timeout) {
    usbdevfs_bulktransfer transfer{};
    transfer.ep = endpoint;
    transfer.len = static_cast<unsigned>(size);
    transfer.timeout = timeout;
    transfer.data = data;
    const int n = ioctl(fd_, USBDEVFS_BULK, &transfer);
    if (n >= 0) return n;
    // A timeout counts as nothing received, so a reader can simply ask again; -1 is left for real
    // errors.
    return errno == ETIMEDOUT ? 0 : -1;
  }

  int fd_;
  uint8_t interruptIn_ = 0, bulkIn_ = 0, bulkOut_ = 0;
  int packetSize_ = 0;
};

}  // namespace

std::unique_ptr<GarminUsbLink> OpenGarminUsbfsLink() {
  const std::string root = "/sys/bus/usb/devices/";
  DIR* folder = opendir(root.c_str());
  if (folder == nullptr) return nullptr;
  std::unique_ptr<GarminUsbLink> found;
  while (dirent* entry = readdir(folder)) {
    const std::string device = root + entry->d_name;
    if (ReadLine(device + "/idVendor") != "091e") continue;
    const int bus = std::atoi(ReadLine(device + "/busnum").c_str());
    const int number = std::atoi(ReadLine(device + "/devnum").c_str());
    char path[64];
    std::snprintf(path, sizeof path, "/dev/bus/usb/%03d/%03d", bus, number);
    const int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    // From here the link closes the descriptor, so a device that fails the test below is closed
    // before the next entry is read.
    auto link = std::make_unique<UsbfsLink>(fd);
    if (link->FindEndpoints() && link->Claim()) {
      found = std::move(link);
      break;
    }
  }
  closedir(folder);
  return found;
}
