/*
 * Runs a setup wizard whose steps share one window. PVSetupSequence gives RunSetupSequence a
 * function that turns a page value into one step, and each step goes through RunPage: it builds a
 * fresh page, puts it into the window, waits in ExecuteSequenceEx and passes the result to the
 * page's own leave function. The texts live in global strings that the pages copy into their
 * widgets in ApplyTexts, so a translation has to fill the strings first and then call ApplyTexts
 * again. That second call comes through the FOnTranslate hook, which is set for the length of a
 * step only.
 */
#include "app/tools/first_run_setup.h"

#include "core/controls/input_dialogs.h"
#include "core/language/language_ids.h"
#include "core/language/language_manager.h"
#include "core/system/user_registry.h"
#include "core/system/version_info.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <algorithm>
#include <vector>

// These strings must stay above kEnglishTextsSet. Globals of one source file are initialised from
// top to bottom, and that initialiser writes into them, so they have to be constructed by then.
QString slngSetup1Title;
QString slngSetup1Header;
QString slngSetup1Prompt;
QString slngSetup2Title;
QString slngSetup2Header;
QString slngSetup2Lo0;
QString slngSetup2Lo1;
QString slngSetup2Lo2;
QString slngSetup2Desc0;
QString slngSetup2Desc1;
QString slngSetup2Desc2;
QString slngSetup3Title;
QString slngSetup3Header;
QString slngSetup3Prompt;
QString slngSetup4Title;
QString slngSetup4Header;
QString slngSetup4Prompt;
QString slngSetup4Desktop;
QString slngSetup4Programs;

namespace {

// Each row ties a text's key to the variable the pages read and to its English wording. A new text
// needs a row here, or its variable starts out empty.
const TTextVariable kSetupTexts[] = {
    {u"*slngSetup1Title", &slngSetup1Title, u"Welcome to Orvane Picrova"},
    {u"*slngSetup1Header", &slngSetup1Header, u"Language select"},
    {u"*slngSetup1Prompt", &slngSetup1Prompt, u"Please select language:"},
    {u"*slngSetup2Title", &slngSetup2Title, u"Orvane Picrova Setup"},
    {u"*slngSetup2Header", &slngSetup2Header, u"Select Layout"},
    {u"*slngSetup2Lo0", &slngSetup2Lo0, u"Default Layout"},
    {u"*slngSetup2Lo1", &slngSetup2Lo1, u"Flipped thumbnails"},
    {u"*slngSetup2Lo2", &slngSetup2Lo2, u"MP3 Music Explorer"},
    {u"*slngSetup2Desc0", &slngSetup2Desc0,
     u"Default Layout: Always shows the image in the large pane on the right. Use Tabs to switch "
     u"between file list and thumbnails."},
    {u"*slngSetup2Desc1", &slngSetup2Desc1,
     u"Flipped thumbnails: Always shows the folder tree and the file list. Use Tabs to switch "
     u"between large image and large thumbnails."},
    {u"*slngSetup2Desc2", &slngSetup2Desc2,
     u"MP3 Music Explorer: Play and organize MP3 files. You can search for artists, titles and "
     u"albums and you can modify the MP3 tags."},
    {u"*slngSetup3Title", &slngSetup3Title, u"Orvane Picrova Setup"},
    {u"*slngSetup3Header", &slngSetup3Header, u"Register File Assosciations"},
    {u"*slngSetup3Prompt", &slngSetup3Prompt,
     u"Check those file types you want to associate with Orvane Picrova.\rYou can add file "
     u"associations later also in \"Preferences\" out of menu \"File\"."},
    {u"*slngSetup4Title", &slngSetup4Title, u"Orvane Picrova Setup"},
    {u"*slngSetup4Header", &slngSetup4Header, u"Desktop Shortcut"},
    {u"*slngSetup4Prompt", &slngSetup4Prompt,
     u"You can create a desktop shortcut for Orvane Picrova and add Orvane Picrova to your "
     u"applications menu."},
    {u"*slngSetup4Desktop", &slngSetup4Desktop, u"Add Orvane Picrova to Desktop"},
    {u"*slngSetup4Programs", &slngSetup4Programs, u"Add Orvane Picrova to the applications menu"},
};

// The texts start in English, taken from the table so that there is one
// copy of each.
const bool kEnglishTextsSet = [] {
  for (const TTextVariable& text : kSetupTexts)
    if (text.variable->isEmpty())
      *text.variable = text.englishText.toString();
  return true;
}();

constexpr int kWidth = 624;
constexpr int kHeight = 440;
// The pages' texts start at the header's left edge.
constexpr int kPageLeft = 32;
constexpr int kLanguageTop = 40;
constexpr int kChecksTop = 50;
constexpr int kLanguageColumns = 3;
// The widest gap between language columns; FitColumns narrows it, down to 0, when the names need
// the room.
constexpr int kLanguageColumnGap = 16;

constexpr QSize kLayoutFrameSize(580, 296);
constexpr int kLayoutFrameTop = 8;
// Where the second example picture of a layout starts; the first one sits at the page's top left
// corner.
constexpr QPoint kSecondExample(96, 92);

// The prompts run across the page, as far right as the header may.
int PromptRight(const QWidget& APage)
{
  // A page 624 wide gives 592, which leaves the same margin of 32 on the right as on the left.
  return APage.width() - kPageLeft;
}

// Shows a page in the wizard and waits for the user; the page is freed
// when its step ends.
template <class Page>
TW2KUserSelection RunPage(TfmPVSetup& AParent, bool ABackShown,
                          const std::function<void(Page&, TW2KUserSelection)>& ALeave = {})
{
  auto page = std::make_unique<Page>(AParent);
  AParent.BtnPrev()->setVisible(ABackShown);
  AParent.BtnNext()->show();
  AParent.SetClient(page.get());
  // Fills the page before the step starts, so it has its texts even if the translation in
  // ExecuteSequenceEx fails and the hook is not called.
  page->ApplyTexts();
  Page* shown = page.get();
  // The hook holds a bare pointer to the page. That works because ExecuteSequenceEx drops the hook
  // before it returns, while the page lives until the end of this function.
  const TW2KUserSelection result = AParent.ExecuteSequenceEx([shown](QObject*) { shown->ApplyTexts(); });
  // Called for every result, so ALeave has to test for usNext itself. The page still exists here
  // and its controls can be read.
  if (ALeave)
    ALeave(*page, result);
  return result;
}

}  // namespace

