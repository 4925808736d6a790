/*
 * Builds menus and actions, sets pens and brushes on a target's canvas, and runs a focusable panel
 * and a popup picker. The menu helpers that work below a parent item get its menu from SubMenu,
 * which creates one on demand, and click handlers are attached in BindClick. A device's pixel
 * format is found from its colour count by the nearest table entry. The pen helpers change nothing
 * while the canvas has no handle. A picker is filled through AddItem and AddSubItem first; Popup
 * then rearranges the items, runs the menu and leaves the answer in SelectedID.
 */
#include "core/controls/control_helpers.h"

#include "core/text/text_codec.h"

#include <QAction>
#include <QClipboard>
#include <QColorDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QStackedWidget>

#include <algorithm>
#include <cstdlib>

Qt::KeyboardModifiers ShiftState(Qt::KeyboardModifiers AModifiers)
{
  return AModifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                       Qt::MetaModifier);
}

bool ClipboardAssign(const TBitmap* source)
{
  if (source)
    if (QClipboard* clipboard = QGuiApplication::clipboard())
      clipboard->setImage(source->Image());
  return true;
}

namespace {

// An empty handler is not connected, because calling an empty std::function throws. The lambda
// holds its own copy of the handler, and the item as context ends the connection when the item is
// destroyed.
void BindClick(QAction* item, const TNotifyEvent& onClick)
{
  if (onClick)
    QObject::connect(item, &QAction::triggered, item, [onClick] { onClick(); });
}

// The widget that should own a sub-menu of the item.
QWidget* OwnerWidget(QAction* item)
{
  if (auto* widget = qobject_cast<QWidget*>(item->parent()))
    return widget;
  // An action whose parent is no widget may still have been added to one; the first such widget
  // serves.
  for (QObject* object : item->associatedObjects())
    if (auto* widget = qobject_cast<QWidget*>(object))
      return widget;
  return nullptr;
}

QMenu* SubMenu(QAction* item)
{
  if (QMenu* menu = item->menu())
    return menu;
  auto* menu = new QMenu(item->text(), OwnerWidget(item));
  // QAction::setMenu takes no ownership. A menu without a parent widget would therefore outlive
  // its item, so its deletion is tied to the item's destruction.
  if (!menu->parent())
    QObject::connect(item, &QObject::destroyed, menu, &QObject::deleteLater);
  item->setMenu(menu);
  return menu;
}

}  // namespace

QAction* AddPopupMenuItem(QMenu* menu, const QString& caption, const QKeySequence& shortCut,
                          const TNotifyEvent& onClick)
{
  if (!menu)
    return nullptr;
  QAction* item = menu->addAction(caption);
  item->setShortcut(shortCut);
  BindClick(item, onClick);
  return item;
}

QAction* AddMenuItem(QAction* parentItem, const QString& caption, const QKeySequence& shortCut,
                     const TNotifyEvent& onClick)
{
  if (!parentItem)
    return nullptr;
  return AddPopupMenuItem(SubMenu(parentItem), caption, shortCut, onClick);
}

// The copied state is a snapshot: enabling or checking the source later does not reach the copy.
QAction* CopyMenuItem(QObject* owner, const QAction* source)
{
  if (!source)
    return nullptr;
  auto* item = new QAction(source->text(), owner);
  item->setSeparator(source->isSeparator());
  item->setToolTip(source->toolTip());
  item->setStatusTip(source->statusTip());
  item->setEnabled(source->isEnabled());
  // Checkable is set before checked, since a check mark only counts on a checkable action.
  item->setCheckable(source->isCheckable());
  item->setChecked(source->isChecked());
  item->setVisible(source->isVisible());
  item->setShortcut(source->shortcut());
  item->setData(source->data());
  // The copy's click runs whatever the source's click runs, without
  // toggling the source's own check mark.
  QObject::connect(item, &QAction::triggered, source, &QAction::triggered);
  return item;
}

