#include "app/tools/folder_browser.h"

#include "app/logic/main_texts.h"
#include "core/language/common_texts.h"
#include "core/language/language_manager.h"
#include "core/text/list_helpers.h"
#include "core/controls/mru_folders.h"
#include "core/controls/wait_form.h"
#include "core/files/file_icon_provider.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The size of the last closed browser, for the run only; 0 at the start,
// when the design size counts.
int gBrowseWidth = 0;
int gBrowseHeight = 0;

constexpr QSize kDesignSize(372, 382);
constexpr int kMargin = 8;
constexpr QSize kButtonSize(90, 25);

// The folders from the root down to the folder: "/", "/a", "/a/b".
QStringList FolderChain(const QString& folder)
{
  QStringList chain{QStringLiteral("/")};
  QString path;
  for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts)) {
    path += u'/' + part;
    chain << path;
  }
  return chain;
}

QString CleanFolder(const QString& folder)
{
  return folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// The path field shows its focus by its frame; the tree's selection looks
// the same with and without the focus, so its frame takes the field's focus
// colour while keys go to its search.
class TFolderTree : public QTreeView {
 public:
  using QTreeView::QTreeView;

 protected:
  bool event(QEvent* AEvent) override
  {
    const bool handled = QTreeView::event(AEvent);
    if (AEvent->type() == QEvent::Paint && hasFocus()) {
      QPainter painter(this);
      painter.setPen(palette().color(QPalette::Highlight));
      painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    return handled;
  }
  void focusInEvent(QFocusEvent* AEvent) override
  {
    QTreeView::focusInEvent(AEvent);
    update();
  }
  void focusOutEvent(QFocusEvent* AEvent) override
  {
    QTreeView::focusOutEvent(AEvent);
    update();
  }
};

}  // namespace

QLineEdit* AutoComplete(QWidget* AWindow, unsigned AFlags)
{
  auto* combo = qobject_cast<QComboBox*>(AWindow);
  QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(AWindow);
  if (!edit)
    return nullptr;
  auto* model = new QFileSystemModel(edit);
  model->setIconProvider(&TFileIconProvider::Shared());
  // Suggestions are read as the text asks for them; nothing to follow.
  model->setOption(QFileSystemModel::DontWatchForChanges);
  QDir::Filters filter = QDir::AllDirs | QDir::NoDotAndDotDot;
  if (!(AFlags & SHACF_FILESYS_DIRS) && (AFlags & SHACF_FILESYSTEM))
    filter |= QDir::Files;
  model->setFilter(filter);
  model->setRootPath(QString());
  auto* completer = new QCompleter(model, edit);
  completer->setCompletionMode((AFlags & SHACF_AUTOSUGGEST_FORCE_ON) ? QCompleter::PopupCompletion
                                                                     : QCompleter::InlineCompletion);
  if (combo)
    combo->setCompleter(completer);
  else
    edit->setCompleter(completer);
  // The completer filters what the model has listed, and the model lists a
  // folder only when asked: the folder being typed is asked for as the text
  // changes, and the suggestions follow once its listing arrives.
  QObject::connect(edit, &QLineEdit::textEdited, model, [model](const QString& text) {
    const qsizetype slash = text.lastIndexOf(u'/');
    if (slash < 0)
      return;
    const QModelIndex folder = model->index(slash == 0 ? QStringLiteral("/") : text.left(slash));
    if (folder.isValid() && model->canFetchMore(folder))
      model->fetchMore(folder);
  });
  return edit;
}

// ---- TfmBrowseForFolder

TfmBrowseForFolder::TfmBrowseForFolder(QWidget* AOwner) : QDialog(AOwner)
{
  setObjectName(QStringLiteral("fmBrowseForFolder"));
  setWindowFlags((windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) &
                 ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->setSpacing(kMargin);
  LbHeader = new QLabel(this);
  LbHeader->setObjectName(QStringLiteral("LbHeader"));
  LbHeader->setWordWrap(true);
  layout->addWidget(LbHeader);
  CheckBox = new QCheckBox(this);
  CheckBox->setObjectName(QStringLiteral("CheckBox"));
  layout->addWidget(CheckBox);
  PnClient = new QWidget(this);
  PnClient->setObjectName(QStringLiteral("PnClient"));
  layout->addWidget(PnClient, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BtnOK = new QPushButton(slngDefOkCap, this);
  BtnCancel = new QPushButton(slngDefCancelCap, this);
  for (QPushButton* button : {BtnOK, BtnCancel}) {
    button->setFixedSize(kButtonSize);
    buttons->addWidget(button);
  }
  BtnOK->setDefault(true);
  layout->addLayout(buttons);
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* client = new QVBoxLayout(PnClient);
  client->setContentsMargins(0, 0, 0, 0);
  FCobShell = new QComboBox(PnClient);
  FCobShell->setObjectName(QStringLiteral("FCobShell"));
  FCobShell->setEditable(true);
  FCobShell->setInsertPolicy(QComboBox::NoInsert);
  // The keyboard's keys come to the box, which hands them on to its field
  // past the field's filters; keys sent to the field itself come there.
  // Either way Enter is the field's and does not press OK.
  FCobShell->installEventFilter(this);
  FCobShell->lineEdit()->installEventFilter(this);
  // With the completion list open, the list hands Enter to the field past
  // its filters: the field's own signal still tells it.
  connect(FCobShell->lineEdit(), &QLineEdit::returnPressed, this, [this] { ComboEnter(); });
  client->addWidget(FCobShell);
  // The header's accelerator ("&Browse folder...") leads to the path field.
  LbHeader->setBuddy(FCobShell);
  FTvShellTree = new TFolderTree(PnClient);
  FTvShellTree->setObjectName(QStringLiteral("FTvShellTree"));
  FModel = new QFileSystemModel(this);
  FModel->setIconProvider(&TFileIconProvider::Shared());
  FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  FModel->setReadOnly(true);
  FTvShellTree->setModel(FModel);
  for (int column = 1; column < FModel->columnCount(); ++column)
    FTvShellTree->hideColumn(column);
  FTvShellTree->setHeaderHidden(true);
  FTvShellTree->setRootIsDecorated(false);
  FTvShellTree->setSelectionMode(QAbstractItemView::SingleSelection);
  FTvShellTree->setAnimated(false);
  client->addWidget(FTvShellTree, 1);
  connect(FTvShellTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { TreeChange(); });
  connect(FCobShell, &QComboBox::activated, this,
          [this](int index) { SelectFolder(FCobShell->itemData(index).toString()); });
  connect(FModel, &QFileSystemModel::directoryLoaded, this,
          [this](const QString& folder) { FolderLoaded(folder); });
  FCobShell->setFocus();

  try {
    LanguagesManager().TranslateComponent(this);
  } catch (const ELanguageError& e) {
    qWarning("Folder browser: %s", e.what());
  }
  AutoComplete(FCobShell, SHACF_FILESYS_DIRS | SHACF_FILESYSTEM | SHACF_AUTOSUGGEST_FORCE_ON);
  resize(gBrowseWidth > 0 && gBrowseHeight > 0 ? QSize(gBrowseWidth, gBrowseHeight) : kDesignSize);
}

TfmBrowseForFolder::~TfmBrowseForFolder()
{
  gBrowseWidth = width();
  gBrowseHeight = height();
}

QString TfmBrowseForFolder::Path() const
{
  // The node the view makes current when it takes the focus is not chosen
  // until it is selected.
  const QModelIndexList selected = FTvShellTree->selectionModel()->selectedRows();
  return selected.isEmpty() ? QString() : FModel->filePath(selected.first());
}

void TfmBrowseForFolder::showEvent(QShowEvent* AEvent)
{
  QDialog::showEvent(AEvent);
  if (FStarted)
    return;
  FStarted = true;
  // The field goes out of sight: it must not keep the focus, or the dialog
  // hands it a focus-in of its own once shown, which leaves its caret
  // blinking after the tree has taken the keys.
  if (QWidget* focus = focusWidget())
    focus->clearFocus();
  FCobShell->hide();
  FTvShellTree->hide();
  BtnOK->setEnabled(false);
  BtnCancel->setEnabled(false);
  CheckBox->setEnabled(false);
  FFilling = true;
  // The window paints first.
  QMetaObject::invokeMethod(this, [this] { StartFill(); }, Qt::QueuedConnection);
}

void TfmBrowseForFolder::StartFill()
{
  FAnimation = new TBusyAnimation(PnClient);
  FAnimation->setObjectName(QStringLiteral("FindFolderAnimation"));
  QRect place(QPoint(), FAnimation->sizeHint());
  place.moveCenter(PnClient->rect().center());
  FAnimation->setGeometry(place);
  FAnimation->show();
  repaint();
  const QString start = CleanFolder(FInitialDir);
  FChain = start.isEmpty() ? QStringList{QStringLiteral("/")} : FolderChain(start);
  FNext = 0;
  // The model lists each folder in its own thread; the tree follows on this
  // one as each listing arrives.
  FModel->setRootPath(QStringLiteral("/"));
  FolderLoaded(QString());
}

void TfmBrowseForFolder::FolderLoaded(const QString& AFolder)
{
  if (!FFilling)
    return;
  if (!AFolder.isEmpty() && (FNext == 0 || QDir::cleanPath(AFolder) != FChain[FNext - 1]))
    return;
  // The folder that was waited for has its listing: its child on the way is
  // there or missing now.
  if (FNext >= FChain.size()) {
    EndFill();
    return;
  }
  const QModelIndex next = FModel->index(FChain[FNext]);
  if (!next.isValid() || (FNext > 0 && FModel->filePath(next) != FChain[FNext])) {
    // Missing: the tree stays where it is.
    FChain.clear();
    EndFill();
    return;
  }
  ++FNext;
  const bool target = FNext == FChain.size() && !CleanFolder(FInitialDir).isEmpty();
  if (target) {
    FTvShellTree->setCurrentIndex(next);
    EndFill();
    return;
  }
  const bool fetch = FModel->canFetchMore(next);
  FTvShellTree->expand(next);
  if (fetch) {
    FModel->fetchMore(next);
    return;
  }
  // Listed before, or on its way already: the next folder is looked up at
  // once.
  QMetaObject::invokeMethod(this, [this, folder = FChain[FNext - 1]] { FolderLoaded(folder); },
                            Qt::QueuedConnection);
}

void TfmBrowseForFolder::EndFill()
{
  if (!FFilling)
    return;
  FFilling = false;
  delete FAnimation;
  FAnimation = nullptr;
  FCobShell->show();
  FTvShellTree->show();
  if (FTvShellTree->currentIndex().isValid())
    FTvShellTree->scrollTo(FTvShellTree->currentIndex(), QAbstractItemView::PositionAtCenter);
  if (FTvShellTree->focusPolicy() != Qt::NoFocus)
    FTvShellTree->setFocus();
  TreeChange();
  BtnCancel->setEnabled(true);
  if (!CheckBox->isHidden())
    CheckBox->setEnabled(true);
}

void TfmBrowseForFolder::TreeChange()
{
  const QString path = Path();
  // The selection tells of changes among the folders around the selected
  // one, which stays selected: the field is written again only for another
  // folder, or what a user types there would be gone with the next change.
  if (path != FShownPath && !path.isEmpty())
    FillCombo(path);
  FShownPath = path;
  if (FFilling)
    return;
  BtnOK->setEnabled(!path.isEmpty() && QFileInfo(IncludeTrailingSlash(path)).isDir());
}

void TfmBrowseForFolder::FillCombo(const QString& AFolder)
{
  // The list holds the folder and the ones above it, as a path field of the
  // desktop does.
  const QSignalBlocker quiet(FCobShell);
  FCobShell->clear();
  for (const QString& folder : FolderChain(AFolder))
    FCobShell->addItem(folder, folder);
  FCobShell->setCurrentIndex(FCobShell->count() - 1);
  FCobShell->setEditText(AFolder);
}

void TfmBrowseForFolder::SelectFolder(const QString& AFolder)
{
  const QModelIndex index = FModel->index(AFolder);
  if (!index.isValid())
    return;
  FTvShellTree->setCurrentIndex(index);
  FTvShellTree->scrollTo(index);
  CenterSelectedTreeNode(FTvShellTree);
}

bool TfmBrowseForFolder::SelectTypedFolder()
{
  const QString folder = CleanFolder(FCobShell->currentText().trimmed());
  // A path that names no folder is passed over without a word.
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    return false;
  if (CleanFolder(Path()) != folder)
    SelectFolder(folder);
  return true;
}

void TfmBrowseForFolder::ComboEnter()
{
  if (SelectTypedFolder())
    QDir::setCurrent(CleanFolder(FCobShell->currentText().trimmed()));
}

void TfmBrowseForFolder::accept()
{
  if (FFilling)
    return;
  SelectTypedFolder();
  const QString path = Path();
  if (path.isEmpty() || !QFileInfo(IncludeTrailingSlash(path)).isDir())
    return;
  QDialog::accept();
}

bool TfmBrowseForFolder::eventFilter(QObject* AWatched, QEvent* AEvent)
{
  if ((AWatched == FCobShell || AWatched == FCobShell->lineEdit()) &&
      AEvent->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(AEvent);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      ComboEnter();
      return true;
    }
  }
  return QDialog::eventFilter(AWatched, AEvent);
}

void TfmBrowseForFolder::keyPressEvent(QKeyEvent* AEvent)
{
  // Esc is the Cancel button, which waits for the tree.
  if (AEvent->key() == Qt::Key_Escape && !BtnCancel->isEnabled()) {
    AEvent->accept();
    return;
  }
  QDialog::keyPressEvent(AEvent);
}

// ---- the dialogs

bool BrowseForFolderDlg(const QString& ACaption, const QString& AHeader, const QString& ACheckText,
                        QString& AFolder, bool& AChecked, const QString& AStartFolder)
{
  AFolder.clear();
  TfmBrowseForFolder form(QApplication::activeWindow());
  form.setWindowTitle(ACaption);
  form.LbHeader->setText(AHeader.isEmpty() ? slngDefBrowseCap : AHeader);
  form.CheckBox->setVisible(!ACheckText.isEmpty());
  if (!ACheckText.isEmpty()) {
    form.CheckBox->setText(ACheckText);
    form.CheckBox->setChecked(AChecked);
  }
  form.FInitialDir = AStartFolder;
  if (form.exec() != QDialog::Accepted)
    return false;
  AFolder = IncludeTrailingSlash(form.Path());
  AChecked = !form.CheckBox->isHidden() && form.CheckBox->isChecked();
  return true;
}

bool SelectFolderDlg(const QString& ATitle, const QString& APrompt, const QString& AStartFolder,
                     QString& AFolder)
{
  (void)ATitle;
  AFolder = AStartFolder;
  const QString chosen =
      QFileDialog::getExistingDirectory(nullptr, APrompt, AFolder, QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty())
    return false;
  AFolder = chosen;
  return true;
}

bool BrowseImageFolder(bool& ARecursive, const QString& AStartFolder,
                       const std::function<bool(const QString& AFolder)>& AOpenFolder)
{
  QString folder;
  bool recursive = ARecursive;
  if (!BrowseForFolderDlg(main_texts::slngBrowseTitle, slngBrowseCaptionImg, slngBrowseRecurse,
                          folder, recursive, AStartFolder))
    return false;
  ARecursive = recursive;
  if (AOpenFolder)
    AOpenFolder(folder);
  return true;
}
