/*
 * Shows and edits the program's preferences on a tabbed dialog that works on its own copy of the
 * options, FOptions. Execute fills the dialog through Prepare, runs it and copies the options back
 * after OK. Numbers and the editor path enter FOptions as soon as they are accepted, while check
 * boxes, combo boxes and colours stay in their controls until ReadControls collects them on OK.
 * Language changes and file registrations act at once and are outside that copy. Two helpers
 * choose an external image editor and ask for consent before it is used.
 */
#include "app/tools/options_dialog.h"

#include "app/logic/main_texts.h"
#include "core/controls/control_helpers.h"
#include "core/controls/form_f1help.h"
#include "core/controls/input_dialogs.h"
#include "core/controls/key_filters.h"
#include "core/language/language_manager.h"
#include "core/text/list_helpers.h"
#include "core/controls/message_dlg.h"
#include "core/system/user_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr char16_t kRegExt[] = u"Extension";
constexpr char16_t kRegDescription[] = u"Description";
constexpr char16_t kImgInfoRotated0[] = u"Bottom aligned text";
constexpr char16_t kImgInfoRotated1[] = u"Left aligned text";
constexpr char16_t kSelectImageEditor[] = u"Select external image editor";

}  // namespace

// These variables hold the texts in use and start out in English. The table below passes their
// addresses to the language unit, so read them at the moment a text is needed, as ApplyTexts does,
// instead of keeping a copy.
QString slngRegExt = QString::fromUtf16(kRegExt);
QString slngRegDescription = QString::fromUtf16(kRegDescription);
QString slngImgInfoRotated0 = QString::fromUtf16(kImgInfoRotated0);
QString slngImgInfoRotated1 = QString::fromUtf16(kImgInfoRotated1);
QString slngSelectImageEditor = QString::fromUtf16(kSelectImageEditor);

namespace {

const TTextVariable kOptionsTexts[] = {
    {u"*slngRegExt", &slngRegExt, kRegExt},
    {u"*slngRegDescription", &slngRegDescription, kRegDescription},
    {u"*slngImgInfoRotated0", &slngImgInfoRotated0, kImgInfoRotated0},
    {u"*slngImgInfoRotated1", &slngImgInfoRotated1, kImgInfoRotated1},
    {u"*slngSelectImageEditor", &slngSelectImageEditor, kSelectImageEditor},
};

// The page shown last, until the program ends.
int gLastPage = 0;

constexpr int kLanguageRows = 40;
constexpr int kThumbSizeRows = 16;

const char* const kThumbSizeHint =
    "Specify the size in pixels of the thumbnails to be shown. Please select the thumbnail size "
    "carefully. Sizes bigger than 200 slow down the handling of the thumbnails. Also systems running "
    "on Windows 9x/Me might run in display or memory problems.";
const char* const kThumbPrintHint =
    "Thumbnail print options: The thumbnail print size is exactly the size the thumbnail image is "
    "printed. In addition a 1 mm frame is added. The offset is the vertical and horizontal gap "
    "between the thumbnails on the page.";
const char* const kThumbSaveHint =
    "Thumbnail saving options: By default thumbnails are being saved per folder into a "
    "\"picrovai.dat\" file for faster access.";
const char* const kAssociationHint =
    "Click and check those file types that you want to associate with Orvane Picrova. Press button "
    "\"Register...\" to perform registration.";

// The box belongs to the parent widget from the start; the layout just places it. That lets
// SubCheck pass a row which is not yet part of the page's layout.
QCheckBox* Check(QWidget* parent, QLayout* layout, const char* name, const char* caption)
{
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  layout->addWidget(box);
  return box;
}

// A box that belongs to the one above it, set in under it.
QCheckBox* SubCheck(QWidget* parent, QBoxLayout* layout, const char* name, const char* caption)
{
  auto* row = new QHBoxLayout;
  row->addSpacing(20);
  QCheckBox* box = Check(parent, row, name, caption);
  layout->addLayout(row);
  return box;
}

QGroupBox* Group(QWidget* page, QVBoxLayout* pageLayout, const char* caption)
{
  auto* group = new QGroupBox(QString::fromUtf8(caption), page);
  pageLayout->addWidget(group);
  return group;
}

QLabel* Hint(QWidget* parent, const char* text)
{
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setWordWrap(true);
  return label;
}

// The key filter judges single key presses. Whether the finished text is a number is decided in
// TakeField.
QLineEdit* NumberField(QWidget* parent, const char* name)
{
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaximumWidth(80);
  SetEditKeyPress(edit, &TKeyBeepChecker::KeyPressFloatPos);
  return edit;
}

// The page with its layout, added to the tabs.
QVBoxLayout* AddPage(QTabWidget* pages, const char* name, const char* caption)
{
  auto* page = new QWidget;
  page->setObjectName(QString::fromLatin1(name));
  pages->addTab(page, QString::fromUtf8(caption));
  return new QVBoxLayout(page);
}

// The palette's Window colour is where a panel keeps its value: PanelColor reads it back, and
// ReadControls stores it in the options. The background must be filled automatically, or the panel
// would not paint itself in that colour.
void SetPanelColor(TFocusPanel* panel, TColor colour)
{
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, color::ToQColor(colour));
  panel->setPalette(palette);
  panel->setAutoFillBackground(true);
  panel->update();
}