// Both arguments are tested before SubMenu runs, so a null source does not leave the parent item
// with an empty sub-menu. The copy belongs to that sub-menu and is destroyed with it.
QAction* AddCopiedMenuItem(QAction* parentItem, const QAction* source)
{
  if (!parentItem || !source)
    return nullptr;
  QMenu* menu = SubMenu(parentItem);
  QAction* item = CopyMenuItem(menu, source);
  menu->addAction(item);
  return item;
}

QAction* AddPopupActionItem(QMenu* menu, QAction* action)
{
  if (!menu)
    return nullptr;
  if (!action)
    return menu->addSeparator();
  // The menu only lists the action and does not own it, so one action can appear in several menus.
  menu->addAction(action);
  return action;
}

QAction* AddActionMenuItem(QAction* parentItem, QAction* action)
{
  if (!parentItem)
    return nullptr;
  return AddPopupActionItem(SubMenu(parentItem), action);
}

QAction* AddPopupSeparator(QMenu* menu)
{
  return menu ? menu->addSeparator() : nullptr;
}

QString StripHotkey(const QString& caption)
{
  QString result;
  result.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption.at(i) == u'&') {
      // A doubled marker yields one "&" and skips its twin, while a single one, even at the very
      // end, yields nothing: "&Save && E&xit" becomes "Save & Exit".
      if (i + 1 < caption.size() && caption.at(i + 1) == u'&') {
        result.append(u'&');
        ++i;
      }
      continue;
    }
    result.append(caption.at(i));
  }
  return result;
}

// Without a widget the new action has no parent, and the caller has to delete it.
QAction* CreateListAction(QWidget* actionList, const QString& caption, const QString& hint,
                          const QKeySequence& shortCut, const TNotifyEvent& onExecute)
{
  auto* action = new QAction(caption, actionList);
  const QString text = hint.isEmpty() ? StripHotkey(caption) : hint;
  action->setToolTip(text);
  action->setStatusTip(text);
  action->setShortcut(shortCut);
  BindClick(action, onExecute);
  if (actionList)
    actionList->addAction(action);
  return action;
}

void SetMenuCaption(QAction* item, const QString& caption)
{
  if (item)
    item->setText(caption);
}

// Negative counts are treated as 0, which selects the 2-colour entry. The strict comparison keeps
// the earlier entry on a tie: 136 is 120 away from both 16 and 256 and gives the 16-colour entry.
const TDCPixelFormatEntry& NearestPixelFormatEntry(std::int64_t colors)
{
  colors = std::max<std::int64_t>(colors, 0);
  const TDCPixelFormatEntry* best = &kDCPixelFormats[0];
  std::int64_t bestDistance = std::llabs(colors - best->Colors);
  for (const TDCPixelFormatEntry& entry : kDCPixelFormats) {
    const std::int64_t distance = std::llabs(colors - entry.Colors);
    if (distance < bestDistance) {
      best = &entry;
      bestDistance = distance;
    }
  }
  return *best;
}

const TDCPixelFormatEntry& GetDCPixelFormatEntry(const QPaintDevice* device)
{
  return NearestPixelFormatEntry(GetDCColorCount(device));
}

TPixelFormat GetDCPixelFormat(const QPaintDevice* device)
{
  return GetDCPixelFormatEntry(device).Format;
}

// The first matching case wins: a background pen, then monochrome, then light pens on white. With
// penOnly the pen takes ColPen instead of ColFrame, but the brush is set as well.
void ApplyPaintTool(TTargetInfo& target, TColor workSpaceColor, const TPaintTool& tool,
                    bool penOnly)
{
  const TPBColor& colors = tool.Color[target.BkgndColor == bcWhite ? bcWhite : bcBlack];
  TColor pen = penOnly ? colors.ColPen : colors.ColFrame;
  TColor brush = colors.ColFill;
  if (tool.PenBackground) {
    pen = workSpaceColor;
  } else if (target.IsMonochrome) {
    brush = ColorToGrey(brush);
    pen = color::clBlack;
  } else if (target.BkgndColor == bcWhite &&
             (pen == color::RGB(128, 128, 128) || pen == color::RGB(192, 192, 192) ||
              pen == color::clWhite)) {
    // Light lines vanish on white paper.
    pen = color::clBlack;
    brush = color::clBlack;
  }
  // Only solid pens get the scaled width; Qt measures dash patterns in pen widths, so a wider pen
  // would stretch them.
  const int width = tool.PenStyle == TPenStyle::psSolid ? target.PenWidth300(tool.PenWidth) : 1;
  // Tested last, so the workspace colour replaces whatever fill the cases above chose.
  if (tool.BrushBkgnd)
    brush = workSpaceColor;
  if (!target.Canvas || !target.Canvas->HandleAllocated())
    return;
  QPainter* painter = target.Canvas->Painter();
  painter->setPen(QPen(color::ToQColor(pen), width, ToQtPenStyle(tool.PenStyle)));
  painter->setBrush(QBrush(color::ToQColor(brush), ToQtBrushStyle(tool.BrushStyle)));
}