std::span<const TTextVariable> SetupTexts()
{
  (void)kEnglishTextsSet;
  return kSetupTexts;
}

void RegisterSetupTexts()
{
  LanguagesManager().UnitTranslation(kSetupUnitId.toString()).RegVars(SetupTexts());
}

// ---- TfmPVSetup

TfmPVSetup::TfmPVSetup(QWidget* AOwner) : TfmMSISetupSeq(AOwner)
{
  RegisterSetupTexts();
  setObjectName(QStringLiteral("FmPVSetup"));
  setWindowTitle(ApplicationTitle() + u' ' + ovinfo::GetVersionText(false));
  setFixedSize(kWidth, kHeight);
  PrepareDialogForm(this);
  BtnNext()->setFocus();
}

TW2KUserSelection TfmPVSetup::ExecuteSequenceEx(TNotifyEvent OnTranslate)
{
  // Stored before the translation, because Translated already calls the hook when
  // TranslateComponent reports the language.
  FOnTranslate = std::move(OnTranslate);
  try {
    FLanguage = LanguagesManager().TranslateComponent(this, kSetupUnitId.toString(),
                                                      [this](TLanguage& language) { Translated(language); });
  } catch (const ELanguageError& e) {
    // A language without the setup's unit leaves the pages in English.
    qWarning("Setup: %s", e.what());
  }
  const TW2KUserSelection result = ExecuteStep();
  // Without this, a language change after the step would call into a page that RunPage has freed.
  FOnTranslate = nullptr;
  return result;
}

// Sets the captions of the window's own buttons, then lets the hook refresh the page shown.
// Between steps there is no hook, and only the buttons change.
void TfmPVSetup::Translated(TLanguage& ALanguage)
{
  FLanguage = &ALanguage;
  BtnPrev()->setText(slngDefBackCap);
  BtnNext()->setText(slngDefNextCap);
  BtnCancel()->setText(slngDefCancelCap);
  if (FOnTranslate)
    FOnTranslate(this);
}

void PVSetupSequence(TfmMSISetupSeq& AWizard)
{
  // A cast to a reference throws std::bad_cast for any other kind of wizard, so this procedure can
  // only serve a TfmPVSetup.
  auto& setup = dynamic_cast<TfmPVSetup&>(AWizard);
  RunSetupSequence([&setup](TSetupPage page) {
    switch (page) {
    case TSetupPage::Language: return TfmPVSetupLanguage::ExecuteLanguageSelect(setup);
    case TSetupPage::Layout: return TfmPVSetupLayout::ExecuteLayout(setup);
    case TSetupPage::FileAssos: return TfmPVFileAssos::ExecutePVFileAssos(setup);
    case TSetupPage::Desktop: return TfmPVDesktop::ExecuteShortcut(setup);
    }
    // Reached only by a page value without a case above.
    return usCancel;
  });
}

