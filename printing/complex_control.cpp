/*
 * Gives controls that contain other controls a popup menu, a zoom protocol and drag routing. The
 * menu is built on demand: a ready-made item is created by its first Add call, kept in a member
 * and reused afterwards. No zoom state is held here; requests go to the direct parent, and the
 * Zoom item's check mark is copied from the parent's answer whenever the menu is about to show.
 * Drag events arrive through the control's own handlers or through an event filter on its
 * children, and both ways meet in HandleDragEvent, which calls the two overridable client hooks.
 */
#include "printing/complex_control.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

// These texts are copied into an item when it is built, so assigning a new one leaves existing
// items as they are until UpdateControlUI runs.
QString slngCCZoom = QStringLiteral("&Zoom");
QString slngCCUndoMouseZoom = QStringLiteral("&Undo Mouse Zoom");
QString slngCCCopy = QStringLiteral("&Copy");
QString slngCCCopyTxtClipbrd = QStringLiteral("as Text to Clipboard");
QString slngCCCopyBmpClipbrd = QStringLiteral("as Bitmap to Clipboard/File...");
QString slngCCCopyTxtFile = QStringLiteral("as Text to File...");
QString slngCCCopyTxtPrinter = QStringLiteral("as Text to Printer...");
QString slngCCCopyTxtLine = QStringLiteral("current line to Clipboard");
QString slngCCProperties = QStringLiteral("&Properties...");
QString slngCCSrvProperties = QStringLiteral("Processor Properties");
QString slngCCDelete = QStringLiteral("&Delete");
QString slngCCPosition = QStringLiteral("Position");
QString slngCCExchange = QStringLiteral("Exchange");
QString slngCCShift = QStringLiteral("Shift");
QString slngCCAskDelete = QStringLiteral("Are you sure you want to delete \"%s\"?");

// Stays outside the anonymous namespace because Q_INIT_RESOURCE cannot be used inside a namespace.
// The static initialiser runs it once, however many controls are constructed.
static void InitMenuResources()
{
  // The resource object sits in a static library; without a reference the
  // linker drops it.
  static const bool done = [] {
    Q_INIT_RESOURCE(complex_control);
    return true;
  }();
  (void)done;
}

namespace {

const QString kGlyphZoom = QStringLiteral("resbmpstdZoom");
const QString kGlyphProperties = QStringLiteral("resbmpstdProperties");
const QString kGlyphDelete = QStringLiteral("resbmpstdDelete");
const QString kGlyphClipCopy = QStringLiteral("resbmpstdClipCopy");

// The context ties the connection to the control's lifetime, so a callback that captures the
// control cannot run after it is destroyed. The signal is triggered, not toggled, so setChecked
// calls from code do not fire the callback.
void Bind(QAction* item, QObject* context, std::function<void()> click)
{
  QObject::connect(item, &QAction::triggered, context, [click = std::move(click)] { click(); });
}

}  // namespace

TComplexControl::TComplexControl(QWidget* parent) : TFocusControl(parent)
{
  InitMenuResources();
  // The control's own drag-over and drop go to its client operations.
  setAcceptDrops(true);
}

// Defaulted here rather than in the header, where QMenu is only forward-declared and the
// unique_ptr could not delete it.
TComplexControl::~TComplexControl() = default;

// Looks at the direct parent only. A plain widget in between gives null, which ends the zoom chain
// there.
TComplexControl* TComplexControl::ComplexParent() const
{
  return qobject_cast<TComplexControl*>(parentWidget());
}

// ---- zoom protocol

bool TComplexControl::CanClientZoom(QWidget* /*control*/)
{
  // The default ignores which client asked and passes itself upwards instead, so a request by a
  // nested client becomes a request about this whole control. With no complex parent the answer is
  // false. The other three zoom defaults climb in the same way.
  TComplexControl* parent = ComplexParent();
  return parent && parent->CanClientZoom(this);
}

bool TComplexControl::IsClientZoomed(QWidget* /*control*/)
{
  TComplexControl* parent = ComplexParent();
  return parent && parent->IsClientZoomed(this);
}

void TComplexControl::ZoomClient(QWidget* /*control*/)
{
  if (TComplexControl* parent = ComplexParent())
    parent->ZoomClient(this);
}

void TComplexControl::UnZoomClient()
{
  if (TComplexControl* parent = ComplexParent())
    parent->UnZoomClient();
}

