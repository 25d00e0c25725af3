#include "app/gui/app_panes.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/command_defs.h"
#include "ui/gui/command_button_bar.h"
#include "core/orv_base.h"
#include "project/orv_mgr.h"

namespace {

QLabel* MakeArea(QWidget* parent, const QString& name, const QString& text) {
  auto* area = new QLabel(text, parent);
  area->setObjectName(name);
  area->setAlignment(Qt::AlignCenter);
  area->setAutoFillBackground(true);
  area->setStyleSheet("background-color: white; color: #808080;");
  area->setMinimumSize(1, 1);
  return area;
}

}  // namespace

DbListWnd::DbListWnd(const CommandDefs& defs, int screenDpi, QWidget* parent) : QWidget(parent) {
  setObjectName("DbListWnd");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new CommandButtonBar(defs, 301, 350, screenDpi,
                                         [this](int id, const std::u16string& command) {
                                           RunCommandString(command, id, executor_, nullptr);
                                         },
                                         this));
  column->addWidget(MakeArea(this, "RecordArea", QString::fromUtf16(u"調査票")), 1);
}

MapCtrlWnd::MapCtrlWnd(const CommandDefs& defs, int screenDpi, DbListWnd* records, QWidget* parent)
    : QWidget(parent), records_(records) {
  setObjectName("MapCtrlWnd");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto run = [this](int id, const std::u16string& command) { RunCommandString(command, id); };
  column->addWidget(new CommandButtonBar(defs, 101, 150, screenDpi, run, this));
  view_ = MakeArea(this, "MapView", QString::fromUtf16(u"プロジェクトが開かれていません"));
  column->addWidget(view_, 1);
  column->addWidget(new CommandButtonBar(defs, 201, 250, screenDpi, run, this));
}

int MapCtrlWnd::RunCommandString(const std::u16string& text, int buttonId) {
  return ::RunCommandString(text, buttonId, executor_, records_ ? &records_->Executor() : nullptr);
}

void MapCtrlWnd::SetProject(OrvMgr* project) {
  if (auto* label = qobject_cast<QLabel*>(view_))
    label->setText(project ? QString::fromStdU16String(project->GetTitle()) : QString::fromUtf16(u"プロジェクトが開かれていません"));
}