void SetCanvasPenWidth(TCanvas& canvas, int width, TColor color)
{
  if (!canvas.HandleAllocated())
    return;
  QPen pen(color::ToQColor(color), width, Qt::SolidLine);
  if (width >= 2) {
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
  }
  canvas.Painter()->setPen(pen);
}

void SetCanvasPenStyle(TCanvas& canvas, int index)
{
  if (!canvas.HandleAllocated())
    return;
  const QPen old = canvas.Painter()->pen();
  // Any index other than 1 gives square ends. A dashed pen becomes solid here, and widthF keeps a
  // fractional width.
  QPen pen(old.color(), old.widthF(), Qt::SolidLine, index == 1 ? Qt::FlatCap : Qt::SquareCap,
           Qt::MiterJoin);
  canvas.Painter()->setPen(pen);
}

// ---- TFocusPanel

bool PickColorDialog(TColor& AColor, QWidget* AParent)
{
  const QColor chosen = QColorDialog::getColor(color::ToQColor(AColor), AParent);
  // Cancelling the dialog returns an invalid colour; AColor then stays as it was.
  if (!chosen.isValid())
    return false;
  // The conversion fills only red, green and blue, so the highest byte of AColor is 0 afterwards.
  AColor = color::FromQColor(chosen);
  return true;
}

TFocusPanel::TFocusPanel(QWidget* parent) : QFrame(parent)
{
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
}

void TFocusPanel::paintEvent(QPaintEvent* event)
{
  QFrame::paintEvent(event);
  if (!hasFocus())
    return;
  QPainter painter(this);
  const QColor colors[] = {Qt::black, Qt::white, Qt::black};
  for (int i = 0; i < 3; ++i) {
    // The three one-pixel frames lie 3, 4 and 5 pixels inside the edge. A panel 10 pixels wide
    // leaves widths of 4, 2 and 0, so the third is not drawn.
    const QRect r = rect().adjusted(3 + i, 3 + i, -(3 + i), -(3 + i));
    if (r.width() <= 0 || r.height() <= 0)
      break;
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colors[i]);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colors[i]);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colors[i]);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colors[i]);
  }
}

// The frame depends on hasFocus, so gaining or losing the focus has to request a repaint.
void TFocusPanel::focusInEvent(QFocusEvent* event)
{
  QFrame::focusInEvent(event);
  update();
}

void TFocusPanel::focusOutEvent(QFocusEvent* event)
{
  QFrame::focusOutEvent(event);
  update();
}

void TFocusPanel::keyPressEvent(QKeyEvent* event)
{
  // Holding the key down clicks once; the repeats go to the base class.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    emit Clicked();
    return;
  }
  QFrame::keyPressEvent(event);
}

void TFocusPanel::mouseReleaseEvent(QMouseEvent* event)
{
  QFrame::mouseReleaseEvent(event);
  // Releasing the button outside the panel abandons the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit Clicked();
}

// ---- TPopupPicker

TPopupPicker::TPopupPicker(QObject* owner) : QObject(owner), FMenu(std::make_unique<QMenu>())
{
}

// Defined here, where QMenu is a complete type, as the unique_ptr needs to delete it.
TPopupPicker::~TPopupPicker() = default;