TColor PanelColor(const TFocusPanel* panel)
{
  return color::FromQColor(panel->palette().color(QPalette::Window));
}

TFocusPanel* ColorPanel(QWidget* parent, QBoxLayout* layout, const char* name, const char* caption)
{
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QString::fromUtf8(caption), parent));
  auto* panel = new TFocusPanel(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFixedSize(64, 22);
  row->addWidget(panel);
  row->addStretch(1);
  layout->addLayout(row);
  return panel;
}

bool IsExecutableFile(const QString& file)
{
  const QFileInfo info(file);
  // Both tests are needed, since folders commonly carry the execute permission too.
  return info.isFile() && info.isExecutable();
}

}  // namespace

std::span<const TTextVariable> OptionsTexts()
{
  return kOptionsTexts;
}

// ---- the guards of the external editor

bool ConfirmExternalApp(bool Always)
{
  // With Always set, the stored "do not show" choice is neither read nor written, and No is the
  // default answer.
  if (Always) {
    TMessageRequest request;
    request.msg = slng3rdPartyWarning;
    request.dlgType = mtWarning;
    request.buttons = mbYes | mbNo;
    request.defaultResult = mrNo;
    return CurrentMessageSink().ShowMessage(request) == mrYes;
  }
  // A missing setting counts as true, so the warning appears until the user has hidden it.
  if (!ReadAppRegBool(QString(), QLatin1String(kMsgShow3rdPartyWarning), true))
    return true;
  // Bit 0 belongs to the first and only check text, the one that hides the message. Once it is
  // ticked and stored, later calls without Always return true above without a dialog.
  int bits = 0;
  const bool confirmed =
      SelectChecksDlg(slngDefWarning, slng3rdPartyWarning, {slngDefMessageHide}, QString(), bits);
  if (bits & 1)
    WriteAppRegBool(QString(), QLatin1String(kMsgShow3rdPartyWarning), false);
  return confirmed;
}

