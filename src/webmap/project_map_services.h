// The project's WMS and WMTS sources as objects of the project: each holds
// its client, read from and written to the project's item as the client's
// XML text. Start-up installs the maker (MakeProjectMapService).
#pragma once
#include <memory>

#include "project/orv_map_service_member.h"

class OrvWMSclient;
class OrvWMTSclient;

class ProjectMapService : public OrvMapServiceMember {
 public:
  // A WMS client for the WMS section, a WMTS client for the WMTS section.
  explicit ProjectMapService(int32_t section);
  ~ProjectMapService() override;

  int ReadItem(const std::vector<uint8_t>& bytes) override;
  int WriteItem(std::vector<uint8_t>* bytes) const override;

  // The client of the service's kind (the other one is null).
  OrvWMSclient* GetWmsClient() const { return m_wms.get(); }
  OrvWMTSclient* GetWmtsClient() const { return m_wmts.get(); }

 private:
  std::unique_ptr<OrvWMSclient> m_wms;
  std::unique_ptr<OrvWMTSclient> m_wmts;
};

// The maker of the project's map services (OrvMapServiceMaker): a new
// member for the section.
OrvMapServiceMember* MakeProjectMapService(int32_t section);