// The parent may refuse or ignore the request, so the mark is set only after it confirms that this
// control is zoomed.
void TComplexControl::Zoom()
{
  TComplexControl* parent = ComplexParent();
  if (!parent || !parent->CanClientZoom(this))
    return;
  parent->ZoomClient(this);
  if (FMitZoom && parent->IsClientZoomed(this))
    FMitZoom->setChecked(true);
}

void TComplexControl::UnZoom()
{
  TComplexControl* parent = ComplexParent();
  if (!parent)
    return;
  // UnZoomClient names no client, so it ends whatever zoom the parent holds, even if another
  // client is the zoomed one.
  parent->UnZoomClient();
  if (FMitZoom && !parent->IsClientZoomed(this))
    FMitZoom->setChecked(false);
}

void TComplexControl::UpdateZoomItem()
{
  if (!FMitZoom)
    return;
  TComplexControl* parent = ComplexParent();
  const bool zoomed = parent && parent->IsClientZoomed(this);
  // A zoomed control keeps the item enabled even when CanClientZoom says no; otherwise the user
  // could not leave the zoom through the menu.
  FMitZoom->setEnabled(zoomed || (parent && parent->CanClientZoom(this)));
  FMitZoom->setChecked(zoomed);
}

void TComplexControl::PopupShown()
{
  // Refreshed before OnPopup, so the handler sees the current zoom state and its own changes to
  // the items last for this showing.
  UpdateZoomItem();
  if (OnPopup)
    OnPopup(FPopupMenu.get());
}

// ---- drag hooks

void TComplexControl::HookChildDragEvents(QWidget* control)
{
  if (!control)
    return;
  // The walk goes down through drawn controls only; a plain widget is skipped together with
  // everything below it. Children added later need another call.
  for (QObject* child : control->children()) {
    auto* drawn = qobject_cast<TBasicControl*>(child);
    if (!drawn)
      continue;
    drawn->setAcceptDrops(true);
    // Calling the hook again leaves a single filter per child, so a drag is not reported twice to
    // this control.
    drawn->removeEventFilter(this);
    drawn->installEventFilter(this);
    HookChildDragEvents(drawn);
  }
}

void TComplexControl::DragOverClient(QObject*, QObject*, int, int, TDragState, const QMimeData*,
                                     bool& accept)
{
  // Refusal has to be explicit: HandleDragEvent passes accept in as true, so an override that
  // leaves it alone accepts the drag.
  accept = false;
}

void TComplexControl::DragDropClient(QObject*, QObject*, int, int, const QMimeData*) {}

// Coordinates reach the hooks in the sender's own system, not this control's. The source is null
// when the drag comes from another application.
bool TComplexControl::HandleDragEvent(QObject* sender, QEvent* event)
{
  switch (event->type()) {
  case QEvent::DragEnter:
  case QEvent::DragMove: {
    // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
    auto* drag = static_cast<QDragMoveEvent*>(event);
    bool accept = true;
    const QPoint at = drag->position().toPoint();
    DragOverClient(sender, drag->source(), at.x(), at.y(),
                   event->type() == QEvent::DragEnter ? TDragState::dsDragEnter
                                                      : TDragState::dsDragMove,
                   drag->mimeData(), accept);
    if (accept)
      drag->acceptProposedAction();
    else
      drag->ignore();
    return true;
  }
  case QEvent::DragLeave: {
    bool accept = false;
    // A leave event carries no position, source or data. Overrides must therefore check the state
    // before using the pointers, and the accept value they set is ignored.
    DragOverClient(sender, nullptr, 0, 0, TDragState::dsDragLeave, nullptr, accept);
    return true;
  }
  case QEvent::Drop: {
    auto* drop = static_cast<QDropEvent*>(event);
    const QPoint at = drop->position().toPoint();
    // DragDropClient returns nothing, so the drop is accepted whatever it did; a refusal belongs
    // in DragOverClient.
    DragDropClient(sender, drop->source(), at.x(), at.y(), drop->mimeData());
    drop->acceptProposedAction();
    return true;
  }
  default:
    return false;
  }
}

bool TComplexControl::eventFilter(QObject* watched, QEvent* event)
{
  // Returning true keeps the event from the child's own handlers. The control's own drag events
  // come through the overrides below, with the control itself as sender.
  if (watched != this && HandleDragEvent(watched, event))
    return true;
  return TFocusControl::eventFilter(watched, event);
}

