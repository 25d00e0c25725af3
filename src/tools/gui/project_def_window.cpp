/*
 * Builds and runs three modal tool windows: one creates a survey project, one adds fields to
 * existing projects, one merges finished projects. Each function makes a tool object, fills the
 * widgets from its fields, and on the run button copies the widgets back into those fields before
 * calling the tool. The helpers at the top supply the path rows, project lists and buttons. The
 * merge tool is called through a wrapping host that shows progress and handles window events
 * during the run, so its state flags decide what the cancel button does.
 */
#include "tools/gui/project_def_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "exchange/cad/cad_converter.h"
#include "foundation/qy_profile_values.h"
#include "platform/gui/plat_controls.h"
#include "platform/plat_shell_open.h"
#include "raster/pdf_rasterise.h"
#include "tools/gui/bk_image_dlg.h"
#include "tools/merge_project.h"
#include "tools/new_project.h"
#include "tools/project_def_host.h"
#include "tools/update_project.h"
#include "ui/gui/qy_file_dialogs.h"
#include "ui/gui/qy_list_controls.h"

namespace {

// The update tool's list of project files.
constexpr int kUpdateProjectListId = 3501;
// The path edits of the tools' templates and their file filters.
constexpr int kDefinitionEditId = 3110, kTargetEditId = 3111, kKmlEditId = 3112, kBaseEditId = 3115;
constexpr int kMergeTargetEditId = 3101;
constexpr char16_t kDefinitionFilter[] = u"定義ファイル(*.txt)|*.txt||";
// The extension .orvs of the second entry is also what the new-project and merge windows test to
// enable their password edits, so the two have to change together.
constexpr char16_t kProjectSaveFilter[] =
    u"プロジェクト保存先(*.orv)|*.orv|パスワード保護プロジェクト保存先(*.orvs)|*.orvs||";

// Q and U convert between the tools' strings and Qt's; both sides are UTF-16, so Japanese paths
// pass through unchanged.
QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }
std::u16string U(const QString& text) { return text.toStdU16String(); }

// A path edit (with its control id) and its file-choosing button: the
// program's file dialog with the filter ("description|patterns|...||") and
// the title, for a file to open or a place to save.
QLineEdit* AddPathRow(QFormLayout* form, const QString& label, const std::u16string& value,
                      const std::u16string& filter, const std::u16string& title, bool save, int controlId) {
  // Created without a parent: the form takes the row over in addRow below, and the row's layout
  // does the same for the edit and the button.
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* edit = new QLineEdit(Q(value));
  plat::SetControlId(edit, controlId);
  auto* browse = new QPushButton(QStringLiteral("..."));
  layout->addWidget(edit, 1);
  layout->addWidget(browse);
  // filter and title are captured by value because the references end when AddPathRow returns,
  // while the button can be clicked until the window closes. The edit is the connection's context,
  // so the connection ends with it.
  QObject::connect(browse, &QPushButton::clicked, edit, [edit, filter, title, save] {
    QyPickRequest request;
    request.kind = save ? QyPickKind::kSaveFile : QyPickKind::kOpenFile;
    request.proposedName = U(edit->text());
    request.filter = filter;
    request.title = title;
    const std::u16string path = QyPick(edit, request);
    // An empty answer keeps the typed path. Setting a new one emits textChanged, which is how a
    // chosen .orvs target switches the password edit on.
    if (!path.empty()) edit->setText(Q(path));
  });
  form->addRow(label, row);
  return edit;
}

