#include "app/gui/app_panes.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/app_images.h"
#include "app/gui/app_map_shell.h"
#include "mapview/map_command_codes.h"
#include "ui/command_defs.h"
#include "ui/gui/command_button_bar.h"

DbListPanePlaceholder::DbListPanePlaceholder(const CommandDefs& defs, int screenDpi, QWidget* parent) : QWidget(parent) {
  setObjectName("DbListWnd");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The pane knows no command of its own yet, so its buttons' strings run
  // exactly as they would through its executor: every name ends at the map.
  column->addWidget(new CommandButtonBar(
      defs, 301, 350, screenDpi,
      [this](int id, const std::u16string& command) {
        if (map_) map_->RunCommandString(command, id);
      },
      FindAppImageFile, this));
  auto* area = new QLabel(QString::fromUtf16(u"調査票"), this);
  area->setObjectName("RecordArea");
  area->setAlignment(Qt::AlignCenter);
  area->setAutoFillBackground(true);
  area->setStyleSheet("background-color: white; color: #808080;");
  area->setMinimumSize(1, 1);
  column->addWidget(area, 1);
}

int DbListPanePlaceholder::ExecuteCommand(int32_t id, std::vector<std::u16string>& tokens) {
  if (tokens.empty()) return command_result::kEmptyOrOutOfRange;
  if (IsHandedOver(id) || !map_) return command_result::kNoSuchCommand;
  return map_->ExecuteCommand(WithHandedOver(id), tokens);
}

int DbListPanePlaceholder::QueryCommandState(int32_t id, std::vector<std::u16string>& tokens) {
  if (tokens.empty()) return command_state::kDisabled;
  if (IsHandedOver(id) || !map_) return command_state::kUnknown;
  return map_->QueryCommandState(WithHandedOver(id), tokens);
}

MapCtrlWnd* CreateMapCtrlWnd(const CommandDefs& defs, int screenDpi, DbListPanePlaceholder* records, QWidget* parent) {
  // The shell holds no state of its own: one serves every map window.
  static AppMapShell shell;
  auto* map = new MapCtrlWnd(defs, screenDpi, FindAppImageFile, shell, parent);
  map->SetRecordPane(records);
  if (records) records->SetMapWindow(map);
  return map;
}