void TComplexControl::dragEnterEvent(QDragEnterEvent* event)
{
  HandleDragEvent(this, event);
}

void TComplexControl::dragMoveEvent(QDragMoveEvent* event)
{
  HandleDragEvent(this, event);
}

void TComplexControl::dragLeaveEvent(QDragLeaveEvent* event)
{
  HandleDragEvent(this, event);
}

void TComplexControl::dropEvent(QDropEvent* event)
{
  HandleDragEvent(this, event);
}

// ---- copy operations

void TComplexControl::CopyTextToClipboard()
{
  // The Copy items call these methods through virtual dispatch, so a subclass can override the
  // operation itself, while other users just set the callback.
  if (OnTxtClipbrdClick)
    OnTxtClipbrdClick(this);
}

void TComplexControl::CopyBitmap()
{
  if (OnBmpClipbrdClick)
    OnBmpClipbrdClick(this);
}

void TComplexControl::CopyTextToFile()
{
  if (OnTxtFileClick)
    OnTxtFileClick(this);
}

void TComplexControl::CopyTextToPrinter()
{
  if (OnTxtPrinterClick)
    OnTxtPrinterClick(this);
}

void TComplexControl::CopyCurrentLine()
{
  if (OnTxtLineClick)
    OnTxtLineClick(this);
}

// ---- the menu

void TComplexControl::CreatePopupMenu(std::shared_ptr<TImageList> images)
{
  // Only the call that creates the menu can supply an image list; images passed once the menu
  // exists are ignored. Since the builders call this themselves, a shared list has to be passed
  // before the first item is added.
  if (FPopupMenu)
    return;
  FPopupMenu = std::make_unique<QMenu>();
  connect(FPopupMenu.get(), &QMenu::aboutToShow, this, [this] { PopupShown(); });
  if (images)
    FImages = std::move(images);
}

void TComplexControl::contextMenuEvent(QContextMenuEvent* event)
{
  if (!FPopupMenu) {
    TFocusControl::contextMenuEvent(event);
    return;
  }
  FPopupMenu->popup(event->globalPos());
  event->accept();
}

int TComplexControl::AddImageResource(const QString& imgResource)
{
  if (!FImages)
    FImages = std::make_shared<TImageList>();
  return ImageListAddResGlyph(*FImages, imgResource);
}

void TComplexControl::SetItemGlyph(QAction* item, const QString& glyph)
{
  // A glyph that cannot be loaded gives a negative index, and the item simply stays without an
  // icon.
  const int index = AddImageResource(glyph);
  if (index >= 0)
    item->setIcon(QIcon(QPixmap::fromImage(FImages->Image(index))));
}

void TComplexControl::SeparateIfNotEmpty()
{
  if (!FPopupMenu->actions().isEmpty())
    FPopupMenu->addSeparator();
}

QAction* TComplexControl::ItemAfterZoom() const
{
  // Null covers both a missing Zoom item and one at the end. QMenu's insertAction appends when
  // given null, so callers can pass the result straight on.
  if (!FMitZoom || !FPopupMenu)
    return nullptr;
  const QList<QAction*> items = FPopupMenu->actions();
  const qsizetype at = items.indexOf(FMitZoom);
  return at >= 0 && at + 1 < items.size() ? items.at(at + 1) : nullptr;
}

QAction* TComplexControl::NewRootItem(const QString& caption, const QString& glyph,
                                      QAction* before)
{
  // The menu is the item's parent and deletes it, so the FMit pointers are valid only as long as
  // the menu. The item goes in front of the given one, or at the end for null.
  auto* item = new QAction(caption, FPopupMenu.get());
  if (!glyph.isEmpty())
    SetItemGlyph(item, glyph);
  FPopupMenu->insertAction(before, item);
  return item;
}

QAction* TComplexControl::AddZoomMenu()
{
  CreatePopupMenu();
  if (FMitZoom) {
    FMitZoom->setText(slngCCZoom);
    return FMitZoom;
  }
  SeparateIfNotEmpty();
  FMitZoom = NewRootItem(slngCCZoom, kGlyphZoom, nullptr);
  FMitZoom->setCheckable(true);
  Bind(FMitZoom, this, [this] {
    // The click has toggled the mark already; the zoom state decides it.
    TComplexControl* parent = ComplexParent();
    if (parent && parent->IsClientZoomed(this))
      UnZoom();
    else
      Zoom();
    // Puts right the mark that the click has toggled. If the parent refuses the zoom, Qt has
    // already checked the item and Zoom returns early; this call unchecks it again.
    UpdateZoomItem();
  });
  return FMitZoom;
}

