// The project's XML form, reading: the child factory that makes each
// member as its element starts, the element reader that takes the parts
// the project holds itself, the folder trees of layers and tables, and the
// background projects, which are opened from the files their elements
// name.
#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_base_parser.h"
#include "core/orv_error_codes.h"
#include "foundation/qy_file.h"
#include "foundation/qy_path.h"
#include "core/orv_xml_write.h"
#include "net/xml_text_compare.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "net/qy_xml_values.h"
#include "project/folder_tree.h"
#include "net/net_connect_params.h"
#include "project/orv_mgr.h"
#include "project/orv_mgr_xml.h"
#include "project/orv_print_info_member.h"
#include "project/orv_sketch_codec.h"
#include "project/project_file_layout.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "raster/orv_wai.h"
#include "raster/waline/orv_waline.h"
#include "raster/tin/orv_tin.h"
#include "render/symbology/render_params.h"

namespace {

// Background projects being opened from inside a project's XML form; a
// project file that names itself (or a ring of files) stops here.
int g_backgroundReadDepth = 0;
constexpr int kMaxBackgroundReadDepth = 3;

bool Is(const char16_t* name, const char16_t* wanted) { return name && XmlEqualsNoCase(name, wanted); }

template <class Visit>
void ForEachChildElement(const COXParserElement* element, Visit visit) {
  const int count = element->NumObjects();
  for (int i = 0; i < count; ++i) {
    COXParserObject* child = element->GetObject(i);
    if (child && child->IsElement()) visit(static_cast<COXParserElement*>(child));
  }
}

const COXParserElement* FirstChildNamed(const COXParserElement* element, const char16_t* name) {
  const COXParserElement* found = nullptr;
  ForEachChildElement(element, [&](const COXParserElement* child) {
    if (!found && Is(child->GetName(), name)) found = child;
  });
  return found;
}

// A display mode whose element was kept whole in the parsed tree: its parts
// are handed to the mode in document order, as the parser would have.
void ReadKeptDispMode(const COXParserElement* element, OrvDispMode* mode, OrvBaseParser* parser) {
  ForEachChildElement(element, [&](COXParserElement* child) { mode->ReadXml(child, parser); });
  mode->OnXmlReadEnd(parser);
}

void ReadFolderXml(const COXParserElement* element, OrvFolderBase* folder, std::vector<OrvBase*>& queue,
                   size_t& next, const OrvFolderXmlNames& names) {
  const int attributes = element->NumAttributes();
  for (int i = 0; i < attributes; ++i) {
    const COXAttribute* attribute = element->GetAttribute(i);
    if (Is(attribute->GetName(), u"Title")) {
      folder->SetTitle(QyXmlAttrText(attribute).c_str());
    } else if (Is(attribute->GetName(), u"Items")) {
      const int count = QyXmlAttrInt(attribute);
      for (int k = 0; k < count && next < queue.size(); ++k) {
        if (OrvBase* item = queue[next]) folder->AddItem(item);
        queue[next++] = nullptr;
      }
    }
  }
  ForEachChildElement(element, [&](const COXParserElement* child) {
    if (!Is(child->GetName(), names.folder)) return;
    OrvFolderBase* sub = folder->GetFolderClass().newFolder(0);
    if (!folder->AddSubfolder(sub)) {
      delete sub;
      return;
    }
    ReadFolderXml(child, sub, queue, next, names);
  });
}

}  // namespace

void OrvReadFolderTreeXml(const COXParserElement* element, OrvFolderBase* root, const OrvFolderXmlNames& names) {
  std::vector<OrvBase*> queue;
  root->CollectItems(queue);
  for (OrvBase* item : queue) root->RemoveItemById(static_cast<uint32_t>(item->GetObjectId()), 0);
  size_t next = 0;
  ReadFolderXml(element, root, queue, next, names);
  // Members that the counts gave no folder stay in the project.
  for (OrvBase* item : queue)
    if (item) root->AddItem(item);
  root->SetModified(0, 1, kOrvFolderAllLevels);
}

