/*
 * Runs a modal search over lists of track references and passes the chosen track to callbacks or
 * back to the explorer. Prepare borrows the caller's lists, copies captions and icons from the
 * explorer's actions and restores the last search. After that, each change of text, field or scope
 * goes through Search, which refills FResult and shows it in the list. Selection changes lead to
 * UpdateItems, which decides what can be clicked. Execute wraps this in the order prepare, show,
 * remember, release, and the remembered values live in file-level variables shared by all
 * instances.
 */
#include "music/ui/mp3_finder.h"

#include "core/language/language_manager.h"
#include "core/controls/position_saver.h"
#include "music/mp3_texts.h"
#include "music/ui/music_explorer.h"
#include "music/ui/track_list.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QString slngCobSearch0 = QStringLiteral("Search in all folders");
QString slngCobSearch1 = QStringLiteral("Search in current folder only");

namespace {

// Each row ties a name to the variable it fills and its English text; the constructor registers
// the table before translating.
const TTextVariable kFinderTexts[] = {
    {u"*slngCobSearch0", &slngCobSearch0, u"Search in all folders"},
    {u"*slngCobSearch1", &slngCobSearch1, u"Search in current folder only"},
};

// As long as the program runs.
QString gLastText;
// These two start values are repeated in ResetRemembered and must be changed together with it.
TFindField gLastField = TFindField::Title;
TFindScope gLastScope = TFindScope::AllFolders;

}  // namespace

QString TfmFindMP3::LastSearchText()
{
  return gLastText;
}

TFindField TfmFindMP3::LastField()
{
  return gLastField;
}

TFindScope TfmFindMP3::LastScope()
{
  return gLastScope;
}

void TfmFindMP3::ResetRemembered()
{
  gLastText.clear();
  gLastField = TFindField::Title;
  gLastScope = TFindScope::AllFolders;
}

