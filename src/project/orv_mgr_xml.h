// What the project's XML writer and reader share: the element names of the
// folder trees, the key texts of the coded parts (settings, so that a site
// can choose its own), and the folder form written and read for any folder
// tree.
#pragma once
#include <string>
#include <vector>

class COXParserElement;
class OrvBase;
class OrvFolderBase;
class OrvXmlWrite;

// The key under which an encoded project script is stored ("OrvMgr",
// "XmlScriptKey"), and the keys of a background server project's user name
// and password ("BkConnectKey", "BkPasswordKey").
std::u16string OrvProjectXmlScriptKey();
std::u16string OrvProjectXmlConnectKey();
std::u16string OrvProjectXmlPasswordKey();
// A connection value of a background server project as the form holds it:
// its UTF-16LE bytes letter-coded under the key (uncompressed), and back.
// An empty text stays empty; a text that does not decode gives empty.
std::u16string OrvCodeProjectXmlText(const std::u16string& text, const std::u16string& key);
std::u16string OrvDecodeProjectXmlText(const std::u16string& coded, const std::u16string& key);

// The names of one folder tree's elements.
struct OrvFolderXmlNames {
  const char16_t* root;
  const char16_t* folder;
  const char16_t* item;
};
inline constexpr OrvFolderXmlNames kOrvLayerFolderXml = {u"RootLayerFolder", u"LayerFolder", u"LayerItem"};
inline constexpr OrvFolderXmlNames kOrvDbFolderXml = {u"RootDbFolder", u"DbFolder", u"DbItem"};

// One element per folder: title, own item count and subfolder count, the
// subfolders' elements, then one line per own item. Entries that are no
// longer live are counted and listed under an empty title.
void OrvWriteFolderXml(OrvXmlWrite* writer, int level, const OrvFolderBase* folder, const char16_t* name,
                       const OrvFolderXmlNames& names);
// Empties the tree into a queue in tree order, then gives each folder of
// the element's form its title and its share of the queue, making the
// subfolders; clears the tree's modified state, items included. Members
// the form gives no folder stay in the root folder.
void OrvReadFolderTreeXml(const COXParserElement* element, OrvFolderBase* root, const OrvFolderXmlNames& names);