// A list of project files with "追加..." and "解除".
// The project list (a path list that accepts dropped files) with its 追加...
// and 解除 buttons.
QyPathListBox* AddProjectList(QVBoxLayout* layout, const QString& label, const std::vector<std::u16string>& paths,
                              const char16_t* section) {
  layout->addWidget(new QLabel(label));
  auto* list = new QyPathListBox;
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  for (const std::u16string& path : paths) list->AddString(Q(path));
  layout->addWidget(list, 1);
  auto* buttons = new QHBoxLayout;
  auto* add = new QPushButton(QStringLiteral("追加..."));
  auto* remove = new QPushButton(QStringLiteral("解除"));
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  // Nothing is selected yet and the signal below comes only when the selection changes, so the
  // starting state has to be set by hand.
  remove->setEnabled(false);
  QObject::connect(list, &QListWidget::itemSelectionChanged, remove,
                   [list, remove] { remove->setEnabled(!list->selectedItems().isEmpty()); });
  // Several projects at once, from where the last choice was made; the
  // first chosen is remembered as that place.
  QObject::connect(add, &QPushButton::clicked, list, [list, section] {
    // section is captured as a bare pointer, so a caller must pass a string that outlives the
    // list; both callers give a static member of their tool class.
    QyPickRequest request;
    request.kind = QyPickKind::kOpenFiles;
    request.filter = u"プロジェクトファイル(*.orv *.orvs)|*.orv;*.orvs||";
    request.defaultExtension = u"orv";
    request.proposedName = QyGetProfileString(section, u"Path", u"");
    const std::vector<std::u16string> chosen = QyPickFiles(list, request);
    // Leaving here on an empty choice also keeps the remembered place, since the profile is
    // written only afterwards.
    if (chosen.empty()) return;
    QyWriteProfileString(section, u"Path", chosen.front().c_str());
    for (const std::u16string& file : chosen) list->AddString(Q(file));
  });
  // Deleting an item takes it out of its list widget. selectedItems() returns a separate list, so
  // the loop is not disturbed by the rows that vanish.
  QObject::connect(remove, &QPushButton::clicked, list, [list] { qDeleteAll(list->selectedItems()); });
  return list;
}

// The item text is the whole path, so the rows themselves are the data and are read back in the
// order shown. An empty list gives an empty vector, which is passed to the tool as it is.
std::vector<std::u16string> Paths(const QListWidget* list) {
  std::vector<std::u16string> paths;
  for (int i = 0; i < list->count(); ++i) paths.push_back(U(list->item(i)->text()));
  return paths;
}

// The caller has to add the returned layout to the window and connect *run, which has no handler
// yet. The other button rejects the dialog at once, which makes exec() return Rejected.
QHBoxLayout* RunButtons(QDialog* dialog, const QString& runText, QPushButton** run) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  *run = new QPushButton(runText);
  auto* close = new QPushButton(QStringLiteral("閉じる"));
  buttons->addWidget(*run);
  buttons->addWidget(close);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  return buttons;
}

// The merge window's progress: its bar and text, its controls disabled
// while a run goes on, and the cancel request of its close button or
// Escape; everything else goes to the application's host.
class MergeRunHost : public ProjectToolHost {
 public:
  // The widgets are borrowed, not owned: they belong to the dialog, which must outlive the calls
  // to Begin, End and Progress. The same holds for the application's host, kept by reference.
  MergeRunHost(ProjectToolHost& app, QProgressBar* bar, QLabel* text, std::vector<QWidget*> controls)
      : app_(app), bar_(bar), text_(text), controls_(std::move(controls)) {}
  void Begin() {
    busy = true;
    // A request left over from an earlier run would otherwise stop this one at its first Progress
    // call.
    cancelRequest = false;
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->show();
    text_->clear();
    text_->show();
    // The run button has to be among these controls: Progress handles events in the middle of a
    // run, and a second click would start a run inside the first. The cancel button has to stay
    // out of them, or nobody could stop the run.
    for (QWidget* control : controls_) control->setEnabled(false);
  }
  // Once busy is false the cancel button closes the window again instead of asking for a stop.
  void End() {
    busy = false;
    bar_->hide();
    text_->hide();
    for (QWidget* control : controls_) control->setEnabled(true);
  }
  void Inform(const std::u16string& text) override { app_.Inform(text); }
  bool AskYesNo(const std::u16string& text) override { return app_.AskYesNo(text); }
  void Notice(const std::u16string& text, int seconds) override { app_.Notice(text, seconds); }
  bool AskPassword(const std::u16string& path, std::u16string* password) override {
    return app_.AskPassword(path, password);
  }
  void SetProgressText(const std::u16string& text) override { text_->setText(Q(text)); }
  // Returns true to ask the tool to stop. The bar runs from 0 to 100: 50 done of 200 gives 50 *
  // 100 / 200 = 25, and 1 of 3 gives 33. The product is formed in long long and narrowed only
  // after the division; a total of 0 shows 0 instead of dividing by zero.
  bool Progress(long long done, long long total) override {
    bar_->setValue(total > 0 ? static_cast<int>(done * 100 / total) : 0);
    // The tool runs on the window's own thread, so this is where the bar repaints and a click on
    // cancel is delivered. It must come before the return, so that a click handled here already
    // counts in this answer.
    QCoreApplication::processEvents();
    return cancelRequest;
  }
  // Drops a pending request, so the next Progress returns false unless cancel is clicked again by
  // then.
  void ClearCancel() override { cancelRequest = false; }
  void PumpMessages() override { app_.PumpMessages(); }

