// What the expression variables and lookups ask of the projects: a layer's
// table by the layer's name, an open project by its title, the current
// layer, the display scale and rotation, and the folders that hold a table
// or a layer. The project module answers them, installed at start-up;
// without it they find nothing.
#pragma once
#include <string>

class OrvBase;
class OrvDb;

class OrvCalcProjects {
 public:
  virtual ~OrvCalcProjects() = default;
  // The table of the object kind of the project's layer of that name (by
  // folder path, then by title); null when there is none.
  virtual OrvDb* LayerTable(OrvBase* project, const char16_t* layer, int kind) = 0;
  // The open project of exactly that title, the list searched from its end.
  virtual OrvBase* OpenProject(const char16_t* title) = 0;
  virtual bool IsCurrentLayer(OrvBase* project, OrvBase* layer) = 0;
  virtual double DisplayScale(OrvBase* project) = 0;
  virtual double ViewRotation(OrvBase* project) = 0;
  // The title of the project folder that holds the table or the layer.
  virtual std::u16string FolderTitle(OrvBase* project, OrvBase* object, bool isTable) = 0;
  // The caption of the last entry for the class code in rendering
  // parameters, looked up in the project and else in the active project:
  // kind 1 the arc pens, 3 the polygon brushes, 2 and 4 the point patterns.
  // LayerRenderCaption reads the parameters the layer names for the kind
  // (by folder path, then by title); RenderCaption those of the title at
  // any depth of the folders. Empty when there is none.
  virtual std::u16string LayerRenderCaption(OrvBase* project, OrvBase* layer, int kind, int code) = 0;
  virtual std::u16string RenderCaption(OrvBase* project, const char16_t* title, int kind, int code) = 0;
};

// Installs the service and answers the one installed before.
OrvCalcProjects* OrvCalcSetProjects(OrvCalcProjects* projects);