void OrvMgr::OnXmlChildElement(COXParserElement* element, OrvBaseParser* parser) {
  if (element == nullptr || parser == nullptr) return;
  const char16_t* name = element->GetName();
  if (Is(name, u"OrvLayer")) {
    auto* layer = new OrvLayer();
    if (!m_layerFolder->AddItem(layer)) {
      delete layer;
      return;
    }
    parser->PushTarget(layer);
  } else if (Is(name, u"OrvDb")) {
    auto* table = new OrvDb();
    if (!m_dbFolder->AddItem(table)) {
      delete table;
      return;
    }
    parser->PushTarget(table);
  } else if (Is(name, u"RenderParams")) {
    auto* params = new RenderParams();
    AddRenderParams(params);
    parser->PushTarget(params);
  } else if (Is(name, u"OrvDispMode")) {
    if (!parser->IsInside(u"OrvProject", 2)) return;
    auto* mode = new OrvDispMode();
    AddDisplayMode(mode, 0);
    parser->PushTarget(mode);
  } else if (Is(name, u"IndexMap") || Is(name, u"ThumbnailImage")) {
    auto* image = new OrvImage();
    if (Is(name, u"IndexMap"))
      SetIndexMap(image);
    else
      SetThumbnail(image);
    parser->PushTarget(image);
  } else if (Is(name, u"SystemPalette")) {
    delete m_systemPalette;
    m_systemPalette = new RenderParams();
    m_systemPalette->SetOwnerProject(this);
    parser->PushTarget(m_systemPalette);
  } else if (Is(name, u"OrvQShape")) {
    const OrvSketchCodec& codec = OrvGetQuickShapeCodec();
    if (codec.make == nullptr) return;
    OrvBase* container = codec.make();
    SetDrawingMember(kOrvSectionQShape, container, {});
    parser->PushTarget(container);
  } else if (Is(name, u"OrvPicture")) {
    auto* picture = new OrvPicture();
    picture->SetOwnerProject(this);
    parser->PushTarget(picture);
    AddPicture(picture);
  } else if (Is(name, u"AreaMap")) {
    // The area map owns the tables it reads, as every project reader's
    // project does.
    auto* areaMap = new OrvMgr(1);
    parser->PushTarget(areaMap);
    SetAreaMap(areaMap);
  } else if (Is(name, u"OrvHMeshProject")) {
    auto* mesh = new OrvHMeshMgr();
    parser->PushTarget(mesh);
    SetHMeshMgr(mesh);
  } else if (Is(name, u"OrvWai")) {
    if (m_wai) parser->PushTarget(m_wai);
  } else if (Is(name, u"OrvWaLine")) {
    if (m_waLine) parser->PushTarget(m_waLine);
  } else if (Is(name, u"OrvTin")) {
    auto* tin = new OrvTin();
    parser->PushTarget(tin);
    SetTin(tin);
  } else if (Is(name, u"OrvPrintInfo")) {
    // Print settings are read back into the print-setting folder.
    if (!parser->IsInside(u"OrvPrintInfos", 1)) return;
    OrvPrintInfoMember* info = OrvMakePrintInfoMember();
    if (info == nullptr) return;
    if (!m_printInfoFolder->AddItem(info)) {
      delete info;
      return;
    }
    parser->PushTarget(info);
  }
}