// Asks until an executable file is chosen or the user cancels. The result tells whether FileName
// changed, not whether a file was chosen: picking the present editor again and confirming returns
// false. On cancel or a refused warning FileName keeps its value.
bool SelectImageEditor(QString& FileName, QWidget* AOwner)
{
  QString folder = FileName.isEmpty() ? QString() : QFileInfo(FileName).absolutePath();
  QString chosen;
  for (;;) {
    QFileDialog dialog(AOwner, slngSelectImageEditor, folder);
    dialog.setObjectName(QStringLiteral("DlgSelectImageEditor"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Programs have no extension here: the filter lists every file and the
    // choice is checked instead.
    dialog.setNameFilter(QStringLiteral("Executable files (*)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return false;
    chosen = dialog.selectedFiles().constFirst();
    if (IsExecutableFile(chosen))
      break;
    ShowMessageDlg(QStringLiteral("\"%1\" is not an executable file.").arg(chosen), mtError, mbOK, 0);
    // The next round opens in the folder of the file just turned down.
    folder = QFileInfo(chosen).absolutePath();
  }
  if (!ConfirmExternalApp(true))
    return false;
  const bool changed = chosen != FileName;
  FileName = chosen;
  // Choosing an editor brings back a warning that had been hidden, so the next
  // ConfirmExternalApp(false) asks again. This happens for the same editor as well.
  WriteAppRegBool(QString(), QLatin1String(kMsgShow3rdPartyWarning), true);
  return changed;
}

// ---- TfmOptions

TfmOptions::TfmOptions(QWidget* AOwner) : QDialog(AOwner)
{
  setObjectName(QStringLiteral("FmOptions"));
  setWindowTitle(QStringLiteral("Preferences"));
  TLanguagesManager::TTranslateList& unit = LanguagesManager().UnitTranslation(kOptionsUnitId.toString());
  // The variables are registered before TranslateComponent runs below, so that the unit already
  // knows them by then.
  unit.RegVars(OptionsTexts());
  // ColorPanelClick goes through this callable and does nothing when it is empty, so the colour
  // dialog can be exchanged without touching the click handler.
  PickColor = [this](TColor& colour) { return PickColorDialog(colour, this); };

  auto* layout = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(PageControl);
  // The order of these calls is the order of the tabs. PageChanged compares the tab index with
  // TOptionsPage and HelpClick looks up its topic by index, so a page moved or inserted here needs
  // both to follow.
  BuildGeneralPage();
  BuildDisplayPage();
  BuildMorePage();
  BuildThumbnailsPage();
  BuildAssociationPage();

  auto* buttons = new QHBoxLayout;
  BtnSelectAll = new QPushButton(QStringLiteral("Select All"), this);
  BtnUnselectAll = new QPushButton(QStringLiteral("Unselect All"), this);
  buttons->addWidget(BtnSelectAll);
  buttons->addWidget(BtnUnselectAll);
  buttons->addStretch(1);
  BtnOK = new QPushButton(slngDefOkCap, this);
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(slngDefCancelCap, this);
  BtnHelp = new QPushButton(slngDefBtnHelp, this);
  for (QPushButton* button : {BtnOK, BtnCancel, BtnHelp})
    buttons->addWidget(button);
  layout->addLayout(buttons);

  // The number fields go first because a refused one must keep the dialog open. ReadControls then
  // adds what still lives in the controls, and after accept the options are complete for Execute.
  connect(BtnOK, &QPushButton::clicked, this, [this] {
    if (!TakeEditedFields())
      return;
    ReadControls();
    accept();
  });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnHelp, &QPushButton::clicked, this, [this] { HelpClick(); });
  connect(BtnSelectAll, &QPushButton::clicked, this, [this] { CheckAll(true); });
  connect(BtnUnselectAll, &QPushButton::clicked, this, [this] { CheckAll(false); });
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });
  // Each of these boxes enables or disables other controls, which ShowValues(false) brings up to
  // date. While ShowValues itself sets the boxes, FShowing holds this back, or the first changed
  // box would start a nested pass with the others not yet set.
  for (QCheckBox* box : {ChkPrnFileName, ChkImageInfo, ChkThumbsSave, ChkUseMP3CrossFade})
    connect(box, &QCheckBox::toggled, this, [this] {
      if (!FShowing)
        ShowValues(false);
    });
  for (QLineEdit* field :
       {EdSlideShowDelay, EdCropFactor, EdMP3CrossFade, EdThumbPrnSize, EdThumbPrnOffset}) {
    // This signal also comes when a field merely loses the focus, so an unedited field is skipped.
    // That keeps stored precision: a delay of 2540 ms is shown with one decimal, and reading the
    // text back would lose the rest. The field in FRefused is skipped because its error message
    // takes the focus away, which would otherwise raise a second message for the same text.
    connect(field, &QLineEdit::editingFinished, this, [this, field] {
      if (field->isModified() && field != FRefused)
        TakeField(field);
    });
    // Typing lifts the refusal, so the new text is checked when editing ends. textEdited reports
    // the user's edits and not setText, so ShowValues does not lift it.
    connect(field, &QLineEdit::textEdited, this, [this, field] {
      if (field == FRefused)
        FRefused = nullptr;
    });
  }

  // The rows with the names of the image extensions.
  FExtList = AssociationExtensions();
  try {
    LanguagesManager().TranslateComponent(this, kOptionsUnitId.toString(),
                                          [this](TLanguage&) { ApplyTexts(); });
  } catch (const ELanguageError& e) {
    // A language without this unit leaves the dialog in English.
    qWarning("Preferences: %s", e.what());
  }
  // Called directly as well, so that the combo box entries and list headers are filled even when
  // the translation has thrown. FOptions does not hold the caller's values yet; Prepare shows
  // those later.
  ApplyTexts();
  resize(sizeHint().expandedTo(QSize(520, 500)));
}

TfmOptions::~TfmOptions() = default;

void TfmOptions::BuildGeneralPage()
{
  QVBoxLayout* page = AddPage(PageControl, "TabGeneral", "General");
  QWidget* host = page->parentWidget();
  QGroupBox* group = Group(host, page, "Current Language:");
  auto* body = new QVBoxLayout(group);
  CobLanguage = new QComboBox(group);
  CobLanguage->setObjectName(QStringLiteral("CobLanguage"));
  CobLanguage->setMaxVisibleItems(kLanguageRows);
  // The row number is used as the language index, both for the active language below and in
  // LanguageChange, so this list must not be sorted or filtered here.
  QStringList languages = LanguagesManager().GetLanguagesDisplayArray(false);
  CobLanguage->addItems(languages);
  CobLanguage->setEnabled(!languages.isEmpty());
  CobLanguage->setCurrentIndex(LanguagesManager().ActiveLanguageIdx());
  body->addWidget(CobLanguage);
  // activated reports a choice by the user and not setCurrentIndex, so preselecting the active
  // language does not trigger a switch.
  connect(CobLanguage, &QComboBox::activated, this, [this](int index) { LanguageChange(index); });

  group = Group(host, page, "Start-up options:");
  body = new QVBoxLayout(group);
  ChkStartLoadImage = Check(group, body, "ChkStartLoadImage", "Load last open image on start (default: OFF)");
  ChkStartLoadMP3 = Check(group, body, "ChkStartLoadMP3", "Load last MP3 folder on start (default: OFF)");

  group = Group(host, page, "Print options:");
  body = new QVBoxLayout(group);
  ChkPrnFileName = Check(group, body, "ChkPrnFileName", "Include image file name");
  ChkPrnFilePath = SubCheck(group, body, "ChkPrnFilePath", "include full path");
  ChkPrnFileSize = SubCheck(group, body, "ChkPrnFileSize", "Include image information");

  group = Group(host, page, "Controls:");
  body = new QVBoxLayout(group);
  ChkUseCtxExplorer = Check(group, body, "ChkUseCtxExplorer", "Use the desktop's context menu (default: OFF)");
  ChkShowHiddenFolders =
      Check(group, body, "ChkShowHiddenFolders", "Show hidden folders in folder tree (default: OFF)");

  group = Group(host, page, "Key stroke options:");
  body = new QVBoxLayout(group);
  ChkQuitWithEsc = Check(group, body, "ChkQuitWithEsc", "Quit Orvane Picrova on <ESC> (default: OFF)");
  ChkDeleteConfirm = Check(group, body, "ChkDeleteConfirm", "Always confirm delete (default: ON)");
  page->addStretch(1);
}

void TfmOptions::BuildDisplayPage()
{
  QVBoxLayout* page = AddPage(PageControl, "TabDisplay", "Display");
  QWidget* host = page->parentWidget();
  QGroupBox* group = Group(host, page, "Image display options:");
  auto* body = new QVBoxLayout(group);
  ChkFitShrinkOnly =
      Check(group, body, "ChkFitShrinkOnly", "Shrink large images in 'Fit scale' only (default: OFF)");
  FPnColWindow = ColorPanel(group, body, "PnColWindow", "Image background color:");

  group = Group(host, page, "Full screen options:");
  body = new QVBoxLayout(group);
  ChkHideCursor = Check(group, body, "ChkHideCursor", "Hide mouse cursor in full screen (default: ON)");
  ChkImageInfo = Check(group, body, "ChkImageInfo", "Show image information in full screen (default: OFF)");
  // Left without entries here; ApplyTexts adds them, since they have to be replaced when the
  // language changes.
  CobInfoAlign = new QComboBox(group);
  CobInfoAlign->setObjectName(QStringLiteral("CobInfoAlign"));
  auto* alignRow = new QHBoxLayout;
  alignRow->addSpacing(20);
  alignRow->addWidget(CobInfoAlign);
  alignRow->addStretch(1);
  body->addLayout(alignRow);
  FPnColFullScreen = ColorPanel(group, body, "PnColFullScreen", "Screen background color:");

  group = Group(host, page, "Slide show options:");
  body = new QVBoxLayout(group);
  auto* delayRow = new QHBoxLayout;
  delayRow->addWidget(new QLabel(QStringLiteral("Slide show time interval [seconds]:"), group));
  EdSlideShowDelay = NumberField(group, "EdSlideShowDelay");
  delayRow->addWidget(EdSlideShowDelay);
  delayRow->addStretch(1);
  body->addLayout(delayRow);
  ChkSlideShowFullScreen =
      Check(group, body, "ChkSlideShowFullScreen", "Slide show always in full screen (default: ON)");
  ChkSlideShowNoSaver = Check(group, body, "ChkSlideShowNoSaver",
                              "Disable screen/monitor saver in full screen (default: OFF)");
  ChkSlideShowAutoRestart =
      Check(group, body, "ChkSlideShowAutoRestart", "Restart slide show on end (default: ON)");
  page->addStretch(1);
  for (TFocusPanel* panel : {FPnColWindow, FPnColFullScreen})
    connect(panel, &TFocusPanel::Clicked, this, [this, panel] { ColorPanelClick(panel); });
}

void TfmOptions::BuildMorePage()
{
  QVBoxLayout* page = AddPage(PageControl, "TabMore", "More Options");
  QWidget* host = page->parentWidget();
  QGroupBox* group = Group(host, page, "External image editor application:");
  auto* editorRow = new QHBoxLayout(group);
  LbImageEditor = new QLabel(group);
  LbImageEditor->setObjectName(QStringLiteral("LbImageEditor"));
  // Lets the user mark and copy the editor's path, which a plain label would not allow.
  LbImageEditor->setTextInteractionFlags(Qt::TextSelectableByMouse);
  editorRow->addWidget(LbImageEditor, 1);
  BtnImageEditor = new QPushButton(QStringLiteral("&Browse..."), group);
  editorRow->addWidget(BtnImageEditor);
  connect(BtnImageEditor, &QPushButton::clicked, this, [this] { ImageEditorClick(); });

  group = Group(host, page, "EXIF Options:");
  auto* cropRow = new QHBoxLayout(group);
  auto* cropLabel = new QLabel(QStringLiteral("Crop &Factor:"), group);
  EdCropFactor = NumberField(group, "EdCropFactor");
  cropLabel->setBuddy(EdCropFactor);
  cropRow->addWidget(cropLabel);
  cropRow->addWidget(EdCropFactor);
  cropRow->addStretch(1);

  group = Group(host, page, "MP3 Music Explorer Options:");
  auto* body = new QVBoxLayout(group);
  ChkHideMP3Explorer = Check(group, body, "ChkHideMP3Explorer", "Hide MP3 Music Explorer (default: OFF)");
  auto* fadeRow = new QHBoxLayout;
  ChkUseMP3CrossFade = new QCheckBox(
      QStringLiteral("Use simple crossfading, overlap time [seconds]:"), group);
  ChkUseMP3CrossFade->setObjectName(QStringLiteral("ChkUseMP3CrossFade"));
  EdMP3CrossFade = NumberField(group, "EdMP3CrossFade");
  fadeRow->addWidget(ChkUseMP3CrossFade);
  fadeRow->addWidget(EdMP3CrossFade);
  fadeRow->addStretch(1);
  body->addLayout(fadeRow);
  page->addStretch(1);
}

void TfmOptions::BuildThumbnailsPage()
{
  QVBoxLayout* page = AddPage(PageControl, "TabThumbnails", "&Thumbnails");
  QWidget* host = page->parentWidget();
  QGroupBox* group = Group(host, page, "Thumbnail options:");
  auto* body = new QVBoxLayout(group);
  auto* form = new QFormLayout;
  CobThumbSize = new QComboBox(group);
  CobThumbSize->setObjectName(QStringLiteral("CobThumbSize"));
  CobThumbSize->setMaxVisibleItems(kThumbSizeRows);
  // The rows follow kThumbSizes one to one, and ReadControls uses the row as an index into that
  // array. Adding, leaving out or sorting rows here would store the wrong size.
  for (const std::int32_t size : kThumbSizes)
    CobThumbSize->addItem(ThumbSizeCaption(size), size);
  auto* sizeLabel = new QLabel(QStringLiteral("Thumbnail &display size:"), group);
  sizeLabel->setBuddy(CobThumbSize);
  form->addRow(sizeLabel, CobThumbSize);
  body->addLayout(form);
  FLbThumbSizeHint = Hint(group, kThumbSizeHint);
  body->addWidget(FLbThumbSizeHint);

  auto* printForm = new QFormLayout;
  EdThumbPrnSize = NumberField(group, "EdThumbPrnSize");
  EdThumbPrnOffset = NumberField(group, "EdThumbPrnOffset");
  auto* prnSizeLabel = new QLabel(QStringLiteral("Thumbnail &print size [mm]:"), group);
  prnSizeLabel->setBuddy(EdThumbPrnSize);
  auto* offsetLabel = new QLabel(QStringLiteral("O&ffset [mm]:"), group);
  offsetLabel->setBuddy(EdThumbPrnOffset);
  printForm->addRow(prnSizeLabel, EdThumbPrnSize);
  printForm->addRow(offsetLabel, EdThumbPrnOffset);
  body->addLayout(printForm);
  body->addWidget(Hint(group, kThumbPrintHint));

  ChkThumbsSave = Check(group, body, "ChkThumbsSave", "&Always save thumbnails");
  ChkThumbsHide = SubCheck(group, body, "ChkThumbsHide", "&Hide \"picrovai.dat\" files");
  body->addWidget(Hint(group, kThumbSaveHint));
  page->addStretch(1);
}

void TfmOptions::BuildAssociationPage()
{
  QVBoxLayout* page = AddPage(PageControl, "TabFileAssos", "File &Associations");
  QWidget* host = page->parentWidget();
  page->addWidget(Hint(host, kAssociationHint));
  LvFileAssos = new QTreeWidget(host);
  LvFileAssos->setObjectName(QStringLiteral("LvFileAssos"));
  LvFileAssos->setColumnCount(2);
  LvFileAssos->setRootIsDecorated(false);
  LvFileAssos->header()->setStretchLastSection(true);
  page->addWidget(LvFileAssos, 1);
  // A click anywhere on a row toggles its check, once: a click on the box
  // itself has toggled it already when the click arrives. The state is
  // taken as the button goes down, before the view sees the press (a press
  // on the box reports no pressed item).
  LvFileAssos->viewport()->installEventFilter(this);
  // A click on the text of an unchecked row finds it still unchecked, as at the press, and checks
  // it here. A click on the box finds it already checked by the view, which differs from the state
  // at the press, so it is left alone. Without the comparison the second case would toggle twice
  // and end where it began.
  connect(LvFileAssos, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    if (item == FPressedItem && item->checkState(0) == FPressedCheck)
      item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    FPressedItem = nullptr;
  });
  BtnRegister = new QPushButton(QStringLiteral("Register checked file format extensions"), host);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(BtnRegister);
  page->addLayout(row);
  connect(BtnRegister, &QPushButton::clicked, this, [this] { RegisterClick(); });
}