  // Read directly by the merge window's cancel handler, which also sets cancelRequest.
  bool busy = false;
  bool cancelRequest = false;

 private:
  ProjectToolHost& app_;
  QProgressBar* bar_;
  QLabel* text_;
  std::vector<QWidget*> controls_;
};

}  // namespace

int RunNewProjectWindow(OrvMgr& systemProject, const std::u16string& systemProjectPath, ProjectToolHost& host,
                        QWidget* parent) {
  // Declared before the dialog and so destroyed after it: the button handlers refer to the tool,
  // and their connections go away with the dialog first.
  CNewPrjDlg tool;
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Velunor2  新規プロジェクト生成ツール"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("新しく現場調査用プロジェクトを生成します")));
  auto* form = new QFormLayout;
  layout->addLayout(form);
  QLineEdit* def = AddPathRow(form, QStringLiteral("編集された定義ファイル（テキスト形式）"), tool.defPath,
                              kDefinitionFilter, u"定義ファイル", false, kDefinitionEditId);
  auto* zone = new QComboBox;
  zone->addItem(QStringLiteral(" 経緯度座標"));
  // The position in the combo box is the value stored in tool.kei: 0 is latitude and longitude,
  // and 1 to 19 are the plane zones, so index 9 shows "09 系". An entry inserted or reordered here
  // would change the meaning of the stored number.
  for (int z = 1; z <= 19; ++z) zone->addItem(QString::asprintf(" %02d 系", z));
  zone->setCurrentIndex(tool.kei);
  form->addRow(QStringLiteral("座標系"), zone);
  QLineEdit* target = AddPathRow(form, QStringLiteral("プロジェクトファイル保存先"), tool.targetPath, kProjectSaveFilter,
                                 u"プロジェクトファイル保存先", true, kTargetEditId);
  auto* password = new QLineEdit;
  password->setEchoMode(QLineEdit::Password);
  form->addRow(QStringLiteral("パスワード"), password);
  auto* uid = new QLineEdit(Q(tool.uid));
  form->addRow(QStringLiteral("UID（調査対象物の通し番号）の開始番号"), uid);
  auto* radios = new QButtonGroup(&dialog);
  const QString radioTexts[] = {QStringLiteral("データ領域指定KMLファイル"), QStringLiteral("データ領域指定URL"),
                                QStringLiteral("任意の座標のCADデータ・画像ファイルをベースにする")};
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(radioTexts[i]);
    // The button id is the number of the data source, used as tool.radio and in the comparisons
    // below: 0 for the KML file, 1 for the URL, 2 for the CAD drawing or image. The order of
    // radioTexts must match it.
    radios->addButton(radio, i);
    form->addRow(radio);
    if (i == tool.radio) radio->setChecked(true);
  }
  QLineEdit* kml = AddPathRow(form, QStringLiteral("KML"), tool.kml, u"KMLファイル(*.kml *.kmz)|*.kml;*.kmz||",
                              u"初期表示位置KMLファイル", false, kKmlEditId);
  auto* url = new QLineEdit(Q(tool.mapUrl));
  form->addRow(QStringLiteral("URL"), url);
  // The GSI web map in the browser, to find the address of the area.
  auto* site = new QPushButton(QStringLiteral("地理院地図サイト参照..."));
  form->addRow(QString(), site);
  QObject::connect(site, &QPushButton::clicked, &dialog, [&tool] {
    // Qt stacks override cursors, so this needs exactly one restore after the browser has been
    // asked to open the page.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    plat::ShellOpen(tool.siteUrl);
    QApplication::restoreOverrideCursor();
  });
  // DWG drawings are offered only when a converter program is configured.
  const std::u16string cadFilter = IsCadConverterAvailable()
                                       ? u"CADファイル(DXF/DWG/SXF)|*.dxf;*.dwg;*.sfc;*.p21|"
                                       : u"CADファイル(DXF/SXF)|*.dxf;*.sfc;*.p21|";
  // PDF pages are offered only when Ghostscript is there to rasterise them.
  const std::u16string imageFilter = PdfIsGhostscriptAvailable()
                                         ? u"画像ファイル(TIFF/JPEG/PNG/PDF)|*.tif;*.jpg;*.pdf;*.png||"
                                         : u"画像ファイル(TIFF/JPEG/PNG)|*.tif;*.jpg;*.png||";
  // cadFilter ends in a single bar because imageFilter follows it and brings the closing "||";
  // joined, they make one filter with two entries.
  QLineEdit* base = AddPathRow(form, QStringLiteral("CAD・画像"), tool.dxf, cadFilter + imageFilter, u"", false,
                               kBaseEditId);
  auto* tiles = new QCheckBox(QStringLiteral("該当領域の地理院地図を予めダウンロードしておく"));
  auto* pyramid = new QCheckBox(QStringLiteral("（個別タイルではなく）ピラミッド型TIFFファイルに統合する"));
  auto* roads = new QCheckBox(QStringLiteral("該当領域の道路中心線タイルを予めダウンロードしておく"));
  auto* images = new QCheckBox(QStringLiteral("他の座標付画像データ(GeoTiff等）を登録する"));
  auto* autoPrj = new QCheckBox(QStringLiteral("起動時に開くプロジェクトに設定する"));
  tiles->setChecked(tool.wai);
  pyramid->setChecked(tool.tiff);
  roads->setChecked(tool.rdcl);
  images->setChecked(tool.bkImg);
  autoPrj->setChecked(tool.autoPrj);
  for (QCheckBox* box : {tiles, pyramid, roads}) layout->addWidget(box);
  layout->addWidget(new QLabel(QStringLiteral("（道路ネットワークレイヤーとして利用）")));
  // The background-image list opens from ">>" beside its check box.
  auto* imageRow = new QHBoxLayout;
  auto* imageList = new QPushButton(QStringLiteral(">>"));
  imageRow->addWidget(images);
  imageRow->addWidget(imageList);
  imageRow->addStretch(1);
  layout->addLayout(imageRow);
  // The list opens whether or not the check box is ticked, and nothing is handed back here; the
  // tool gets only the check box state through bkImg.
  QObject::connect(imageList, &QPushButton::clicked, &dialog, [&dialog, &host] {
    CBkImageDlg list(&dialog);
    // What the list cannot take is said in the program's own message box.
    list.showMessage = [&host](const std::u16string& text) { host.Inform(text); };
    list.DoModal();
  });
  layout->addWidget(autoPrj);
  // Brings the enabled states in line with the inputs. With source 2 only the CAD and image path
  // is open, and tiles, pyramid and roads are off; with source 0 or 1 pyramid also needs tiles
  // ticked. Disabling does not clear a text or a tick. The lambda holds references to this
  // function's locals, which works because exec() below does not return until the window ends.
  const auto enable = [&] {
    const int source = radios->checkedId();
    kml->setEnabled(source == 0);
    url->setEnabled(source == 1);
    site->setEnabled(source == 1);
    base->setEnabled(source == 2);
    tiles->setEnabled(source != 2);
    pyramid->setEnabled(source != 2 && tiles->isChecked());
    roads->setEnabled(source != 2);
    // The test ignores case: "A.ORVS" opens the password edit, "a.orv" closes it.
    password->setEnabled(target->text().endsWith(QStringLiteral(".orvs"), Qt::CaseInsensitive));
  };
  QObject::connect(radios, &QButtonGroup::idClicked, &dialog, enable);
  QObject::connect(target, &QLineEdit::textChanged, &dialog, enable);
  QObject::connect(tiles, &QCheckBox::toggled, &dialog, enable);
  // idClicked reports only user clicks, not the setChecked calls above, so the first state needs
  // this direct call.
  enable();
  QPushButton* run = nullptr;
  layout->addLayout(RunButtons(&dialog, QStringLiteral("実行する"), &run));
  QObject::connect(run, &QPushButton::clicked, &dialog, [&] {
    // The tool sees none of the widgets, so every input has to be copied before OnCreate; a new
    // input needs a line here as well as its starting value above.
    tool.defPath = U(def->text());
    tool.targetPath = U(target->text());
    tool.password = U(password->text());
    tool.kml = U(kml->text());
    tool.uid = U(uid->text());
    tool.mapUrl = U(url->text());
    tool.dxf = U(base->text());
    tool.radio = radios->checkedId();
    tool.kei = zone->currentIndex();
    tool.wai = tiles->isChecked();
    tool.tiff = pyramid->isChecked();
    tool.rdcl = roads->isChecked();
    tool.bkImg = images->isChecked();
    tool.autoPrj = autoPrj->isChecked();
    tool.OnCreate(systemProject, systemProjectPath, host);
  });
  return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

