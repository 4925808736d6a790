#pragma once
// Buttons whose glyph comes from the program's bitmap resources (with a Help
// button that opens its topic), a group box holding a label and such a
// button, and the label ellipsis cut.
#include <QGroupBox>
#include <QPushButton>
#include <QRect>
#include <QString>

#include <functional>

class QLabel;
class TTextMetrics;

enum TBitBtnStyle {
  bbsCustom,
  bbsHelp,
  bbsInfo,
  bbsPlus,
  bbsMinus,
  bbsPrint,
  bbsReport,
  bbsCopy,
  bbsPaste,
  bbsSave,
  bbsOpen,
  bbsNotePad,
  bbsDelete,
};


using TSenderEvent = std::function<void(QObject* sender)>;

// A push button with a glyph resource holding two glyphs side by side
// (normal and disabled). Handlers go through SetOnClick: every click runs
// the virtual Click, which fires OnClick, so subclasses can add to it or
// replace it.
class TBitBtnResource : public QPushButton {
  Q_OBJECT
 public:
  explicit TBitBtnResource(QWidget* parent = nullptr);

  [[nodiscard]] TBitBtnStyle BitBtnStyle() const { return FBitBtnStyle; }
  void SetBitBtnStyle(TBitBtnStyle style);
  [[nodiscard]] QString ResourceName() const { return FResourceName; }
  // Empty removes the glyph; otherwise loads it (EDrawError when missing).
  void SetResourceName(const QString& name);
  // The resource of a style; empty for bbsCustom.
  static QString ResName(TBitBtnStyle style);
  // The width of one glyph; 0 without a glyph.
  [[nodiscard]] int GlyphWidth() const { return FGlyphWidth; }

  [[nodiscard]] const TSenderEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TSenderEvent handler) { FOnClick = std::move(handler); }

 protected:
  virtual void Click();

 private:
  TBitBtnStyle FBitBtnStyle = bbsCustom;
  QString FResourceName;
  int FGlyphWidth = 0;
  TSenderEvent FOnClick;
};

// "&About...": the click event, then the about box.
class TBtnInfo : public TBitBtnResource {
  Q_OBJECT
 public:
  explicit TBtnInfo(QWidget* parent = nullptr);

 protected:
  void Click() override;
};

// "&Help": with a help topic a click opens it and fires no click event.
class TBtnHelp : public TBitBtnResource {
  Q_OBJECT
 public:
  explicit TBtnHelp(QWidget* parent = nullptr);

  [[nodiscard]] QString HelpJump() const { return FHelpJump; }
  void SetHelpJump(const QString& topic) { FHelpJump = topic; }

 protected:
  void Click() override;

 private:
  QString FHelpJump;
};

// The longest beginning of the text and "..." that fits maxWidth (at least
// one character and "..."); the text unchanged when it fits.
QString EllipsisText(const TTextMetrics& metrics, const QString& text, qreal maxWidth);
// Shows the text on the label, cut as above with the label's own font.
void SetLabelEllipsis(QLabel* label, const QString& text, int maxWidth);

// The group button's width for a caption and one glyph of w pixels: at least
// 90, else the smallest multiple of 30 that holds them.
int GroupButtonWidth(int captionAndGlyphWidth);

struct TGroupButtonLayout {
  QRect button;
  QRect label;
};
// Inside the group's contents: margins 4, -6, 4, 4; the button at the right
// with its own height and a left margin of 4, the label from the left edge
// to it, centred vertically.
TGroupButtonLayout LayoutGroupButton(const QRect& contents, int buttonWidth, int buttonHeight,
                                     int labelHeight);

// A group box with a label (cut to fit) and a glyph button at its right.
class TGroupButton : public QGroupBox {
  Q_OBJECT
 public:
  explicit TGroupButton(QWidget* parent = nullptr);

  [[nodiscard]] TBitBtnStyle BitBtnStyle() const { return FButton->BitBtnStyle(); }
  void SetBitBtnStyle(TBitBtnStyle style);
  [[nodiscard]] QString LbCaption() const { return FLabelCaption; }
  void SetLbCaption(const QString& caption);
  [[nodiscard]] QString BtnCaption() const { return FButton->text(); }
  void SetBtnCaption(const QString& caption);
  [[nodiscard]] bool BtnVisible() const { return !FButton->isHidden(); }
  void SetBtnVisible(bool visible);
  void SetOnBtnClick(TSenderEvent handler) { FButton->SetOnClick(std::move(handler)); }
  // The button's state; setting it sets the group's too.
  [[nodiscard]] bool Enabled() const { return FButton->isEnabled(); }
  void SetEnabled(bool enabled);
  [[nodiscard]] QColor TextColor() const;
  virtual void SetTextColor(const QColor& color);
  [[nodiscard]] bool CanCut() const { return FCanCut; }
  void SetCanCut(bool canCut);

  [[nodiscard]] TBitBtnResource* Button() const { return FButton; }
  [[nodiscard]] QLabel* Label() const { return FLabel; }
  [[nodiscard]] int LabelMaxWidth() const { return FLabelMaxWidth; }

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void AlignControls();
  void ApplyCaption();

  TBitBtnResource* FButton;
  QLabel* FLabel;
  int FLabelMaxWidth = 0;
  QString FLabelCaption;
  bool FCanCut = true;
};