bool TfmOptions::eventFilter(QObject* AWatched, QEvent* AEvent)
{
  if (LvFileAssos && AWatched == LvFileAssos->viewport() &&
      AEvent->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(AEvent);
    // The filter watches the viewport, so the position is already in the coordinates itemAt
    // expects. A press on empty space gives null, which matches no clicked item.
    FPressedItem = LvFileAssos->itemAt(press->position().toPoint());
    if (FPressedItem)
      FPressedCheck = FPressedItem->checkState(0);
  }
  // The press is only noted here, not consumed, so the view still handles it and can toggle the
  // box.
  return QDialog::eventFilter(AWatched, AEvent);
}

void TfmOptions::SetAssociations(TSetupAssociations* AAssociations)
{
  // Null selects the dialog's own desktop associations. Another object is kept by pointer and must
  // outlive its use by the dialog. Call this before Prepare, which reads the rows from it; a later
  // call does not refill the list.
  FAssociations = AAssociations ? AAssociations : &FDesktopAssociations;
}

// Puts the current language's texts into the controls that hold variable texts. It may run again
// while the dialog is open, so it keeps the chosen alignment and asks ShowValues for the partial
// pass, which leaves unsaved boxes and colours alone.
void TfmOptions::ApplyTexts()
{
  const int align = CobInfoAlign->currentIndex();
  {
    const QSignalBlocker quiet(CobInfoAlign);
    CobInfoAlign->clear();
    CobInfoAlign->addItems({slngImgInfoRotated0, slngImgInfoRotated1});
    // On the first run the box was empty and its index was -1, which becomes 0, the first entry.
    // Later runs restore the row chosen before the clear.
    CobInfoAlign->setCurrentIndex(std::max(align, 0));
  }
  LvFileAssos->setHeaderLabels({slngRegExt, slngRegDescription});
  AutoSizeListViewColumns(LvFileAssos, true);
  ShowValues(false);
}

