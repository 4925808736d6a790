#pragma once
// The main window's tool bar and its buttons: a button whose whole face can
// open its drop-down menu, and a bar that appends a button for an action or
// a small fixed gap.
#include <QToolBar>
#include <QToolButton>

class TToolButton : public QToolButton {
  Q_OBJECT
 public:
  explicit TToolButton(QWidget* AParent = nullptr);

  [[nodiscard]] bool WholeDropDown() const { return FWholeDropDown; }
  // On, a press anywhere on the face opens the menu and no click follows;
  // off, it is a drop-down button again: the arrow opens the menu and the
  // face clicks. A button that never had it set has no arrow.
  void SetWholeDropDown(bool AValue);
  // A drop-down button with the arrow part.
  void SetDropDown() { setPopupMode(FWholeDropDown ? InstantPopup : MenuButtonPopup); }

 private:
  bool FWholeDropDown = false;
};

class TToolBar : public QToolBar {
  Q_OBJECT
 public:
  static constexpr int kSeparatorWidth = 4;

  explicit TToolBar(const QString& ATitle, QWidget* AParent = nullptr);

  // A new button at the end of the bar, bound to the action (its caption,
  // glyph, hint, check and click), shown while the action is; without an
  // action a gap of kSeparatorWidth pixels.
  TToolButton* AddBtnByAction(QAction* AAction);
  // Appends a button made elsewhere.
  TToolButton* AddBtn(TToolButton* AButton);
  // Shows or hides a button of the bar.
  void SetBtnVisible(TToolButton* AButton, bool AVisible);
  [[nodiscard]] bool BtnVisible(TToolButton* AButton) const;

 private:
  // The bar's own action that holds the button.
  QAction* PlaceOf(TToolButton* AButton) const;
};