namespace {

QAction* AddPickerItem(QMenu* menu, int id, const QString& caption, bool checked)
{
  QAction* item = menu->addAction(caption);
  // Give a separator the id -1 too: with another id it stays enabled, and Flatten counts it as a
  // top-level choice.
  if (caption == QLatin1String("-"))
    item->setSeparator(true);
  item->setData(id);
  // Only a checked item is made checkable.
  item->setCheckable(checked);
  item->setChecked(checked);
  item->setEnabled(id != -1);
  return item;
}

}  // namespace

QAction* TPopupPicker::AddItem(int id, const QString& caption, bool checked)
{
  return AddPickerItem(FMenu.get(), id, caption, checked);
}

QAction* TPopupPicker::AddSubItem(QAction* parentItem, int id, bool checked,
                                  const QString& caption)
{
  if (!parentItem)
    return nullptr;
  QMenu* sub = parentItem->menu();
  if (!sub) {
    // The picker's menu owns each sub-menu, whichever item carries it.
    sub = new QMenu(parentItem->text(), FMenu.get());
    parentItem->setMenu(sub);
  }
  return AddPickerItem(sub, id, caption, checked);
}

// A disabled heading followed by one item with three sub-items becomes a plain menu of those
// three. One level is lifted per call; a lifted item keeps its own sub-menu.
void TPopupPicker::Flatten()
{
  const QList<QAction*> top = FMenu->actions();
  QAction* only = nullptr;
  int enabled = 0;
  for (QAction* item : top)
    if (item->isEnabled() && item->isVisible()) {
      only = item;
      ++enabled;
    }
  // Without sub-items the one item would vanish and leave nothing to pick.
  if (enabled != 1 || !only->menu() || only->menu()->actions().isEmpty())
    return;
  const auto drop = [this](QAction* item) {
    FMenu->removeAction(item);
    if (QMenu* sub = item->menu())
      sub->deleteLater();
    item->deleteLater();
  };
  for (QAction* item : top)
    if (!item->isEnabled())
      drop(item);
  for (QAction* sub : only->menu()->actions()) {
    // The sub-menu is about to be deleted, so its items move to the picker's menu first. Inserting
    // each before the old parent item keeps their order, which is why that item is dropped last.
    sub->setParent(FMenu.get());
    only->menu()->removeAction(sub);
    FMenu->insertAction(only, sub);
  }
  drop(only);
}

namespace {

void CollectChecked(const QMenu* menu, QList<QPair<QAction*, bool>>& marks)
{
  for (QAction* item : menu->actions()) {
    marks.append({item, item->isChecked()});
    if (item->menu())
      CollectChecked(item->menu(), marks);
  }
}

}  // namespace

bool TPopupPicker::Popup(int x, int y)
{
  Flatten();
  SelectedID = -1;
  // A check mark shows a state; picking an item must not toggle it.
  QList<QPair<QAction*, bool>> marks;
  // Collected after Flatten, because items dropped there may be deleted while exec runs its event
  // loop. Sub-menus are included, as a pick can come from any depth.
  CollectChecked(FMenu.get(), marks);
  QAction* picked = FMenu->exec(QPoint(x, y));
  for (const auto& [item, checked] : marks)
    item->setChecked(checked);
  // Closing the menu without a pick, or an item that only opens a sub-menu, leaves SelectedID at
  // -1.
  if (!picked || picked->menu())
    return false;
  SelectedID = picked->data().toInt();
  return true;
}

void FocusRefusedField(QLineEdit* AEdit)
{
  if (!AEdit)
    return;
  // Climbs to the top-level window, so with nested page stacks each one turns to the page holding
  // the field. This precedes setFocus because a field on a hidden page cannot take the focus yet.
  for (QWidget* child = AEdit; child && child->parentWidget(); child = child->parentWidget())
    if (auto* pages = qobject_cast<QStackedWidget*>(child->parentWidget()))
      pages->setCurrentWidget(child);
  AEdit->setFocus(Qt::OtherFocusReason);
  AEdit->selectAll();
}