void TfmOptions::FillAssociations()
{
  // Tree row i shows FRows[i], and RegisterClick pairs them by that index, so the tree must keep
  // this order.
  FRows = AssociationRows(FExtList, *FAssociations);
  LvFileAssos->clear();
  // Rows as tall as the check image, which the text alone is not.
  const int height = std::max(LvFileAssos->fontMetrics().height(),
                              LvFileAssos->style()->pixelMetric(QStyle::PM_IndicatorHeight)) + 4;
  for (const TAssociationRow& row : FRows) {
    auto* item = new QTreeWidgetItem(LvFileAssos, {row.Extension, row.Description});
    item->setCheckState(0, row.Checked ? Qt::Checked : Qt::Unchecked);
    // With a font height of 14 and a check image of 18 pixels, for example, the rows become 18 + 4
    // = 22 pixels high.
    item->setSizeHint(0, QSize(0, height));
  }
  AutoSizeListViewColumns(LvFileAssos, true);
}

// Changes the checks in the tree alone; FRows follows when RegisterClick reads them.
void TfmOptions::CheckAll(bool AChecked)
{
  for (int i = 0; i < LvFileAssos->topLevelItemCount(); ++i)
    LvFileAssos->topLevelItem(i)->setCheckState(0, AChecked ? Qt::Checked : Qt::Unchecked);
}

