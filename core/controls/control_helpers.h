#pragma once
// Small helpers around the drawn controls: menu, action and clipboard
// helpers, the pixel format of a device, paint tools and pens on a target's
// canvas, a focusable panel, and a popup menu that answers the picked
// item's identifier.
#include "core/bitmap.h"
#include "core/controls/color.h"
#include "core/controls/draw_helpers.h"
#include "core/controls/graph_styles.h"
#include "core/controls/target_info.h"

#include <QFrame>
#include <QKeySequence>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QPaintDevice;

using TNotifyEvent = std::function<void()>;

// The modifier keys a key event counts: Shift, Ctrl, Alt and Meta, not
// the keypad's flag.
Qt::KeyboardModifiers ShiftState(Qt::KeyboardModifiers AModifiers);

// Puts the bitmap on the clipboard when one is given; always true.
bool ClipboardAssign(const TBitmap* source);

// Menu items are actions; an item with sub-items carries a menu.
QAction* AddPopupMenuItem(QMenu* menu, const QString& caption, const QKeySequence& shortCut,
                          const TNotifyEvent& onClick);
// Below a parent item, which gets a sub-menu when it has none.
QAction* AddMenuItem(QAction* parentItem, const QString& caption, const QKeySequence& shortCut,
                     const TNotifyEvent& onClick);
// A new item with the source's caption, hint, state, shortcut and tag whose
// click runs the source's click handlers.
QAction* CopyMenuItem(QObject* owner, const QAction* source);
QAction* AddCopiedMenuItem(QAction* parentItem, const QAction* source);
// The action itself, or a separator without one.
QAction* AddPopupActionItem(QMenu* menu, QAction* action);
QAction* AddActionMenuItem(QAction* parentItem, QAction* action);
QAction* AddPopupSeparator(QMenu* menu);
// A new action of the widget; the hint defaults to the caption without its
// hot-key marker.
QAction* CreateListAction(QWidget* actionList, const QString& caption, const QString& hint,
                          const QKeySequence& shortCut, const TNotifyEvent& onExecute);
void SetMenuCaption(QAction* item, const QString& caption);
// The caption as shown: "&" markers dropped, "&&" kept as one "&".
QString StripHotkey(const QString& caption);

struct TDCPixelFormatEntry {
  TPixelFormat Format;
  int Bits;
  const char* Name;
  std::int64_t Colors;
};
inline constexpr TDCPixelFormatEntry kDCPixelFormats[] = {
    {TPixelFormat::pf1bit, 1, "Black and White", 2},
    {TPixelFormat::pf4bit, 4, "16 Colors", 16},
    {TPixelFormat::pf8bit, 8, "256 Colors", 256},
    {TPixelFormat::pf16bit, 16, "64K Colors", 65536},
    {TPixelFormat::pf24bit, 24, "True Color", 16777216},
};
// The entry whose colour count is nearest; the earlier on a tie.
const TDCPixelFormatEntry& NearestPixelFormatEntry(std::int64_t colors);
const TDCPixelFormatEntry& GetDCPixelFormatEntry(const QPaintDevice* device);
TPixelFormat GetDCPixelFormat(const QPaintDevice* device);

// Pen and brush of the target's canvas from the paint tool, for the
// target's colour scheme and monochrome or not.
void ApplyPaintTool(TTargetInfo& target, TColor workSpaceColor, const TPaintTool& tool,
                    bool penOnly);
// Below 2 a plain pen; from 2 on one with mitre joins and flat ends.
void SetCanvasPenWidth(TCanvas& canvas, int width, TColor color);
// Solid pen of the same colour and width: 0 square ends, 1 flat ends.
void SetCanvasPenStyle(TCanvas& canvas, int index);

// The platform's colour dialog, starting at AColor; true with the chosen
// colour in AColor.
bool PickColorDialog(TColor& AColor, QWidget* AParent);

// A lowered panel that takes the focus, shows it with a black, white and
// black frame, and is clicked by the space key.
class TFocusPanel : public QFrame {
  Q_OBJECT
public:
  explicit TFocusPanel(QWidget* parent = nullptr);

signals:
  void Clicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// A popup menu of items with identifiers; Popup answers which was picked.
class TPopupPicker : public QObject {
  Q_OBJECT
public:
  explicit TPopupPicker(QObject* owner = nullptr);
  ~TPopupPicker() override;

  // Disabled when id is -1 (a heading or placeholder); "-" is a separator.
  QAction* AddItem(int id, const QString& caption, bool checked);
  QAction* AddSubItem(QAction* parentItem, int id, bool checked, const QString& caption);
  // Shows the menu at the screen point; true when an item was picked, its
  // identifier in SelectedID (-1 otherwise).
  bool Popup(int x, int y);

  QMenu* Menu() const { return FMenu.get(); }
  int SelectedID = -1;

private:
  // One enabled top-level item: its sub-items take its place.
  void Flatten();

  std::unique_ptr<QMenu> FMenu;
};

// A field whose value was refused: its tab page comes to the front and it
// takes the focus with its text selected, so the user types over it.
void FocusRefusedField(QLineEdit* AEdit);
