#pragma once
// TControlContainer: a drawn control that holds other drawn controls by
// alignment (top, bottom, left, right, the rest) and prints them on any
// target the same way, each child in its band of the output rectangle. Its
// "tools" state follows the keyboard focus. TAlignList orders children of
// one alignment as they are laid out.
#include "printing/complex_control.h"
#include "printing/control_align.h"

#include <QList>
#include <QWidget>

class TAlignList {
public:
  void Add(QWidget* control) { FItems << control; }
  // By the first one's alignment: top ones by their top edge, bottom ones
  // lowest first, left ones leftmost first, right ones rightmost first.
  void Sort();
  const QList<QWidget*>& Items() const { return FItems; }
  int Count() const { return int(FItems.size()); }

private:
  QList<QWidget*> FItems;  // not owned
};

class TControlContainer : public TComplexControl {
  Q_OBJECT
public:
  explicit TControlContainer(QWidget* parent = nullptr);
  ~TControlContainer() override;

  virtual bool CanShowTools() { return true; }
  virtual bool CanHideTools() { return true; }
  virtual void ShowTools() { FToolsVisible = true; }
  virtual void HideTools() { FToolsVisible = false; }

  bool ToolsOnEnter() const { return FToolsOnEnter; }
  // Also the tab stop.
  void SetToolsOnEnter(bool value);
  bool ToolsVisible() const { return FToolsVisible; }
  void SetToolsVisible(bool value);

  // Prints the drawn children by alignment into their bands.
  void DoPrint(const QRect& outRect) override;
  // Lays the aligned children out on the screen.
  void AlignControls();

protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void FocusChanged(QWidget* old, QWidget* now);

  bool FToolsOnEnter = false;
  bool FToolsVisible = false;
  bool FAligning = false;
  QMetaObject::Connection FFocusConnection;
};