void TfmOptions::RegisterClick()
{
  // Copies the checks from the tree into the rows just before they are registered. The
  // registration is done at once and does not wait for OK, so Cancel does not take it back.
  for (int i = 0; i < LvFileAssos->topLevelItemCount() && i < int(FRows.size()); ++i)
    FRows[std::size_t(i)].Checked = LvFileAssos->topLevelItem(i)->checkState(0) == Qt::Checked;
  RegisterCheckedExtensions(FRows, *FAssociations);
}

// Must run before the dialog is shown. The options are copied first because ShowValues reads them
// from FOptions, and the caller's object is not touched while the user edits.
void TfmOptions::Prepare(const TPicrovaOptions& AOptions)
{
  FOptions = AOptions;
  FillAssociations();
  ShowValues(true);
  PageControl->setCurrentIndex(std::clamp(gLastPage, 0, PageControl->count() - 1));
  // The tab widget signals a change only if the index really differs. When the remembered page is
  // 0 and tab 0 is already current, no signal comes, and without this call the two select buttons
  // would stay visible on the wrong page.
  PageChanged(PageControl->currentIndex());
}

void TfmOptions::PageChanged(int AIndex)
{
  const bool associations = AIndex == int(TOptionsPage::FileAssos);
  BtnSelectAll->setVisible(associations);
  BtnUnselectAll->setVisible(associations);
}

