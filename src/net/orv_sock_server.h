// OrvSockServer: the layer protocol over CGenericServer. Every request and
// every reply starts with a 656-byte head; the commands list the served
// layers, send a layer's binary form, lock, unlock, update, add and delete
// single objects with their attribute values, and save or release a layer.
// Offsets and counts of a message are checked against the message before
// anything is read. The layers are reached through OrvSockLayer, which the
// owner of the server provides with an opener.
//
// Every request carries the server's login: a token of 32 hexadecimal
// characters made at random for each server, in the head's unused bytes
// 96 to 127. A request without it is not answered; the connection closes as
// soon as the head's first 128 bytes show a wrong token, before the rest of
// the message is taken in. A request beyond the connections served at once
// is answered with the empty head (result 0), the protocol's answer of a
// request that was not carried out. The windows are notified of the
// commands that change a layer; reading or releasing one changes nothing
// they show. The owner hands the token to the programs it
// trusts (the program keeps it in a file only its user can read).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/generic_server.h"

inline constexpr std::uint32_t kSockHeadSize = 656;
inline constexpr std::uint32_t kSockMessageLimit = 64u << 20;
inline constexpr std::uint32_t kSockLockFlag = 0x1000000;
inline constexpr int kSockArcRecordSize = 92;
inline constexpr int kSockPointRecordSize = 36;
inline constexpr int kSockVertexSize = 24;
inline constexpr int kSockArcVertexCountAt = 28;
inline constexpr int kSockPointXyzAt = 12;
inline constexpr std::uint32_t kSockTokenAt = 96;
inline constexpr std::uint32_t kSockTokenSize = 32;

enum OrvSockCommand {
  kSockNop = 0, kSockGetInfo, kSockGetLayerInfo, kSockGetLayerData, kSockGetItemStatus, kSockLockItem,
  kSockUnlockItem, kSockUpdateItem, kSockAddItem, kSockDelItem, kSockSave, kSockAbandon,
};
enum OrvSockKind { kSockArc = 1, kSockPolygon = 3, kSockPoint = 4 };

struct OrvSockVertex {
  double x = 0, y = 0, z = 0;
};

// One vector layer as the server uses it.
class OrvSockLayer {
 public:
  virtual ~OrvSockLayer() = default;
  virtual std::string BinaryForm() = 0;
  // Arcs, nodes, polygons, points as the layer keeps them.
  virtual void RecordCounts(std::int32_t counts[4]) = 0;
  virtual bool Exists(int kind, int number) = 0;
  virtual std::uint32_t RecordFlags(int kind, int number) = 0;
  virtual void SetRecordFlags(int kind, int number, std::uint32_t flags) = 0;
  virtual void UpdatePoint(int number, const OrvSockVertex& at) = 0;
  // Replaces an arc's vertices; nodePass runs the layer's node pass after.
  virtual void ReplaceArc(int arc, const std::vector<OrvSockVertex>& vertices, bool nodePass) = 0;
  virtual void MoveArc(int arc, double dx, double dy) = 0;
  virtual int AddArc(const std::vector<OrvSockVertex>& vertices) = 0;
  virtual int AddPoint(const OrvSockVertex& at) = 0;
  virtual int AddPolygon(int arc) = 0;
  virtual bool Delete(int kind, int number) = 0;
  virtual void ApplyValueSet(int kind, int number, const std::string& valueSet) = 0;
  virtual bool IsModified() = 0;
  virtual int Save() = 0;
};

class OrvSockServer : public CGenericServer {
 public:
  struct Served {
    std::unique_ptr<OrvSockLayer> layer;
    std::int32_t changeCount = 0;
    std::int32_t openCount = 0;
    std::u16string name;
    std::u16string path;
  };

  OrvSockServer();
  ~OrvSockServer() override;
  // The login every request must carry at kSockTokenAt; empty (and every
  // request refused) when the system's random source gave nothing.
  const std::string& AccessToken() const { return token_; }
  // Whether the message's head carries the token (it must be 128 bytes at
  // least).
  bool HasToken(const std::string& message) const;
  int OnAddClient(const std::u16string& address, int port) override;
  int OnSent(std::int64_t bytes) override;
  int IsCompleteBinary(const std::string& received) override;
  int LoginShown(const std::string& received) override;
  std::string BusyReply() override;
  std::size_t ExpectedRequestBytes(const std::string& received) override;
  int ProcessBinary(const std::string& request, std::string& reply, int& keepAlive,
                    const std::u16string& peer) override;
  virtual int ExecuteCommand(const std::string& request, std::string& reply);

  void AddLayer(const std::u16string& name, const std::u16string& path);
  // Runs under the layer-list lock.
  void WithLayers(const std::function<void(std::vector<Served>&)>& use);

  // Opens a served layer (its name and path) at its first GETLAYERDATA.
  std::function<std::unique_ptr<OrvSockLayer>(const std::u16string& name, const std::u16string& path)> openLayer;
  // The log window's line and the notification of the windows.
  std::function<void(const std::u16string& line)> onLogLine;
  std::function<void()> onNotify;

 private:
  void LogLine(const std::string& request, const std::u16string& text);
  std::string token_;
  std::mutex layersLock_;
  std::vector<Served> layers_;
};