bool RunFirstRunSetup()
{
  TfmPVSetup form;
  return form.Execute(PVSetupSequence) == usNext;
}

// ---- the language page

TfmPVSetupLanguage::TfmPVSetupLanguage(TfmPVSetup& AParent) : FParent(AParent)
{
  setObjectName(QStringLiteral("FmPVSetupLanguage"));
  // At least one button is made even when no language is listed: ApplyTexts then shows the
  // reference language on it, and FitColumns relies on button 0.
  const int count = std::max(1, LanguagesManager().ValidLanguagesDisplayCount());
  FRadioButtons = std::make_unique<TRadioButtons>(this, kPageLeft, kLanguageTop, count);
  FRadioButtons->SetColumns(kLanguageColumns);
  FRadioButtons->SetCheckedIndex(LanguagesManager().ActiveLanguageIdx());
  // Connected after the preselection, so checking the active language above does not run
  // LanguageClick.
  FRadioButtons->SetOnClick(
      [this](QAbstractButton* button) { LanguageClick(static_cast<QRadioButton*>(button)); });
}

// Defined here because the header only declares TRadioButtons, and unique_ptr needs the complete
// type to delete it. The same holds for the pages with check boxes.
TfmPVSetupLanguage::~TfmPVSetupLanguage() = default;

TW2KUserSelection TfmPVSetupLanguage::ExecuteLanguageSelect(TfmPVSetup& AParent)
{
  // The first page has no Back button. It needs no leave function either, as LanguageClick
  // switches the language at once.
  return RunPage<TfmPVSetupLanguage>(AParent, false);
}

void TfmPVSetupLanguage::ApplyTexts()
{
  FParent.LbTitle()->setText(slngSetup1Title);
  FParent.LbHeader()->setText(slngSetup1Header);
  QStringList names = LanguagesManager().GetLanguagesDisplayArray(false);
  if (names.isEmpty())
    names << GetLanguageDisplayName(kReferenceLanguage.toString(), false);
  FRadioButtons->SetTexts(slngSetup1Prompt, names, PromptRight(*this), PromptRight(*this));
  // Has to follow SetTexts, since the column widths are measured from the captions just set; it
  // runs again with every translation.
  FitColumns();
}

void TfmPVSetupLanguage::FitColumns()
{
  // The choice layout gives every column the width of the widest name;
  // with the platform's font, 27 names in three such columns run past the
  // window. Each column as wide as its own names fits them.
  const int count = FRadioButtons->Count();
  const int columns = std::max(FRadioButtons->Columns(), 1);
  // Rounds up: 27 names in 3 columns give 26 / 3 + 1 = 9 rows, and 28 names give 10.
  const int rows = (count - 1) / columns + 1;
  std::vector<int> widths(static_cast<std::size_t>(columns), 0);
  // The buttons run down each column first, so i / rows is the column: with 9 rows, button 8 ends
  // column 0 and button 9 starts column 1.
  for (int i = 0; i < count; ++i)
    widths[static_cast<std::size_t>(i / rows)] =
        std::max(widths[static_cast<std::size_t>(i / rows)], FRadioButtons->Button(i)->sizeHint().width());
  const int left = FRadioButtons->Button(0)->x();
  int used = 0;
  for (const int width : widths)
    used += width;
  // Keeps the division below from dividing by zero when there is a single column.
  const int gaps = std::max(columns - 1, 1);
  // Shares the room left over among the gaps. With the right edge at 592, left at 32 and three
  // columns, 540 used gives 20 / 2 = 10; 500 used gives 30, cut to 16; names wider than the room
  // give 0 instead of an overlap.
  const int gap = std::clamp((PromptRight(*this) - left - used) / gaps, 0, kLanguageColumnGap);
  int x = left;
  for (int column = 0; column < columns; ++column) {
    // The second condition ends a last column that is not full: 28 names in 10 rows leave 8 for
    // column 2, buttons 20 to 27.
    for (int row = 0; row < rows && column * rows + row < count; ++row) {
      QRadioButton* button = FRadioButtons->Button(column * rows + row);
      button->setGeometry(x, button->y(), widths[static_cast<std::size_t>(column)], button->height());
    }
    x += widths[static_cast<std::size_t>(column)] + gap;
  }
}

void TfmPVSetupLanguage::LanguageClick(QRadioButton* AButton)
{
  // Looks up the button's position, the same numbering the constructor used to check the active
  // language. It stays -1 if the button is not found.
  int index = -1;
  for (int i = 0; i < FRadioButtons->Count(); ++i)
    if (FRadioButtons->Button(i) == AButton)
      index = i;
  SwitchLanguageTo(index);
}