// The one table that ties check boxes to options. ShowValues walks it to set the boxes and
// ReadControls to read them, so a new box needs a single entry here. The pointers lead into
// AOptions and are valid no longer than that object.
std::vector<std::pair<QCheckBox*, bool*>> TfmOptions::CheckFields(TPicrovaOptions& AOptions) const
{
  return {
      {ChkStartLoadImage, &AOptions.StartLoadImage},
      {ChkStartLoadMP3, &AOptions.StartLoadMP3},
      {ChkPrnFileName, &AOptions.PrnFileInfo.FileName},
      {ChkPrnFilePath, &AOptions.PrnFileInfo.FilePath},
      {ChkPrnFileSize, &AOptions.PrnFileInfo.FileSize},
      {ChkUseCtxExplorer, &AOptions.UseCtxExplorer},
      {ChkShowHiddenFolders, &AOptions.ShowHiddenFolders},
      {ChkQuitWithEsc, &AOptions.QuitWithEsc},
      {ChkDeleteConfirm, &AOptions.DeleteConfirm},
      {ChkFitShrinkOnly, &AOptions.FitShrinkOnly},
      {ChkHideCursor, &AOptions.HideCursor},
      {ChkImageInfo, &AOptions.ShowImageInfo},
      {ChkSlideShowFullScreen, &AOptions.SlideShowFullScreen},
      {ChkSlideShowNoSaver, &AOptions.SlideShowNoSaver},
      {ChkSlideShowAutoRestart, &AOptions.SlideShowAutoRestart},
      {ChkHideMP3Explorer, &AOptions.HideMP3Explorer},
      {ChkUseMP3CrossFade, &AOptions.UseMP3CrossFade},
      {ChkThumbsSave, &AOptions.ThumbsSave},
      {ChkThumbsHide, &AOptions.ThumbsHide},
  };
}

// The partial pass, with AComplete false, refreshes the editor path, the number fields and the
// enabled states. It skips boxes, combo boxes and colours because their unsaved state exists in
// the controls alone, and writing FOptions over them would undo what the user has just changed.
void TfmOptions::ShowValues(bool AComplete)
{
  FShowing = true;
  const TPicrovaOptions& o = FOptions;
  if (AComplete) {
    for (const auto& [box, field] : CheckFields(FOptions))
      box->setChecked(*field);
    CobInfoAlign->setCurrentIndex(o.ImageInfoRotated ? 1 : 0);
    CobThumbSize->setCurrentIndex(NearestThumbSizeIndex(o.ThumbNailSize));
    SetPanelColor(FPnColWindow, o.BkColorWindow);
    SetPanelColor(FPnColFullScreen, o.BkColorFullScreen);
  }
  LbImageEditor->setText(o.ImageEditor.isEmpty() ? slngDefFileNameEmpty : o.ImageEditor);
  // setText also clears a field's modified mark, so after this pass the fields count as unedited
  // until the user types again.
  EdCropFactor->setText(OneDecimalText(o.CropFactor));
  // Times are stored in milliseconds and shown in seconds, so 2500 gives 2.5. The print size and
  // offset below are stored in tenths of a millimetre, so 205 gives 20.5.
  EdMP3CrossFade->setText(OneDecimalText(o.MP3CrossFadeMS / 1000.0));
  EdSlideShowDelay->setText(OneDecimalText(o.SlideShowDelayMS / 1000.0));
  EdThumbPrnSize->setText(OneDecimalText(o.ThumbNailPrnSize / 10.0));
  EdThumbPrnOffset->setText(OneDecimalText(o.ThumbNailPrnOffset / 10.0));
  // The dependent controls follow their boxes as they stand now, not FOptions, which may be behind
  // until OK. Disabled controls keep their values and are still read by ReadControls.
  EdMP3CrossFade->setEnabled(ChkUseMP3CrossFade->isChecked());
  ChkPrnFilePath->setEnabled(ChkPrnFileName->isChecked());
  ChkPrnFileSize->setEnabled(ChkPrnFileName->isChecked());
  CobInfoAlign->setEnabled(ChkImageInfo->isChecked());
  ChkThumbsHide->setEnabled(ChkThumbsSave->isChecked());
  FShowing = false;
}

// The counterpart of the complete ShowValues pass. Number fields and the editor path are missing
// here because TakeField and ImageEditorClick have already stored them.
void TfmOptions::ReadControls()
{
  TPicrovaOptions& o = FOptions;
  for (const auto& [box, field] : CheckFields(o))
    *field = box->isChecked();
  // Row 1 is the second text added in ApplyTexts; the two places must agree on that order.
  o.ImageInfoRotated = CobInfoAlign->currentIndex() == 1;
  // The clamp turns the index -1 of a box without a selection into 0, so the array is never read
  // outside its range.
  o.ThumbNailSize = kThumbSizes[std::size_t(std::clamp(CobThumbSize->currentIndex(), 0,
                                                       int(kThumbSizes.size()) - 1))];
  o.BkColorWindow = PanelColor(FPnColWindow);
  o.BkColorFullScreen = PanelColor(FPnColFullScreen);
}

