// The vector-tile source record: readiness, the address split and the XML
// document kept inside a slot's block.
#include "raster/waline/orv_wvec_tile_info.h"

#include <vector>

#include "core/orv_read_edge.h"
#include "net/qy_xml_parser.h"
#include "net/qy_xml_values.h"
#include "net/qy_xml_write.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"

namespace {

bool Is(const char16_t* name, const char16_t* want) { return name != nullptr && plat::EqualIgnoreCase(name, want); }

// One field of the document: its element and where its value lives.
struct TileInfoField {
  const char16_t* name;
  int32_t OrvWvecTileInfo::*number;
  std::u16string OrvWvecTileInfo::*text;
};

constexpr TileInfoField kFields[] = {
    {u"Ready", &OrvWvecTileInfo::Ready, nullptr},
    {u"BaseUrl", nullptr, &OrvWvecTileInfo::BaseUrl},
    {u"RequestHeader", nullptr, &OrvWvecTileInfo::RequestHeader},
    {u"ZoomMin", &OrvWvecTileInfo::ZoomMin, nullptr},
    {u"ZoomMax", &OrvWvecTileInfo::ZoomMax, nullptr},
    {u"VecType", &OrvWvecTileInfo::VecType, nullptr},
    {u"Title", nullptr, &OrvWvecTileInfo::Title},
    {u"CacheFolder", nullptr, &OrvWvecTileInfo::CacheFolder},
    {u"UseSchema", &OrvWvecTileInfo::UseSchema, nullptr},
    {u"SchemaPath", nullptr, &OrvWvecTileInfo::SchemaPath},
    {u"MaxTileOneTime", &OrvWvecTileInfo::MaxTileOneTime, nullptr},
    {u"NoSaveNav", &OrvWvecTileInfo::NoSaveNav, nullptr},
};

}  // namespace

int OrvWvecTileInfo::IsReady() const {
  return Ready != 0 && !BaseUrl.empty() && VecType >= 0 && ZoomMin >= 0 && ZoomMax > 0 ? 1 : 0;
}

void OrvWvecTileInfo::GetUrlParts(std::u16string* url, std::u16string* name, std::u16string* extension) const {
  OrvSplitTileUrl(BaseUrl, VecType, url, name, extension);
}

void OrvSplitTileUrl(const std::u16string& base, int vecType, std::u16string* url, std::u16string* name,
                     std::u16string* extension) {
  if (base.size() >= 4 && base[base.size() - 4] == u'.') *extension = base.substr(base.size() - 4);
  else *extension = vecType == 1 ? u".pbf" : u".geojson";
  name->clear();
  const size_t brace = base.find(u'{');
  if (brace == 0 || brace == std::u16string::npos) {
    std::u16string plain = base;
    if (!plain.empty() && plain.back() == u'/') plain.pop_back();
    const size_t slash = plain.rfind(u'/');
    *name = slash == std::u16string::npos ? plain : plain.substr(slash + 1);
    *url = plain + u"/";
    return;
  }
  *url = base;
  if (brace < 3) return;
  for (size_t i = brace - 2; i >= 1; --i) {
    if (base[i] != u'/' && base[i] != u'\\') continue;
    *name = base.substr(i + 1, brace - 2 - i);
    for (char16_t cut : {u'&', u'?'}) {
      const size_t at = name->find(cut);
      if (at != std::u16string::npos && at > 0) name->resize(at);
    }
    return;
  }
}

int OrvWvecTileInfo::WriteXmlTo(CFile* file) const {
  if (file == nullptr) return 0;
  QyXmlWrite writer;
  writer.SetFile(file);
  writer.SetEncoding(2);
  writer.BeginElement(u"OrvWvecTileInfo");
  for (const TileInfoField& field : kFields) {
    if (field.number != nullptr) writer.AddElement(field.name, u"%d", this->*field.number);
    else writer.AddElement(field.name, u"%s", (this->*field.text).c_str());
  }
  writer.EndElement(0);
  return 1;
}

void OrvWvecTileInfo::ReadXmlElement(const COXParserElement* element) {
  if (element == nullptr) return;
  const char16_t* name = element->GetName();
  const bool passOn = element->GetParent() == nullptr || Is(name, u"[Root]") || Is(name, u"OrvWvecTileInfo");
  if (passOn) {
    for (int i = 0; i < element->NumObjects(); ++i) {
      const COXParserObject* child = element->GetObject(i);
      if (child != nullptr && child->IsElement()) ReadXmlElement(static_cast<const COXParserElement*>(child));
    }
    return;
  }
  for (const TileInfoField& field : kFields) {
    if (!Is(name, field.name)) continue;
    if (field.number != nullptr) this->*field.number = QyXmlElementInt(element);
    else this->*field.text = QyXmlElementText(element);
    return;
  }
}

int OrvWvecTileInfo::ReadXmlFrom(CFile* file, uint32_t length) {
  if (file == nullptr) return 0;
  // A length read from the file is bounded by what the file still holds.
  const uint64_t position = file->GetPosition(), size = file->GetLength();
  if (length > (size > position ? size - position : 0)) return 0;
  std::vector<unsigned char> bytes(length);
  if (!OrvReadEdge(nullptr, [&]() -> int {
    if (length != 0 && file->Read(bytes.data(), length) != length) return 0;
    return 1;
  }))
    return 0;
  QyXmlParser parser;
  if (length == 0 || parser.ParseBuffer(bytes.data(), length) == 0 || parser.GetRoot() == nullptr) return 0;
  OrvWvecTileInfo read = *this;
  read.ReadXmlElement(parser.GetRoot());
  *this = read;
  return 1;
}