QAction* TComplexControl::AddPropertiesMenu()
{
  CreatePopupMenu();
  if (FMitProperties) {
    FMitProperties->setText(slngCCProperties);
    return FMitProperties;
  }
  SeparateIfNotEmpty();
  FMitProperties = NewRootItem(slngCCProperties, kGlyphProperties, nullptr);
  Bind(FMitProperties, this, [this] {
    // The callback is read at click time, so it may be assigned or replaced after the item was
    // built.
    if (OnPropertiesClick)
      OnPropertiesClick(this);
  });
  return FMitProperties;
}

QAction* TComplexControl::AddSrvPropertiesMenu()
{
  // Needs AddPropertiesMenu first and returns null without it. The item is appended without a
  // separator and without a click handler, so the caller connects the returned action.
  if (!FMitProperties)
    return nullptr;
  if (FMitSrvProperties) {
    FMitSrvProperties->setText(slngCCSrvProperties);
    return FMitSrvProperties;
  }
  FMitSrvProperties = NewRootItem(slngCCSrvProperties, QString(), nullptr);
  return FMitSrvProperties;
}

QAction* TComplexControl::AddDeleteMenu()
{
  CreatePopupMenu();
  // Set before UpdateDeleteVisible runs, which would otherwise hide the new item at once.
  FEnableDelete = true;
  if (FMitDelete) {
    FMitDelete->setText(slngCCDelete);
  } else {
    SeparateIfNotEmpty();
    FMitDelete = NewRootItem(slngCCDelete, kGlyphDelete, nullptr);
    Bind(FMitDelete, this, [this] {
      if (OnDeleteClick)
        OnDeleteClick(this);
    });
  }
  UpdateDeleteVisible();
  return FMitDelete;
}

void TComplexControl::SetEnableDelete(bool value)
{
  if (value == FEnableDelete)
    return;
  FEnableDelete = value;
  // Enabling builds the item the first time; disabling only hides it, so its place in the menu is
  // kept.
  if (value && !FMitDelete)
    AddDeleteMenu();
  UpdateDeleteVisible();
}

void TComplexControl::UpdateDeleteVisible()
{
  if (!FMitDelete || !FPopupMenu)
    return;
  FMitDelete->setVisible(FEnableDelete);
  const QList<QAction*> items = FPopupMenu->actions();
  const qsizetype at = items.indexOf(FMitDelete);
  // The separator in front goes with the item, so no stray line remains. With Zoom, separator,
  // Delete, the item is at 2 and the separator at 1 is switched too; at 0 there is nothing before
  // it.
  if (at > 0 && items.at(at - 1)->isSeparator())
    items.at(at - 1)->setVisible(FEnableDelete);
}

void TComplexControl::SetEnableDragDrop(bool value)
{
  FEnableDragDrop = value;
}

// The item is a reference to the caller's member, so the new action is stored there and the next
// call finds it and only renews the caption.
QAction* TComplexControl::EnsureCopyItem(QAction*& item, const QString& caption,
                                         void (TComplexControl::*copy)())
{
  CreatePopupMenu();
  if (item) {
    item->setText(caption);
    return item;
  }
  if (!FMitCopy) {
    auto* sub = new QMenu(slngCCCopy, FPopupMenu.get());
    // FMitCopy has to be assigned before AddMenuItem, which compares against it to place the
    // submenu below Zoom.
    FMitCopy = sub->menuAction();
    SetItemGlyph(FMitCopy, kGlyphClipCopy);
    AddMenuItem(FMitCopy, nullptr);
  }
  item = FMitCopy->menu()->addAction(caption);
  Bind(item, this, [this, copy] { (this->*copy)(); });
  return item;
}

QAction* TComplexControl::AddCopyASCIIClipboard()
{
  return EnsureCopyItem(FMitCopyTxtClipbrd, slngCCCopyTxtClipbrd,
                        &TComplexControl::CopyTextToClipboard);
}

QAction* TComplexControl::AddCopyBitmapClipboard()
{
  return EnsureCopyItem(FMitCopyBmpClipbrd, slngCCCopyBmpClipbrd, &TComplexControl::CopyBitmap);
}

