#pragma once
// The first-run setup: a wizard of four pages (language, window layout, file
// associations, desktop and menu shortcuts) that the user walks back and
// forth. The language changes at once; the other pages write only when left
// with Next.
#include "app/logic/setup_sequence.h"
#include "app/tools/wizard_frame.h"
#include "core/language/common_texts.h"

#include <QFrame>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <span>

class QLabel;
class QRadioButton;
class QStackedWidget;
class TCheckBoxes;
class TLanguage;
class TRadioButtons;

// The translatable texts of the unit "fmsetup".
extern QString slngSetup1Title;
extern QString slngSetup1Header;
extern QString slngSetup1Prompt;
extern QString slngSetup2Title;
extern QString slngSetup2Header;
extern QString slngSetup2Lo0;
extern QString slngSetup2Lo1;
extern QString slngSetup2Lo2;
extern QString slngSetup2Desc0;
extern QString slngSetup2Desc1;
extern QString slngSetup2Desc2;
extern QString slngSetup3Title;
extern QString slngSetup3Header;
extern QString slngSetup3Prompt;
extern QString slngSetup4Title;
extern QString slngSetup4Header;
extern QString slngSetup4Prompt;
extern QString slngSetup4Desktop;
extern QString slngSetup4Programs;

inline constexpr QStringView kSetupUnitId = u"fmsetup";
// The unit's texts in their registration order, with their English.
[[nodiscard]] std::span<const TTextVariable> SetupTexts();
// Registers them with the language manager under "fmsetup".
void RegisterSetupTexts();

// The setup's wizard window.
class TfmPVSetup : public TfmMSISetupSeq {
  Q_OBJECT
 public:
  using TNotifyEvent = std::function<void(QObject* Sender)>;

  explicit TfmPVSetup(QWidget* AOwner = nullptr);

  // One step of the page shown: the window is translated for "fmsetup" and
  // the hook called after this and every later translation (a language
  // switch included) until the step ends.
  TW2KUserSelection ExecuteSequenceEx(TNotifyEvent OnTranslate);
  // The unit of the last translation; none while the language system is off.
  [[nodiscard]] TLanguage* Language() const { return FLanguage; }

 private:
  void Translated(TLanguage& ALanguage);

  TLanguage* FLanguage = nullptr;
  TNotifyEvent FOnTranslate;
};

// The sequence procedure of the setup: the pages in the order of
// RunSetupSequence.
void PVSetupSequence(TfmMSISetupSeq& AWizard);

// Runs the setup in a window of its own; true when its last page was left
// with Next.
bool RunFirstRunSetup();

// ---- the pages: border-less forms shown in the wizard for one step each

class TfmPVSetupLanguage : public QWidget {
  Q_OBJECT
 public:
  static TW2KUserSelection ExecuteLanguageSelect(TfmPVSetup& AParent);
  explicit TfmPVSetupLanguage(TfmPVSetup& AParent);
  ~TfmPVSetupLanguage() override;
  // Title, header and radio texts in the current language.
  void ApplyTexts();

 private:
  void LanguageClick(QRadioButton* AButton);
  void FitColumns();

  TfmPVSetup& FParent;
  std::unique_ptr<TRadioButtons> FRadioButtons;
};

// The three layouts with an example page each and a description.
class TfrmPVLayout : public QFrame {
  Q_OBJECT
 public:
  explicit TfrmPVLayout(QWidget* AParent);

  [[nodiscard]] TSetupLayout Checked() const;
  void SetChecked(TSetupLayout ALayout);
  // The radio captions and descriptions of the current language.
  void ApplyTexts();

  QRadioButton* Rad0;
  QRadioButton* Rad1;
  QRadioButton* Rad2;
  QStackedWidget* PageControl;
  QLabel* LbDescription;

 protected:
  // A click on an example picture brings it and its mark to the front.
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void LayoutChanged();

  struct TExample {
    QLabel* Picture;
    QLabel* Mark;
  };
  std::array<std::array<TExample, 2>, 3> FExamples{};
};

class TfmPVSetupLayout : public QWidget {
  Q_OBJECT
 public:
  static TW2KUserSelection ExecuteLayout(TfmPVSetup& AParent);
  explicit TfmPVSetupLayout(TfmPVSetup& AParent);

  [[nodiscard]] TfrmPVLayout* Frame() const { return FFrame; }
  void ApplyTexts();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:

  TfmPVSetup& FParent;
  TfrmPVLayout* FFrame;
};

class TfmPVFileAssos : public QWidget {
  Q_OBJECT
 public:
  static TW2KUserSelection ExecutePVFileAssos(TfmPVSetup& AParent);
  explicit TfmPVFileAssos(TfmPVSetup& AParent);
  ~TfmPVFileAssos() override;
  void ApplyTexts();

 private:

  TfmPVSetup& FParent;
  std::unique_ptr<TCheckBoxes> FCheckboxes;
};

class TfmPVDesktop : public QWidget {
  Q_OBJECT
 public:
  static TW2KUserSelection ExecuteShortcut(TfmPVSetup& AParent);
  explicit TfmPVDesktop(TfmPVSetup& AParent);
  ~TfmPVDesktop() override;
  void ApplyTexts();

 private:

  TfmPVSetup& FParent;
  std::unique_ptr<TCheckBoxes> FCheckboxes;
};