int RunUpdateProjectWindow(OrvMgr& systemProject, ProjectToolHost& host, QWidget* parent) {
  CUpdatePrjDlg tool;
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("既存プロジェクトの項目追加"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("既存のプロジェクトに対して、項目を追加します")));
  auto* form = new QFormLayout;
  layout->addLayout(form);
  QLineEdit* def = AddPathRow(form, QStringLiteral("編集された定義ファイル（テキスト形式）"), tool.defPath,
                              kDefinitionFilter, u"定義ファイル", false, kDefinitionEditId);
  QyPathListBox* list = AddProjectList(layout, QStringLiteral("更新対象プロジェクトファイル"), tool.projectPaths,
                                       CUpdatePrjDlg::kSection);
  // AddProjectList sets no control id, so the list gets its id here.
  plat::SetControlId(list, kUpdateProjectListId);
  auto* passwordForm = new QFormLayout;
  auto* password = new QLineEdit;
  password->setEchoMode(QLineEdit::Password);
  passwordForm->addRow(QStringLiteral("パスワード"), password);
  layout->addLayout(passwordForm);
  QPushButton* run = nullptr;
  layout->addLayout(RunButtons(&dialog, QStringLiteral("実行する"), &run));
  QObject::connect(run, &QPushButton::clicked, &dialog, [&] {
    tool.defPath = U(def->text());
    tool.projectPaths = Paths(list);
    // One password is handed over for the whole list of projects.
    tool.password = U(password->text());
    // Only a positive result closes the window; with zero or less it stays open with its inputs,
    // ready for another try.
    if (tool.OnRun(systemProject, host) > 0) dialog.accept();
  });
  return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

