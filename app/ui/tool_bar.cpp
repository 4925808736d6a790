/*
 * Adds buttons to a tool bar and shows or hides them there. QToolBar wraps an added widget in a
 * QAction of its own, and that action's visibility, not the widget's, decides whether the button
 * shows. PlaceOf finds this action, and the visibility methods work through it.
 */
#include "app/ui/tool_bar.h"

#include <QAction>

TToolButton::TToolButton(QWidget* AParent) : QToolButton(AParent)
{
  setAutoRaise(true);
}

void TToolButton::SetWholeDropDown(bool AValue)
{
  // A new button starts with false, so setting false on it returns here and adds no arrow.
  if (AValue == FWholeDropDown)
    return;
  FWholeDropDown = AValue;
  setPopupMode(AValue ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
  updateGeometry();
}

TToolBar::TToolBar(const QString& ATitle, QWidget* AParent) : QToolBar(ATitle, AParent) {}

TToolButton* TToolBar::AddBtn(TToolButton* AButton)
{
  AButton->setParent(this);
  AButton->setIconSize(iconSize());
  AButton->setToolButtonStyle(toolButtonStyle());
  addWidget(AButton);
  return AButton;
}

TToolButton* TToolBar::AddBtnByAction(QAction* AAction)
{
  auto* button = new TToolButton(this);
  if (!AAction) {
    // A gap of its own width: a bar's separator is as wide as the style wants.
    button->setFixedWidth(kSeparatorWidth);
    button->setEnabled(false);
    button->setFocusPolicy(Qt::NoFocus);
    return AddBtn(button);
  }
  button->setDefaultAction(AAction);
  AddBtn(button);
  QAction* place = PlaceOf(button);
  place->setVisible(AAction->isVisible());
  // With the place as context object the connection ends when it is destroyed, so the lambda never
  // touches a dead one.
  connect(AAction, &QAction::changed, place, [place, AAction] { place->setVisible(AAction->isVisible()); });
  return button;
}

void TToolBar::SetBtnVisible(TToolButton* AButton, bool AVisible)
{
  if (QAction* place = PlaceOf(AButton))
    place->setVisible(AVisible);
}

bool TToolBar::BtnVisible(TToolButton* AButton) const
{
  QAction* place = PlaceOf(AButton);
  return place && place->isVisible();
}

QAction* TToolBar::PlaceOf(TToolButton* AButton) const
{
  for (QAction* place : actions())
    if (widgetForAction(place) == AButton)
      return place;
  return nullptr;
}