// ---- the layout frame

TfrmPVLayout::TfrmPVLayout(QWidget* AParent) : QFrame(AParent)
{
  setObjectName(QStringLiteral("FrmPVLayout"));
  resize(kLayoutFrameSize);
  const auto radio = [this](const char* name, int top) {
    auto* button = new QRadioButton(this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(8, top, 208, 22);
    // A change of choice toggles two buttons, one off and one on; reacting only to the one
    // switched on updates the frame once.
    connect(button, &QRadioButton::toggled, this, [this](bool on) {
      if (on)
        LayoutChanged();
    });
    return button;
  };
  Rad0 = radio("Rad0", 8);
  Rad1 = radio("Rad1", 32);
  Rad2 = radio("Rad2", 56);

  LbDescription = new QLabel(this);
  LbDescription->setObjectName(QStringLiteral("LbDescription"));
  LbDescription->setWordWrap(true);
  LbDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LbDescription->setGeometry(8, 96, 208, kLayoutFrameSize.height() - 100);

  PageControl = new QStackedWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  PageControl->setGeometry(226, 4, kLayoutFrameSize.width() - 230, kLayoutFrameSize.height() - 8);
  for (int layout = 0; layout < 3; ++layout) {
    auto* page = new QWidget(PageControl);
    for (int i = 0; i < 2; ++i) {
      // Gives names such as setupLayout1B for the second picture of layout 1; its mark is then
      // setupLayout1BMark.
      const QString name = QStringLiteral("setupLayout%1%2").arg(layout).arg(QChar(i == 0 ? u'A' : u'B'));
      auto* picture = new QLabel(page);
      picture->setObjectName(name);
      picture->setPixmap(WizardPicture(name));
      picture->resize(picture->pixmap().size());
      picture->move(i == 0 ? QPoint() : kSecondExample);
      picture->setCursor(Qt::PointingHandCursor);
      // Sends the label's events through the frame's eventFilter, as a plain QLabel has no click
      // signal.
      picture->installEventFilter(this);
      auto* mark = new QLabel(page);
      mark->setObjectName(name + QStringLiteral("Mark"));
      mark->setPixmap(WizardPicture(name + QStringLiteral("Mark")));
      mark->setGeometry(picture->geometry());
      // The mark never takes a click from the picture below it.
      mark->setAttribute(Qt::WA_TransparentForMouseEvents);
      FExamples[layout][i] = {picture, mark};
    }
    PageControl->addWidget(page);
  }
  // No button may be checked earlier: toggled runs LayoutChanged, which uses the label and the
  // page stack created above.
  Rad1->setChecked(true);
  LayoutChanged();
}

// Falls back to slDefault when neither Rad1 nor Rad2 is checked.
TSetupLayout TfrmPVLayout::Checked() const
{
  if (Rad2->isChecked())
    return slMusicExplorer;
  return Rad1->isChecked() ? slFlippedThumbs : slDefault;
}

void TfrmPVLayout::SetChecked(TSetupLayout ALayout)
{
  (ALayout == slMusicExplorer ? Rad2 : ALayout == slFlippedThumbs ? Rad1 : Rad0)->setChecked(true);
  // Checking a button that is already checked emits no toggled signal, so the page and description
  // are brought up to date here in any case.
  LayoutChanged();
}

void TfrmPVLayout::ApplyTexts()
{
  Rad0->setText(slngSetup2Lo0);
  Rad1->setText(slngSetup2Lo1);
  Rad2->setText(slngSetup2Lo2);
  // The description label holds a copy of the old language's text and has to be set again.
  LayoutChanged();
}

// Uses the layout's value as the index of both the example page and the description, so the
// TSetupLayout values must run from 0 to 2 in the order in which the constructor adds the pages.
void TfrmPVLayout::LayoutChanged()
{
  const TSetupLayout layout = Checked();
  PageControl->setCurrentIndex(layout);
  const QString* descriptions[] = {&slngSetup2Desc0, &slngSetup2Desc1, &slngSetup2Desc2};
  LbDescription->setText(*descriptions[layout]);
}

bool TfrmPVLayout::eventFilter(QObject* AWatched, QEvent* AEvent)
{
  if (AEvent->type() == QEvent::MouseButtonPress) {
    for (auto& examples : FExamples) {
      for (TExample& example : examples) {
        if (example.Picture == AWatched) {
          // The picture goes up first and its mark after it; the other way round the picture would
          // cover its own mark.
          example.Picture->raise();
          example.Mark->raise();
          return true;
        }
      }
    }
  }
  return QFrame::eventFilter(AWatched, AEvent);
}

// ---- the layout page

TfmPVSetupLayout::TfmPVSetupLayout(TfmPVSetup& AParent) : FParent(AParent)
{
  setObjectName(QStringLiteral("FmPVSetupLayout"));
  FFrame = new TfrmPVLayout(this);
  TAppSetupStore store;
  // Replaces the frame's initial choice. The page is built anew on each visit, so a choice left
  // with Back is not kept.
  FFrame->SetChecked(PreselectLayout(store));
}

TW2KUserSelection TfmPVSetupLayout::ExecuteLayout(TfmPVSetup& AParent)
{
  return RunPage<TfmPVSetupLayout>(AParent, true, [](TfmPVSetupLayout& page, TW2KUserSelection result) {
    // Back and Cancel come through here too and must leave the stored layout as it is.
    if (result != usNext)
      return;
    TAppSetupStore store;
    WriteLayout(store, page.FFrame->Checked());
  });
}

void TfmPVSetupLayout::ApplyTexts()
{
  FParent.LbTitle()->setText(slngSetup2Title);
  FParent.LbHeader()->setText(slngSetup2Header);
  FFrame->ApplyTexts();
}

void TfmPVSetupLayout::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  // Centres the frame: a page 624 wide puts it at (624 - 580) / 2 = 22. On a page narrower than
  // the frame it stays at the left edge, so its radio buttons remain in view.
  FFrame->move(std::max((width() - FFrame->width()) / 2, 0), kLayoutFrameTop);
}

