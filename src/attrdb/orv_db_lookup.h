// Lookup of an attribute table by the name a linked field gives: a bare
// title, a title with a folder path, or a path that starts at a layer. Every
// table of the process is searched, in ascending object-id order, in up to
// six kinds of match, most specific first:
//   1 a table of no layer whose full name in its project's table folders
//     equals a name that begins with a backslash;
//   2 a layer's table named "<layer full name>\<title>" or "\<layer title>\<title>";
//   3 a table of no layer whose title is the name without a leading backslash;
//   4 a layer's table whose title is the whole name (no leading backslash);
//   5 a table of no layer whose title is the name's last part (the name
//     holding a backslash);
//   6 a layer's table likewise (no leading backslash).
// Names compare exactly when bit 1 of the DbLinkSearchEx setting is set,
// otherwise ignoring case.
#pragma once
#include <string>

class OrvBase;
class OrvDb;

// What the lookup asks of the layers and the projects' folder trees.
class OrvDbNameContext {
 public:
  virtual ~OrvDbNameContext() = default;
  // Whether the layer is still registered.
  virtual bool IsLayerRegistered(const OrvBase* layer) = 0;
  // The layer's full name in its project's layer folder tree (empty when it
  // has none).
  virtual std::u16string LayerFullName(const OrvBase* layer) = 0;
  // The table's full name in its project's table folder tree.
  virtual std::u16string TableFullName(const OrvDb* table) = 0;
};

// Installs the context in force (null: a layer counts as registered while its
// table names it, and no folder full names are known) and answers the one
// installed before. The project module's is installed at start-up.
OrvDbNameContext* OrvSetDbNameContext(OrvDbNameContext* context);
OrvDbNameContext* OrvGetDbNameContext();

// Kinds 1 to 4, and 5 and 6 with flags bit 0; the first table found or null.
OrvDb* OrvFindDbByName(const char16_t* name, int excludeId, int flags);
// The first table in registry order that matches in the kind, or null.
OrvDb* OrvFindDbByNameKind(int kind, const char16_t* name, int excludeId);
