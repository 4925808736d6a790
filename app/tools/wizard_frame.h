#pragma once
// Wizard windows built in code, in three layers: TfmW2KWizard, a dialog with
// a white title band (title, header, picture), an etched line above the
// buttons with a short text engraved into it, and Info, Help, Back and Next;
// TfmMSISetup, an installer-style frame with Cancel whose buttons end the
// dialog; and TfmMSISetupSeq, which keeps one modal window open while a
// sequence procedure shows one page after another in its client area and
// waits for the user's button on each.
#include "app/logic/wizard_selection.h"

#include <QDialog>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>

#include <exception>
#include <functional>
#include <vector>

class QEventLoop;
class QLabel;
class QPushButton;
class TBtnHelp;
class TBtnInfo;
class TWizardBevel;

// A picture of the wizards' resources (":/bitmaps/<ResID>.png");
// EDrawError when there is none.
[[nodiscard]] QPixmap WizardPicture(const QString& ResID);

class TfmW2KWizard : public QDialog {
  Q_OBJECT
 public:
  explicit TfmW2KWizard(QWidget* AOwner = nullptr);

  // The text engraved at the left end of the bottom line; the line starts
  // its width + 12 pixels further right (at once without text).
  void SetLineText(const QString& AText);
  [[nodiscard]] const QString& LineText() const { return FLineText; }
  // The picture at the right of the white band, at its own size, centred
  // vertically with a right margin equal to its top margin. EDrawError
  // when there is no such picture.
  void LoadTopImage(const QString& ResID);

  [[nodiscard]] QLabel* LbTitle() const { return FLBTitle; }
  [[nodiscard]] QLabel* LbHeader() const { return FLBHeader; }
  [[nodiscard]] QPushButton* BtnPrev() const { return FBtnPrev; }
  [[nodiscard]] QPushButton* BtnNext() const { return FBtnNext; }
  [[nodiscard]] TBtnInfo* BtnInfo() const { return FBtnInfo; }
  [[nodiscard]] TBtnHelp* BtnHelp() const { return FBtnHelp; }
  [[nodiscard]] QWidget* WhiteBand() const { return FPnWhite; }
  [[nodiscard]] QLabel* TopImage() const { return FTopImage; }
  // The etched line above the buttons; its top is the line.
  [[nodiscard]] QWidget* BottomLine() const;

 protected:
  virtual void NextClick();
  virtual void PrevClick();
  // Places everything by the client size; subclasses add their own.
  virtual void AlignControls();
  // The height of the text "0", which the line text and the client area
  // are measured by.
  [[nodiscard]] int ZeroTextHeight() const;

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

  bool FNext = false;
  bool FPrev = false;

 private:
  [[nodiscard]] int LineTextMargin() const;

  QWidget* FPnWhite;
  QLabel* FTopImage;
  QLabel* FLBTitle;
  QLabel* FLBHeader;
  TWizardBevel* FBvWhite;
  TWizardBevel* FBvBottom;
  TBtnInfo* FBtnInfo;
  TBtnHelp* FBtnHelp;
  QPushButton* FBtnPrev;
  QPushButton* FBtnNext;
  QString FLineText;
};

// The installer-style frame: Info and Help hidden, Cancel at the right, the
// maker's name engraved in the line; a button ends the dialog.
class TfmMSISetup : public TfmW2KWizard {
  Q_OBJECT
 public:
  explicit TfmMSISetup(QWidget* AOwner = nullptr);

  // Shows the window modally: usNext when Next ended it, else usBack when
  // Back did, else usCancel.
  TW2KUserSelection Execute();
  // Where pages go: the full client width, from the bottom of the white band
  // to the top of the bottom line less half the height of "0".
  [[nodiscard]] QRect ClientAreaRect() const;
  [[nodiscard]] QPushButton* BtnCancel() const { return FBtnCancel; }
  [[nodiscard]] bool CloseOnButton() const { return FCloseOnButton; }

  // A close request (title bar, Alt+F4, Escape) is a click on Cancel while
  // Cancel is shown and enabled; otherwise the window closes.
  void reject() override;

 protected:
  virtual void CancelClick();
  void NextClick() override;
  void PrevClick() override;
  void AlignControls() override;
  [[nodiscard]] TW2KUserSelection Selection() const;
  // Ends the modal show without going through the close request.
  void CloseWindow();

  bool FCloseOnButton = true;
  bool FCancel = false;

 private:
  QPushButton* FBtnCancel = nullptr;
};

class TfmMSISetupSeq;
// A procedure that receives the wizard window.
using TSequenceProc = std::function<void(TfmMSISetupSeq& AWizard)>;

// One modal window for a whole sequence of pages: the buttons end a step,
// not the window.
class TfmMSISetupSeq : public TfmMSISetup {
  Q_OBJECT
 public:
  explicit TfmMSISetupSeq(QWidget* AOwner = nullptr);

  // Waits for the user on the page shown: usNext when Next ended the step,
  // else usBack for Back, else usCancel (also when the window went away).
  TW2KUserSelection ExecuteStep();
  // Shows the window modally and runs the sequence inside; the result is
  // that of its last step. An exception of the sequence comes out here,
  // after the window has closed.
  using TfmMSISetup::Execute;
  TW2KUserSelection Execute(TSequenceProc AOnSequence);
  // Execute with a sequence of one step.
  TW2KUserSelection ExecuteSimpleModal();
  // Places a control or a border-less form (a form loses its border and is
  // shown) into ClientAreaRect, anchored on all four sides, in front.
  virtual void SetClient(QWidget* AClient);

  [[nodiscard]] bool StepRunning() const { return FStepLoop != nullptr; }
  // The steps begun in this window so far.
  [[nodiscard]] int StepCount() const { return FStepCount; }
  // The page placed last, while it lives.
  [[nodiscard]] QWidget* Client() const { return FClient; }

 protected:
  virtual void PageDone();
  virtual void RunSequence();
  void NextClick() override;
  void PrevClick() override;
  void CancelClick() override;
  void AlignControls() override;

  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

  bool FPageComplete = false;

 private:
  // The message posted to itself after the first paint.
  void SequenceMessage();

  TSequenceProc FOnSequence;
  QEventLoop* FStepLoop = nullptr;
  int FStepCount = 0;
  bool FSequencePending = false;
  std::exception_ptr FSequenceError;
  struct TAnchored {
    QPointer<QWidget> Control;
    QMargins Distances;
  };
  std::vector<TAnchored> FAnchored;
  QPointer<QWidget> FClient;
};