bool TfmOptions::TakeField(QLineEdit* AField, bool AShow)
{
  const std::optional<double> number = FieldNumber(AField->text());
  if (!number) {
    // Set before the message appears, since the message itself makes the field lose the focus and
    // finish editing once more.
    FRefused = AField;
    ShowMessageDlg(QStringLiteral("'%1' is not a valid floating point value").arg(AField->text()),
                   mtError, mbOK, 0);
    FocusRefusedField(AField);
    return false;
  }
  // Each field has its own conversion from the shown unit to the stored one. A field added to the
  // lists in the constructor and in TakeEditedFields needs a branch here too, or its number would
  // be parsed and dropped.
  if (AField == EdCropFactor) {
    FOptions.CropFactor = CropFactorOfField(*number);
  } else if (AField == EdMP3CrossFade) {
    FOptions.MP3CrossFadeMS = CrossFadeMSOfField(*number);
  } else if (AField == EdSlideShowDelay) {
    FOptions.SlideShowDelayMS = SlideShowDelayMSOfField(*number);
  } else if (AField == EdThumbPrnSize) {
    FOptions.ThumbNailPrnSize = ThumbNailPrnSizeOfField(*number);
  } else if (AField == EdThumbPrnOffset) {
    FOptions.ThumbNailPrnOffset = ThumbNailPrnOffsetOfField(*number);
  }
  // Shows the stored value in place of the typed text. TakeEditedFields turns this off until it
  // has been through all the fields.
  if (AShow)
    ShowValues(false);
  return true;
}

bool TfmOptions::TakeEditedFields()
{
  // A refused text that has not been edited since would fail again, so the focus goes back to it
  // without repeating the message.
  if (FRefused) {
    FocusRefusedField(FRefused);
    return false;
  }
  // All fields first: showing the values sets back the ones not yet taken.
  for (QLineEdit* field :
       {EdSlideShowDelay, EdCropFactor, EdMP3CrossFade, EdThumbPrnSize, EdThumbPrnOffset})
    if (field->isModified() && !TakeField(field, false))
      return false;
  ShowValues(false);
  return true;
}

void TfmOptions::LanguageChange(int AIndex)
{
  // When the switch fails, the box goes back to the language that is still active, so it does not
  // show one that is not in use.
  if (!SwitchLanguageTo(AIndex)) {
    const QSignalBlocker quiet(CobLanguage);
    CobLanguage->setCurrentIndex(LanguagesManager().ActiveLanguageIdx());
  }
}

void TfmOptions::ImageEditorClick()
{
  // The path is written into the dialog's copy of the options, so Cancel drops it. A refresh is
  // needed only when the path differs from the one shown.
  if (SelectImageEditor(FOptions.ImageEditor, this))
    ShowValues(false);
}

void TfmOptions::ColorPanelClick(TFocusPanel* APanel)
{
  TColor colour = PanelColor(APanel);
  // The picker changes the colour in place and returns whether it was chosen. The result goes to
  // the panel alone and reaches FOptions through ReadControls on OK.
  if (PickColor && PickColor(colour))
    SetPanelColor(APanel, colour);
}

void TfmOptions::HelpClick()
{
  const QString topic = OptionsHelpTopic(PageControl->currentIndex());
  if (topic.isEmpty())
    ShowMessageDlg(NoHelpText(), mtInformation, mbOK, 0);
  else
    ShowHelpTopic(topic);
}

bool TfmOptions::event(QEvent* AEvent)
{
  // The shortcut pass reaches the window before the focused control, so F1
  // opens the page's topic wherever the focus is.
  if (AEvent->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(AEvent);
    // Only the bare key counts: F1 together with Shift, Ctrl or Alt goes on to the base class.
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
      HelpClick();
      // Accepting tells Qt that the key is taken, so it is not matched against shortcuts as well.
      AEvent->accept();
      return true;
    }
  }
  return QDialog::event(AEvent);
}

bool TfmOptions::Execute(TPicrovaOptions& AOptions, QWidget* AOwner)
{
  TfmOptions form(AOwner);
  form.Prepare(AOptions);
  const bool confirmed = form.exec() == QDialog::Accepted;
  // Remembered after Cancel too, so the next dialog of this run opens on the page last seen.
  gLastPage = form.PageControl->currentIndex();
  // The caller's options are replaced as a whole, and only after OK.
  if (confirmed)
    AOptions = form.Options();
  return true;
}