int RunMergeProjectWindow(ProjectToolHost& host, QWidget* parent) {
  CPrjMrgDlg tool;
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("作業済みプロジェクトファイルの統合"));
  auto* layout = new QVBoxLayout(&dialog);
  QListWidget* list = AddProjectList(layout, QStringLiteral("作業済みプロジェクト"), tool.projectPaths, CPrjMrgDlg::kSection);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  QLineEdit* out = AddPathRow(form, QStringLiteral("プロジェクトファイル保存先"), tool.outPath, kProjectSaveFilter, u"",
                              true, kMergeTargetEditId);
  auto* password = new QLineEdit;
  password->setEchoMode(QLineEdit::Password);
  form->addRow(QStringLiteral("パスワード"), password);
  auto* autoPrj = new QCheckBox(QStringLiteral("起動時に開くプロジェクトに設定する"));
  autoPrj->setChecked(tool.autoPrj);
  layout->addWidget(autoPrj);
  const auto enable = [&] { password->setEnabled(out->text().endsWith(QStringLiteral(".orvs"), Qt::CaseInsensitive)); };
  QObject::connect(out, &QLineEdit::textChanged, &dialog, enable);
  enable();
  auto* bar = new QProgressBar;
  auto* text = new QLabel;
  layout->addWidget(bar);
  layout->addWidget(text);
  bar->hide();
  text->hide();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* run = new QPushButton(QStringLiteral("実行する"));
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"));
  buttons->addWidget(run);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // Needs the widgets built above and must exist before the handlers below, which capture it by
  // reference. The cancel button is deliberately not in the list, as it has to work during a run.
  MergeRunHost runHost(host, bar, text, {list, out, password, autoPrj, run});
  // While a run goes on, the cancel button and Escape only ask it to stop.
  QObject::connect(cancel, &QPushButton::clicked, &dialog, [&] {
    if (runHost.busy) runHost.cancelRequest = true;
    else dialog.reject();
  });
  // A dialog rejects itself on Escape. The shortcut receives the key first and turns it into a
  // click on cancel, so during a run Escape sets the request and the window stays.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &dialog);
  QObject::connect(escape, &QShortcut::activated, cancel, &QPushButton::click);
  QObject::connect(run, &QPushButton::clicked, &dialog, [&] {
    tool.projectPaths = Paths(list);
    tool.outPath = U(out->text());
    tool.password = U(password->text());
    tool.autoPrj = autoPrj->isChecked();
    // Begin has to precede OnOK, because clicks arrive while OnOK is still running and the cancel
    // handler looks at busy to choose between stopping and closing.
    runHost.Begin();
    const int finished = tool.OnOK(runHost);
    // The controls come back whatever the result, so after a result of 0 the user can change the
    // inputs and run again; any other result closes the window and makes this function return 1.
    runHost.End();
    if (finished) dialog.accept();
  });
  return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
