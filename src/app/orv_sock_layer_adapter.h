// The layer command server's view of one of the program's vector layers: a
// layer of the open project (edited in place, saved with its project) or a
// layer file the server opened itself. Every operation runs through the
// owner's runner, which the running program points at its window thread so
// that the map and the server never touch a layer at the same time.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/orv_sock_server.h"

class OrvLayer;

class OrvSockLayerAdapter : public OrvSockLayer {
 public:
  using Runner = std::function<void(const std::function<void()>&)>;

  // A layer the adapter does not own (the project's); save writes it.
  OrvSockLayerAdapter(OrvLayer* layer, std::function<int()> save, Runner runner);
  // A layer file opened by the adapter, saved under its own path.
  OrvSockLayerAdapter(std::unique_ptr<OrvLayer> owned, Runner runner);
  ~OrvSockLayerAdapter() override;
  // The layer file at path, or null when it does not open as a layer.
  static std::unique_ptr<OrvSockLayerAdapter> OpenFile(const std::u16string& path, Runner runner);

  std::string BinaryForm() override;
  void RecordCounts(std::int32_t counts[4]) override;
  bool Exists(int kind, int number) override;
  std::uint32_t RecordFlags(int kind, int number) override;
  void SetRecordFlags(int kind, int number, std::uint32_t flags) override;
  void UpdatePoint(int number, const OrvSockVertex& at) override;
  void ReplaceArc(int arc, const std::vector<OrvSockVertex>& vertices, bool nodePass) override;
  void MoveArc(int arc, double dx, double dy) override;
  int AddArc(const std::vector<OrvSockVertex>& vertices) override;
  int AddPoint(const OrvSockVertex& at) override;
  int AddPolygon(int arc) override;
  bool Delete(int kind, int number) override;
  void ApplyValueSet(int kind, int number, const std::string& valueSet) override;
  bool IsModified() override;
  int Save() override;

  OrvLayer* Layer() const { return layer_; }

 private:
  template <class Result, class Work>
  Result Run(Work work);
  // False when the arc is missing, the list empty or no room came.
  bool SetArcVertices(int arc, const std::vector<OrvSockVertex>& vertices, bool nodePass);

  OrvLayer* layer_;
  std::unique_ptr<OrvLayer> owned_;
  std::function<int()> save_;
  Runner runner_;
};