// ---- the file-association page

TfmPVFileAssos::TfmPVFileAssos(TfmPVSetup& AParent) : FParent(AParent)
{
  setObjectName(QStringLiteral("FmPVFileAssos"));
  const auto types = SetupFileTypes();
  // One box for each entry of SetupFileTypes, the list ApplyTexts takes the captions from, so
  // boxes and captions match by position.
  FCheckboxes = std::make_unique<TCheckBoxes>(this, kPageLeft, kChecksTop, static_cast<int>(types.size()));
  TDesktopAssociations associations;
  FCheckboxes->SetChecked(RegisteredFileTypes(associations));
}

TfmPVFileAssos::~TfmPVFileAssos() = default;

TW2KUserSelection TfmPVFileAssos::ExecutePVFileAssos(TfmPVSetup& AParent)
{
  return RunPage<TfmPVFileAssos>(AParent, true, [](TfmPVFileAssos& page, TW2KUserSelection result) {
    if (result != usNext)
      return;
    TDesktopAssociations associations;
    RegisterFileTypes(page.FCheckboxes->Checked(), associations);
  });
}

void TfmPVFileAssos::ApplyTexts()
{
  FParent.LbTitle()->setText(slngSetup3Title);
  FParent.LbHeader()->setText(slngSetup3Header);
  QStringList texts;
  for (const TSetupFileType& type : SetupFileTypes())
    texts << type.Text;
  FCheckboxes->SetTexts(slngSetup3Prompt, texts, PromptRight(*this), PromptRight(*this));
}

// ---- the shortcut page

TfmPVDesktop::TfmPVDesktop(TfmPVSetup& AParent) : FParent(AParent)
{
  setObjectName(QStringLiteral("FmPVDesktop"));
  // Two boxes, the desktop first and the applications menu second; ApplyTexts passes the captions
  // in that order.
  FCheckboxes = std::make_unique<TCheckBoxes>(this, kPageLeft, kChecksTop, 2);
  FCheckboxes->SetChecked(MissingShortcuts(ApplicationTitle()));
}

TfmPVDesktop::~TfmPVDesktop() = default;

TW2KUserSelection TfmPVDesktop::ExecuteShortcut(TfmPVSetup& AParent)
{
  return RunPage<TfmPVDesktop>(AParent, true, [](TfmPVDesktop& page, TW2KUserSelection result) {
    if (result != usNext)
      return;
    // The shortcuts are made for the program file now running, under the same title that the
    // constructor gave to MissingShortcuts.
    CreateShortcuts(page.FCheckboxes->Checked(), QCoreApplication::applicationFilePath(),
                    ApplicationTitle());
  });
}

void TfmPVDesktop::ApplyTexts()
{
  FParent.LbTitle()->setText(slngSetup4Title);
  FParent.LbHeader()->setText(slngSetup4Header);
  FCheckboxes->SetTexts(slngSetup4Prompt, {slngSetup4Desktop, slngSetup4Programs}, PromptRight(*this),
                         PromptRight(*this));
}