QAction* TComplexControl::AddCopyASCIIFile()
{
  return EnsureCopyItem(FMitCopyTxtFile, slngCCCopyTxtFile, &TComplexControl::CopyTextToFile);
}

QAction* TComplexControl::AddCopyASCIIPrinter()
{
  return EnsureCopyItem(FMitCopyTxtPrinter, slngCCCopyTxtPrinter,
                        &TComplexControl::CopyTextToPrinter);
}

QAction* TComplexControl::AddCopyASCIILine()
{
  return EnsureCopyItem(FMitCopyTxtLine, slngCCCopyTxtLine, &TComplexControl::CopyCurrentLine);
}

// ---- general builders

void TComplexControl::AddMenuItem(QAction* item, QAction* parentItem)
{
  if (!item)
    return;
  CreatePopupMenu();
  if (parentItem) {
    // A parent item without a submenu is turned into one on first use. The popup menu owns the new
    // submenu, because QAction's setMenu does not take ownership; likewise, adding an item leaves
    // its owner unchanged.
    if (!parentItem->menu()) {
      auto* sub = new QMenu(parentItem->text(), FPopupMenu.get());
      parentItem->setMenu(sub);
    }
    parentItem->menu()->addAction(item);
    return;
  }
  // The Copy submenu sits right below the Zoom item.
  FPopupMenu->insertAction(item == FMitCopy ? ItemAfterZoom() : nullptr, item);
}

QAction* TComplexControl::AddMenuItemEx(const QString& caption, const TSenderEvent& onClick,
                                        QAction* parentItem)
{
  CreatePopupMenu();
  auto* item = new QAction(caption, FPopupMenu.get());
  if (onClick)
    Bind(item, this, [this, onClick] { onClick(this); });
  AddMenuItem(item, parentItem);
  return item;
}

QAction* TComplexControl::AddMenuItemExEx(const QString& caption, const QKeySequence& shortCut,
                                          const TSenderEvent& onClick)
{
  QAction* item = AddMenuItemEx(caption, onClick, nullptr);
  item->setShortcut(shortCut);
  return item;
}

QAction* TComplexControl::AddMenuItemAfter(QAction* item, QAction* parentItem)
{
  CreatePopupMenu();
  // A parent item that has no submenu falls back to the root menu.
  QMenu* menu = parentItem && parentItem->menu() ? parentItem->menu() : FPopupMenu.get();
  auto* added = new QAction(menu);
  const QList<QAction*> items = menu->actions();
  const qsizetype at = items.indexOf(item);
  // With items A and B, asking for a place after A gives B as the one to insert before. After B,
  // or after an item not in this menu, the result is null and the new item is appended.
  QAction* before = at >= 0 && at + 1 < items.size() ? items.at(at + 1) : nullptr;
  menu->insertAction(before, added);
  return added;
}

QAction* TComplexControl::AddMenuItemByAction(QAction* action, bool copyImage)
{
  CreatePopupMenu();
  QAction* item = AddPopupActionItem(FPopupMenu.get(), action);
  if (copyImage && action && !action->icon().isNull()) {
    if (!FImages)
      FImages = std::make_shared<TImageList>();
    FImages->Add(action->icon().pixmap(16, 16).toImage());
  }
  return item;
}

QAction* TComplexControl::AddMenuDelimiter()
{
  CreatePopupMenu();
  return FPopupMenu->addSeparator();
}

void TComplexControl::UpdateControlUI()
{
  // Items are built on demand, so any of them may still be null. Captions of items added through
  // the general builders are left alone.
  auto set = [](QAction* item, const QString& caption) {
    if (item)
      item->setText(caption);
  };
  set(FMitZoom, slngCCZoom);
  set(FMitProperties, slngCCProperties);
  set(FMitSrvProperties, slngCCSrvProperties);
  set(FMitDelete, slngCCDelete);
  set(FMitCopy, slngCCCopy);
  set(FMitCopyTxtClipbrd, slngCCCopyTxtClipbrd);
  set(FMitCopyBmpClipbrd, slngCCCopyBmpClipbrd);
  set(FMitCopyTxtFile, slngCCCopyTxtFile);
  set(FMitCopyTxtPrinter, slngCCCopyTxtPrinter);
  set(FMitCopyTxtLine, slngCCCopyTxtLine);
  ModifyAndInvalidate();
}