TfmFindMP3::TfmFindMP3(QWidget* parent) : TFormF1Help(parent)
{
  setObjectName(QStringLiteral("FmFindMP3"));
  setWindowTitle(QStringLiteral("Find File"));
  setMinimumSize(550, 300);
  // The scope texts are translated before the combo box is filled, because addItems copies the
  // strings and a later translation of the variables would not reach it.
  TLanguagesManager::TTranslateList& unit = LanguagesManager().UnitTranslation(kUnitId.toString());
  unit.RegVars(kFinderTexts);
  try {
    unit.TranslateVars();
  } catch (const ELanguageError&) {
    // A language without the finder's unit leaves its texts in English.
  }

  auto* layout = new QVBoxLayout(this);
  auto* grpWhere = new QGroupBox(QStringLiteral("Where to search:"), this);
  grpWhere->setObjectName(QStringLiteral("GrpWhere"));
  auto* where = new QGridLayout(grpWhere);
  RbTitle = new QRadioButton(GetMP3TitleCaption(), grpWhere);
  RbArtist = new QRadioButton(GetMP3ArtistCaption(), grpWhere);
  RbAlbum = new QRadioButton(GetMP3AlbumCaption(), grpWhere);
  // Checked before the signals are connected, so no search starts while the list and buttons do
  // not exist yet.
  RbTitle->setChecked(true);
  auto* fields = new QHBoxLayout;
  fields->addWidget(RbTitle);
  fields->addWidget(RbArtist);
  fields->addWidget(RbAlbum);
  fields->addStretch(1);
  where->addLayout(fields, 0, 0, 1, 2);
  CobSearch = new QComboBox(grpWhere);
  CobSearch->setObjectName(QStringLiteral("CobSearch"));
  // The order matters: Scope() reads index 1 as the current folder, and Prepare sets the index by
  // the same rule.
  CobSearch->addItems({slngCobSearch0, slngCobSearch1});
  where->addWidget(CobSearch, 1, 0, 1, 2);
  auto* lblSearch = new QLabel(QStringLiteral("Search for:"), grpWhere);
  lblSearch->setObjectName(QStringLiteral("LblSearch"));
  EdSearch = new QLineEdit(grpWhere);
  EdSearch->setObjectName(QStringLiteral("EdSearch"));
  lblSearch->setBuddy(EdSearch);
  where->addWidget(lblSearch, 2, 0);
  where->addWidget(EdSearch, 2, 1);
  layout->addWidget(grpWhere);

  LvFind = new TLvMP3(this);
  LvFind->setObjectName(QStringLiteral("LvFind"));
  LvFind->setSelectionMode(QAbstractItemView::SingleSelection);
  LvFind->setDragEnabled(false);
  LvFind->setAcceptDrops(false);
  layout->addWidget(LvFind, 1);

  auto* buttons = new QHBoxLayout;
  BtnPlay = new QPushButton(this);
  BtnPlay->setObjectName(QStringLiteral("BtnPlay"));
  // Push buttons in a QDialog are auto-default, so Enter in the search field would click one of
  // them. With this off on all three buttons, Enter stays free for the play shortcut.
  BtnPlay->setAutoDefault(false);
  BtnAdd = new QPushButton(this);
  BtnAdd->setObjectName(QStringLiteral("BtnAdd"));
  BtnAdd->setAutoDefault(false);
  BtnClose = new QPushButton(QStringLiteral("Close"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnClose->setAutoDefault(false);
  buttons->addWidget(BtnPlay);
  buttons->addWidget(BtnAdd);
  buttons->addStretch(1);
  buttons->addWidget(BtnClose);
  layout->addLayout(buttons);

  ActPlay = new QAction(this);
  // The shortcut works while the focus is on the dialog or any child, such as the search field;
  // for that the action must also be added to the dialog itself.
  ActPlay->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(ActPlay);
  ActAdd = new QAction(this);
  ActInGenre = new QAction(this);
  ActInAlbum = new QAction(this);
  ActInArtist = new QAction(this);
  MitLocate = new QMenu(this);
  MitLocate->addAction(ActInGenre);
  MitLocate->addAction(ActInAlbum);
  MitLocate->addAction(ActInArtist);
  PmList = new QMenu(this);
  PmList->addAction(ActAdd);
  PmList->setDefaultAction(ActAdd);
  PmList->addAction(ActPlay);
  PmList->addMenu(MitLocate);
  LvFind->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(LvFind, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // OnPlay and OnAdd are public and can be assigned at any time without notice, so the menu's
    // state is refreshed just before it opens.
    UpdateItems();
    PmList->popup(LvFind->viewport()->mapToGlobal(at));
  });

  connect(ActPlay, &QAction::triggered, this, [this] {
    if (const PMP3Tag tag = LvFind->SelectedTag(); tag && OnPlay)
      OnPlay(this, tag);
  });
  connect(ActAdd, &QAction::triggered, this, [this] {
    if (const PMP3Tag tag = LvFind->SelectedTag(); tag && OnAdd)
      OnAdd(this, tag);
  });
  connect(ActInGenre, &QAction::triggered, this,
          [this] { Locate(&TPnMP3Explorer::LvMP3LocateTagInGenre); });
  connect(ActInAlbum, &QAction::triggered, this,
          [this] { Locate(&TPnMP3Explorer::LvMP3LocateTagInAlbum); });
  connect(ActInArtist, &QAction::triggered, this,
          [this] { Locate(&TPnMP3Explorer::LvMP3LocateTagInArtist); });
  // The buttons and the double click only trigger the actions, so the selection and callback
  // checks stand in one place.
  connect(BtnPlay, &QPushButton::clicked, ActPlay, &QAction::trigger);
  connect(BtnAdd, &QPushButton::clicked, ActAdd, &QAction::trigger);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
  connect(LvFind, &QAbstractItemView::doubleClicked, ActAdd, &QAction::trigger);
  connect(LvFind->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { UpdateItems(); });
  connect(EdSearch, &QLineEdit::textChanged, this, [this] { Search(); });
  for (QRadioButton* button : {RbTitle, RbArtist, RbAlbum})
    connect(button, &QRadioButton::toggled, this, [this](bool on) {
      // Switching from Title to Album toggles two buttons, one off and one on; reacting only to
      // the one switched on gives one search instead of two.
      if (on)
        Search();
    });
  connect(CobSearch, &QComboBox::currentIndexChanged, this, [this] { Search(); });

  try {
    unit.TranslateComponent(this);
  } catch (const ELanguageError&) {
    // As above.
  }
}

TfmFindMP3::~TfmFindMP3() = default;

// Takes a snapshot, not a link: later changes of the source do not arrive until the next Prepare.
// Enabled and visible states are left out because UpdateItems sets them from the finder's own
// selection and callbacks.
void TfmFindMP3::CopyAction(QAction* target, const QAction* source)
{
  target->setText(source->text());
  target->setToolTip(source->toolTip());
  target->setIcon(source->icon());
  target->setShortcuts(source->shortcuts());
}

TFindField TfmFindMP3::Field() const
{
  if (RbArtist->isChecked())
    return TFindField::Artist;
  if (RbAlbum->isChecked())
    return TFindField::Album;
  return TFindField::Title;
}

TFindScope TfmFindMP3::Scope() const
{
  return CobSearch->currentIndex() == 1 ? TFindScope::CurrentFolder : TFindScope::AllFolders;
}

// Keeps pointers to both lists, not copies, so the caller must keep them alive as long as searches
// can run. A null explorer leaves the action texts as they were and disables the locate actions.
void TfmFindMP3::Prepare(TPnMP3Explorer* explorer, const TMP3TagRefList& part,
                         const TMP3TagRefList* full, const TImageList* images)
{
  FExplorer = explorer;
  FPart = &part;
  FFull = full;
  LvFind->SetImages(images);
  if (explorer) {
    CopyAction(ActPlay, explorer->ActLvMP3Play);
    CopyAction(ActAdd, explorer->ActLvMP3Add);
    CopyAction(ActInGenre, explorer->ActLvMp3InGenre);
    CopyAction(ActInAlbum, explorer->ActLvMp3InAlbum);
    CopyAction(ActInArtist, explorer->ActLvMp3InArtist);
    MitLocate->setTitle(explorer->MitLocateIn->title());
  }
  // Play on Enter; Add comes with the double click and the context menu.
  ActAdd->setShortcuts({});
  // The buttons copy their looks from the actions, so this must follow the CopyAction calls.
  BtnPlay->setText(ActPlay->text());
  BtnPlay->setIcon(ActPlay->icon());
  BtnPlay->setToolTip(ActPlay->toolTip());
  BtnAdd->setText(ActAdd->text());
  BtnAdd->setIcon(ActAdd->icon());
  BtnAdd->setToolTip(ActAdd->toolTip());
  RbTitle->setText(GetMP3TitleCaption());
  RbArtist->setText(GetMP3ArtistCaption());
  RbAlbum->setText(GetMP3AlbumCaption());

  {
    // Restoring the controls would otherwise start searches with half of the old and half of the
    // new settings. The blockers end with this scope, and the single Search below sees the
    // complete state.
    const QSignalBlocker blockTitle(RbTitle);
    const QSignalBlocker blockArtist(RbArtist);
    const QSignalBlocker blockAlbum(RbAlbum);
    const QSignalBlocker blockScope(CobSearch);
    const QSignalBlocker blockText(EdSearch);
    (gLastField == TFindField::Artist ? RbArtist
                                      : gLastField == TFindField::Album ? RbAlbum : RbTitle)
        ->setChecked(true);
    // Without a full list the play list is searched, which has no scope.
    CobSearch->setEnabled(full != nullptr);
    CobSearch->setVisible(full != nullptr);
    // Without a full list the index is forced to 1, so Scope() reports the current folder and the
    // part list is searched.
    CobSearch->setCurrentIndex(full ? (gLastScope == TFindScope::CurrentFolder ? 1 : 0) : 1);
    EdSearch->setText(gLastText);
  }
  Search();
}

void TfmFindMP3::Remember()
{
  gLastText = EdSearch->text();
  gLastField = Field();
  // Without a full list the scope was forced by Prepare and not chosen by the user, so the earlier
  // choice is kept: AllFolders remembered before a play list search is still there afterwards.
  if (FFull)
    gLastScope = Scope();
}

void TfmFindMP3::Execute(TPnMP3Explorer* explorer, const TMP3TagRefList& part,
                         const TMP3TagRefList* full, const TImageList* images)
{
  Prepare(explorer, part, full, images);
  LoadFormPosition(this, kPositionName.toString());
  exec();
  SaveFormPosition(this, kPositionName.toString());
  // Must come before FFull is cleared, since Remember uses it to decide whether the scope counts.
  Remember();
  // The lists belong to the caller and may be gone after the return; with a null FPart a later
  // Search finds nothing instead of reading them.
  FPart = nullptr;
  FFull = nullptr;
}

void TfmFindMP3::Search()
{
  // The list works on FResult by address, so it is detached while the result is cleared and
  // refilled, and attached again afterwards.
  LvFind->Setup(nullptr);
  FResult.Clear();
  // FPart is null until the first Prepare and again after Execute; the result then stays empty.
  if (FPart)
    FindMP3(EdSearch->text(), Field(), Scope(), *FPart, FFull, FResult);
  LvFind->Setup(&FResult);
  UpdateItems();
}

// Two separate rules: a callback that is not set hides its action and button, while a missing
// selection only disables them. Locating needs an explorer as well as a selection.
void TfmFindMP3::UpdateItems()
{
  const bool selected = LvFind->SelCount() > 0;
  ActPlay->setVisible(bool(OnPlay));
  ActPlay->setEnabled(selected);
  BtnPlay->setVisible(bool(OnPlay));
  BtnPlay->setEnabled(selected);
  ActAdd->setVisible(bool(OnAdd));
  ActAdd->setEnabled(selected);
  BtnAdd->setVisible(bool(OnAdd));
  BtnAdd->setEnabled(selected);
  for (QAction* locate : {ActInGenre, ActInAlbum, ActInArtist})
    locate->setEnabled(selected && FExplorer);
}

// One body serves the three locate actions; the caller passes the explorer's method as a member
// pointer. Without a selected track or an explorer the dialog stays open.
void TfmFindMP3::Locate(void (TPnMP3Explorer::*locate)(PMP3Tag))
{
  const PMP3Tag tag = LvFind->SelectedTag();
  if (!tag || !FExplorer)
    return;
  (FExplorer->*locate)(tag);
  // The dialog is modal, so it closes to let the user reach the located track in the explorer.
  accept();
}
