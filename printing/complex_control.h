#pragma once
// TComplexControl: the base of the drawn controls that hold other drawn
// controls (containers, the layout arranger). It adds a popup menu built on
// demand from ready-made items (Zoom, Properties, Delete, a Copy submenu),
// the zoom protocol by which a client asks its complex parent to show it
// alone, and the drag hooks through which clients can be dragged onto each
// other.
#include "core/controls/basic_control.h"
#include "core/controls/control_helpers.h"
#include "core/controls/draw_helpers.h"

#include <QKeySequence>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QMimeData;

// The menu texts, program-wide and translatable.
extern QString slngCCZoom;
extern QString slngCCUndoMouseZoom;
extern QString slngCCCopy;
extern QString slngCCCopyTxtClipbrd;
extern QString slngCCCopyBmpClipbrd;
extern QString slngCCCopyTxtFile;
extern QString slngCCCopyTxtPrinter;
extern QString slngCCCopyTxtLine;
extern QString slngCCProperties;
extern QString slngCCSrvProperties;
extern QString slngCCDelete;
extern QString slngCCPosition;
extern QString slngCCExchange;
extern QString slngCCShift;
extern QString slngCCAskDelete;  // holds one %s: the name of what is deleted

enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };

class TComplexControl : public TFocusControl {
  Q_OBJECT
public:
  using TSenderEvent = std::function<void(QObject* sender)>;

  explicit TComplexControl(QWidget* parent = nullptr);
  ~TComplexControl() override;

  // ---- overridable, in this order
  // Routes the drags over and onto every drawn control below the control
  // to this control's DragOverClient and DragDropClient.
  virtual void HookChildDragEvents(QWidget* control);
  virtual bool CanClientZoom(QWidget* control);
  virtual bool IsClientZoomed(QWidget* control);
  virtual void ZoomClient(QWidget* control);
  virtual void UnZoomClient();
  virtual void DragOverClient(QObject* sender, QObject* source, int x, int y, TDragState state,
                              const QMimeData* data, bool& accept);
  virtual void DragDropClient(QObject* sender, QObject* source, int x, int y,
                              const QMimeData* data);
  virtual void UpdateZoomItem();
  virtual void PopupShown();
  virtual void CopyTextToClipboard();
  virtual void CopyBitmap();
  virtual void CopyTextToFile();
  virtual void CopyTextToPrinter();
  virtual void CopyCurrentLine();
  virtual void CreatePopupMenu(std::shared_ptr<TImageList> images = {});
  virtual void UpdateControlUI();

  QMenu* PopupMenu() const { return FPopupMenu.get(); }
  TImageList* MenuImages() const { return FImages.get(); }

  void Zoom();
  void UnZoom();
  void UpdateItems() { UpdateZoomItem(); }

  // ---- ready-made items; each is built once, a later call sets its caption
  QAction* AddZoomMenu();
  QAction* AddPropertiesMenu();
  QAction* AddSrvPropertiesMenu();
  QAction* AddDeleteMenu();
  QAction* AddCopyASCIIClipboard();
  QAction* AddCopyBitmapClipboard();
  QAction* AddCopyASCIIFile();
  QAction* AddCopyASCIIPrinter();
  QAction* AddCopyASCIILine();

  // ---- general builders
  // Adds the item below the parent item (the menu's root without one).
  void AddMenuItem(QAction* item, QAction* parentItem);
  QAction* AddMenuItemEx(const QString& caption, const TSenderEvent& onClick,
                         QAction* parentItem = nullptr);
  QAction* AddMenuItemExEx(const QString& caption, const QKeySequence& shortCut,
                           const TSenderEvent& onClick);
  // A new empty item right after the item, below the parent item.
  QAction* AddMenuItemAfter(QAction* item, QAction* parentItem = nullptr);
  // An item bound to the action; with copyImage the action's icon is added
  // to the menu's images.
  QAction* AddMenuItemByAction(QAction* action, bool copyImage);
  QAction* AddMenuDelimiter();
  // Adds the glyph of a bitmap resource to the menu's 16 x 16 images; its
  // index, -1 when the resource cannot be loaded.
  int AddImageResource(const QString& imgResource);

  QAction* MitZoom() const { return FMitZoom; }
  QAction* MitProperties() const { return FMitProperties; }
  QAction* MitSrvProperties() const { return FMitSrvProperties; }
  QAction* MitDelete() const { return FMitDelete; }
  QAction* MitCopy() const { return FMitCopy; }
  QAction* MitCopyTxtClipbrd() const { return FMitCopyTxtClipbrd; }
  QAction* MitCopyBmpClipbrd() const { return FMitCopyBmpClipbrd; }
  QAction* MitCopyTxtFile() const { return FMitCopyTxtFile; }
  QAction* MitCopyTxtPrinter() const { return FMitCopyTxtPrinter; }
  QAction* MitCopyTxtLine() const { return FMitCopyTxtLine; }

  bool EnableDragDrop() const { return FEnableDragDrop; }
  void SetEnableDragDrop(bool value);
  bool EnableDelete() const { return FEnableDelete; }
  void SetEnableDelete(bool value);

  // The complex control this one sits in, or none.
  TComplexControl* ComplexParent() const;

  TSenderEvent OnPopup;
  TSenderEvent OnPropertiesClick;
  TSenderEvent OnDeleteClick;
  TSenderEvent OnTxtClipbrdClick;
  TSenderEvent OnBmpClipbrdClick;
  TSenderEvent OnTxtFileClick;
  TSenderEvent OnTxtPrinterClick;
  TSenderEvent OnTxtLineClick;

protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

  // The Zoom item's place: the item after it, or none at the end.
  QAction* ItemAfterZoom() const;
  // The item with its glyph and caption, at the root (after the given item
  // when one is given, else at the end).
  QAction* NewRootItem(const QString& caption, const QString& glyph, QAction* before);
  // A separator first when the menu already has items.
  void SeparateIfNotEmpty();

private:
  // Handles a drag event for a watched or own widget; true when handled.
  bool HandleDragEvent(QObject* sender, QEvent* event);
  QAction* EnsureCopyItem(QAction*& item, const QString& caption,
                          void (TComplexControl::*copy)());
  void UpdateDeleteVisible();
  void SetItemGlyph(QAction* item, const QString& glyph);

  std::unique_ptr<QMenu> FPopupMenu;
  std::shared_ptr<TImageList> FImages;
  QAction* FMitZoom = nullptr;
  QAction* FMitProperties = nullptr;
  QAction* FMitSrvProperties = nullptr;
  QAction* FMitDelete = nullptr;
  QAction* FMitCopy = nullptr;
  QAction* FMitCopyTxtClipbrd = nullptr;
  QAction* FMitCopyBmpClipbrd = nullptr;
  QAction* FMitCopyTxtFile = nullptr;
  QAction* FMitCopyTxtPrinter = nullptr;
  QAction* FMitCopyTxtLine = nullptr;
  bool FEnableDragDrop = false;
  bool FEnableDelete = false;
};
