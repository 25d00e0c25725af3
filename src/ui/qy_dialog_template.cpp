/*
 * Holds dialog templates in one process-wide table, grouped by module, and answers lookups by id.
 * Registration appends a module number to a search order that QyFindDialogTemplate walks
 * backwards, so a later module hides the same id in an earlier one. The table owns the templates,
 * and lookups hand out pointers into it.
 */
#include "ui/qy_dialog_template.h"

#include <algorithm>
#include <map>

namespace {

struct ModuleList {
  std::vector<QyResourceModule> order{kQyMainModule};  // registration order
  std::map<QyResourceModule, std::map<unsigned, QyDialogTemplate>> templates;
  // Numbers only go up, so that of a removed module is not handed out again.
  QyResourceModule next = 1;
};

ModuleList& Modules() {
  static ModuleList modules;
  return modules;
}

}  // namespace

const char* QyDialogItemClassName(QyDialogItemKind kind) {
  switch (kind) {
    case QyDialogItemKind::kEdit:
    case QyDialogItemKind::kMultiLineEdit:
      return "Edit";
    case QyDialogItemKind::kStatic:
      return "Static";
    case QyDialogItemKind::kComboBox:
    case QyDialogItemKind::kComboEdit:
      return "ComboBox";
    case QyDialogItemKind::kListBox:
    case QyDialogItemKind::kCheckListBox:
      return "ListBox";
    default:
      return "Button";
  }
}

void QyAddDialogTemplate(QyResourceModule module, QyDialogTemplate dialogTemplate) {
  const unsigned id = dialogTemplate.id;
  Modules().templates[module][id] = std::move(dialogTemplate);
}

QyResourceModule QyRegisterResourceModule() {
  ModuleList& modules = Modules();
  const QyResourceModule module = modules.next++;
  modules.order.push_back(module);
  return module;
}

// Destroys the module's templates, so pointers that QyFindDialogTemplate returned for them become
// invalid. The main module is left alone.
void QyUnregisterResourceModule(QyResourceModule module) {
  if (module == kQyMainModule) return;
  ModuleList& modules = Modules();
  modules.order.erase(std::remove(modules.order.begin(), modules.order.end(), module), modules.order.end());
  modules.templates.erase(module);
}

const QyDialogTemplate* QyFindDialogTemplate(unsigned id) {
  ModuleList& modules = Modules();
  // The main module is first in the order and is searched last.
  for (auto module = modules.order.rbegin(); module != modules.order.rend(); ++module) {
    auto found = modules.templates.find(*module);
    // A module that is registered but not yet given templates has no entry here.
    if (found == modules.templates.end()) continue;
    auto item = found->second.find(id);
    if (item != found->second.end()) return &item->second;
  }
  return nullptr;
}

QyDialogItem QyMakeDialogItem(int id, QyDialogItemKind kind, std::u16string text, int x, int y, int width,
                              int height) {
  QyDialogItem item;
  item.id = id;
  item.kind = kind;
  item.text = std::move(text);
  item.x = x;
  item.y = y;
  item.width = width;
  item.height = height;
  return item;
}