int OrvMgr::ReadXml(COXParserElement* element, OrvBaseParser* parser) {
  if (element == nullptr || parser == nullptr) return 0;
  const char16_t* name = element->GetName();
  if (Is(name, u"OrvProject")) {
    OnXmlReadEnd(parser);
    return 1;
  }
  if (Is(name, u"Title") && parser->IsInside(u"OrvProject", 1)) {
    m_title = QyXmlElementText(element);
    return 1;
  }
  if (Is(name, u"Memo") && parser->IsInside(u"OrvProject", 1)) {
    std::u16string memo;
    OrvXmlReadMemo(element, &memo);
    SetMemo(memo);
    return 1;
  }
  if (Is(name, u"OrvLayers")) {
    const int attributes = element->NumAttributes();
    for (int i = 0; i < attributes; ++i) {
      const COXAttribute* attribute = element->GetAttribute(i);
      if (!Is(attribute->GetName(), u"CurLayerPos")) continue;
      const int position = QyXmlAttrInt(attribute);
      if (position >= 0) SetCurrentLayer(static_cast<uint32_t>(position), 1);
    }
    return 0;
  }
  if (Is(name, kOrvLayerFolderXml.root)) {
    OrvReadFolderTreeXml(element, m_layerFolder, kOrvLayerFolderXml);
    return 1;
  }
  if (Is(name, kOrvDbFolderXml.root)) {
    OrvReadFolderTreeXml(element, m_dbFolder, kOrvDbFolderXml);
    return 1;
  }
  if (Is(name, u"OrvRenderParams")) {
    m_renderFolder->SetModified(0, 0, kOrvFolderAllLevels);
    return 1;
  }
  if (Is(name, u"OrvDispModes")) {
    // The first mode is the current one; the others stay saved modes.
    if (OrvDispMode* first = GetDisplayModeAt(0)) {
      RemoveDisplayMode(0, 1, 0);
      SetDisplayMode(first);
      delete first;
    }
    m_dispModeFolder->SetModified(0, 0, kOrvFolderAllLevels);
    return 1;
  }
  if (Is(name, u"SystemEnvParams")) {
    m_sysEnv.ReadXml(element);
    return 0;
  }
  if (Is(name, u"SystemPalette") || Is(name, u"IndexMap") || Is(name, u"ThumbnailImage")) return 1;
  if (Is(name, u"ProjectScript")) {
    ForEachChildElement(element, [&](const COXParserElement* script) {
      if (!Is(script->GetName(), u"Script")) return;
      int encoded = 0;
      const int attributes = script->NumAttributes();
      for (int i = 0; i < attributes; ++i)
        if (Is(script->GetAttribute(i)->GetName(), u"Encode")) encoded = QyXmlAttrInt(script->GetAttribute(i));
      std::u16string text;
      if (encoded) {
        const std::u16string key = OrvProjectXmlScriptKey();
        QyXmlReadBlobText(script, 1, key.c_str(), text);
      } else {
        OrvXmlReadCDataBlock(script, &text);
      }
      SetScriptText(text.c_str(), m_scriptFlags);
    });
    return 1;
  }
  if (Is(name, u"BkProject") && parser->IsInside(u"BkProjects", 1)) {
    ReadBackgroundProjectXml(element, parser);
    return 1;
  }
  if (Is(name, u"OrvPicture") && parser->IsInside(u"OrvPictures", 1)) {
    // A picture reads its parts from its own completed element, which the
    // parser hands to the project once the picture's target has ended: the
    // picture made for it is the last of the root folder.
    const auto& entries = m_pictureFolder->GetEntries();
    if (!entries.empty() && m_pictureFolder->IsLiveEntry(entries.back())) entries.back().item->ReadXml(element, parser);
    return 1;
  }
  if (Is(name, u"OrvTin") && parser->IsInside(u"OrvProject", 1)) {
    // The TIN, too, reads its parts from its completed element.
    if (OrvTin* tin = GetFirstTin()) tin->ReadXml(element, parser);
    return 1;
  }
  if (Is(name, u"OrvPictures") || Is(name, u"BkProjects") || Is(name, u"OrvPrintInfos")) return 1;
  return 0;
}

void OrvMgr::OnXmlChildBegin(COXParserElement*, OrvBaseParser*) {}

