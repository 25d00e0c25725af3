// What the WMS and WMTS tests share: PNG bodies made with Qt, the query of a
// request address as a map of upper-case keys to percent-decoded values, a
// client read from its XML text, and GDAL's tools run against the loopback
// server without GDAL's own caches.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "foundation/qy_file.h"

// A w x h PNG filled with the colour (0xRRGGBB); alpha 255 unless given.
std::string MakePng(int width, int height, unsigned rgb, int alpha = 255);
// Keys upper-cased; values percent-decoded bytes ("+" kept).
std::map<std::string, std::string> QueryOf(const std::string& url);
std::string PercentDecode(const std::string& text);
// The client read from an XML text through its ReadFromFile.
template <typename Client>
std::unique_ptr<Client> ReadClient(const std::string& xml) {
  auto client = std::make_unique<Client>();
  QyFile memory(QyFile::kMemory);
  memory.Write(xml.data(), static_cast<unsigned>(xml.size()));
  memory.SeekToBegin();
  client->ReadFromFile(&memory, static_cast<unsigned>(xml.size()));
  return client;
}
// The XML text a client writes.
template <typename Client>
std::string WrittenXml(const Client& client) {
  QyFile memory(QyFile::kMemory);
  client.WriteXml(&memory);
  std::string text(static_cast<size_t>(memory.GetLength()), '\0');
  memory.SeekToBegin();
  memory.Read(text.data(), static_cast<unsigned>(text.size()));
  return text;
}
// Runs a GDAL tool with the WMS/WMTS caches off; answers its output.
std::string RunGdal(const std::string& arguments);