void OrvMgr::OnXmlReadEnd(OrvBaseParser*) {
  RebuildLayerList();
  if (m_systemPalette) m_systemPalette->SetModified(0);
  // What the reader put into the folders is as read, not changed.
  m_backgroundFolder->SetModified(0, 0, kOrvFolderAllLevels);
  m_printInfoFolder->SetModified(0, 1, kOrvFolderAllLevels);
  SetModified(0);
}

void OrvMgr::ReadBackgroundProjectXml(const COXParserElement* element, OrvBaseParser* parser) {
  auto background = std::make_unique<OrvMgr>(1);
  int opened = 0;
  std::u16string path;
  if (const COXParserElement* connect = FirstChildNamed(element, u"HttpConnect")) {
    // A server project: its connection as the form names it, the project
    // fetched through it.
    auto params = std::make_unique<NetConnectParams>();
    const std::u16string connectKey = OrvProjectXmlConnectKey();
    const int attributes = connect->NumAttributes();
    for (int i = 0; i < attributes; ++i) {
      const COXAttribute* attribute = connect->GetAttribute(i);
      const std::u16string value = QyXmlAttrText(attribute);
      if (Is(attribute->GetName(), u"Url"))
        params->Url = value;
      else if (Is(attribute->GetName(), u"UserName"))
        params->UserName = OrvDecodeProjectXmlText(value, connectKey);
      else if (Is(attribute->GetName(), u"Password"))
        params->Password =
            OrvDecodeProjectXmlText(OrvDecodeProjectXmlText(value, connectKey), OrvProjectXmlPasswordKey());
      else if (Is(attribute->GetName(), u"HttpOrgPath"))
        params->HttpOrgPath = value;
    }
    if (!params->IsNetProject()) return;
    background->SetNetConnectParams(params.release());
    path = background->GetNetConnectParams()->HttpOrgPath;
    if (g_backgroundReadDepth < kMaxBackgroundReadDepth) {
      ++g_backgroundReadDepth;
      std::unique_ptr<QyFile> fetched(background->OpenNetworkFile(nullptr, 0, nullptr));
      if (fetched) {
        fetched->SeekToBegin();
        int code = 0;
        opened = background->ReadProjectSections(fetched.get(), &code, nullptr, 0xFF7FFFFFu) ||
                 code == kOrvErrorNoLayers;
      }
      --g_backgroundReadDepth;
    }
  } else {
    const COXParserElement* pathElement = FirstChildNamed(element, u"FilePath");
    if (pathElement == nullptr) return;
    const std::u16string stored = QyXmlElementText(pathElement);
    if (stored.empty()) return;
    // A relative name is taken against the folder of the document.
    path = QyMakeAbsolutePath(stored, parser->GetBasePath());
    if (g_backgroundReadDepth < kMaxBackgroundReadDepth) {
      ++g_backgroundReadDepth;
      int code = 0;
      opened = background->OpenFile(path, &code, nullptr) || code == kOrvErrorNoLayers;
      --g_backgroundReadDepth;
    }
    background->SetPathName(path.c_str());
  }
  if (const COXParserElement* status = FirstChildNamed(element, u"Status"))
    background->SetStatus(QyXmlElementInt(status));
  if (const COXParserElement* modes = FirstChildNamed(element, u"BkProjectDispModes")) {
    bool first = true;
    ForEachChildElement(modes, [&](const COXParserElement* child) {
      if (!Is(child->GetName(), u"OrvDispMode")) return;
      auto mode = std::make_unique<OrvDispMode>();
      ReadKeptDispMode(child, mode.get(), parser);
      if (first) {
        background->ClearDispModes(1);
        background->GetDispMode()->CopyFrom(mode.get());
        first = false;
      } else {
        background->AddDisplayMode(mode.release(), 0);
      }
    });
  }
  background->ClearModified();
  if (!opened) AddUnloadedMember(path);
  background->SetOwnerProject(this);
  m_backgroundFolder->AddItem(background.release());
}
