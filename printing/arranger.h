#pragma once
// TArranger tiles its client controls into slots in one of eight orders.
// Arrangers nest (a slot may hold another arranger); a whole nested layout
// is described by a compact array of codes. One client can be zoomed to
// fill the layout, clients can be moved, exchanged or shifted across the
// nesting, and the layout prints on any drawing target.
#include "printing/arrange_layout.h"
#include "printing/complex_control.h"

#include <QList>
#include <QPointer>
#include <QRect>

#include <functional>

enum TArrangerShowFrames { asfNone, asfSingle, asfDouble };

class TArranger : public TComplexControl {
  Q_OBJECT
public:
  using TArrangerEvent = std::function<void(TArranger* sender)>;

  explicit TArranger(QWidget* parent = nullptr);
  ~TArranger() override;

  // ---- slots and their clients
  int NoOfClients() const { return int(FClientList.size()); }
  // At least 1, and never fewer than the clients held.
  void SetNoOfClients(int value);
  TArrangeOrder Order() const { return FOrder; }
  void SetOrder(TArrangeOrder value);
  // The slot rectangles of the last alignment or print.
  const QList<QRect>& ClientRects() const { return FClientList; }
  // The focus-control client of a slot (from 1), or none.
  TFocusControl* GetClient(int index) const;
  // The widget in a slot (from 1), or none.
  QWidget* ClientAt(int index) const;
  // The slot (from 1) of a client, -1 for none or a stranger.
  int GetClientIndex(const QWidget* client) const;
  int NoOfArrangers() const;

  bool Selected() const { return FSelected; }
  void SetSelected(bool value);
  void Unselect();
  bool EditFrames() const { return FEditFrames; }
  void SetEditFrames();
  TArrangerShowFrames ShowFrames() const { return FShowFrames; }
  void SetShowFrames(bool isDouble);
  void SetOnEnter(const TArrangerEvent& onClick);

  // ---- coding
  TArrangeCode GetCode() const;
  void RecursiveGetCoding(TArrangeCodeArray& codes) const;
  int RecursiveNoOfClients() const;
  int RecursiveNoOfClientsInUse() const;
  // Appends the leaf clients, depth-first, each arranger's in slot order.
  void BuildControlList(QList<QWidget*>& controlList) const;
  void BuildByCodeInsertClients(const TArrangeCodeArray& codes, const QList<QWidget*>& controls);
  void BuildByCodeKeepClients(const TArrangeCodeArray& codes);
  void BuildByCodeStrKeepClients(const QString& codes);
  void RebuildDefaultLayout();
  // Asks the outermost arranger to rebuild its default layout later.
  void NotifyRebuildDefaultLayout();

  // ---- positions
  void SetPosition(QWidget* client, int newPosition);
  // Moves a leaf client to a place (from 0) of the whole nesting.
  void SetGlobalPosition(QWidget* client, int newPosition);
  void PosExchangeClients(QWidget* client1, QWidget* client2);
  void PosShiftClients(QWidget* client1, QWidget* client2);

  // ---- zoom
  bool CanClientZoom(QWidget* control) override;
  bool IsClientZoomed(QWidget* control) override;
  void ZoomClient(QWidget* control) override;
  void UnZoomClient() override;
  bool Zoomed() const { return !FZoomedControl.isNull(); }
  QWidget* ZoomedControl() const { return FZoomedControl; }

  // Frees nested arrangers without clients; true when no slot holds one.
  bool KillUnusedWindows();

  // Lays the clients into their slots now.
  void Realign();

  void DoPaint() override;
  void DoPrint(const QRect& outRect) override;
  void EndPrint() override;

  TArrangerEvent OnZoomChanged;
  TArrangerEvent OnOrderChanged;
  TArrangerEvent OnLayoutChanged;
  TArrangerEvent OnClick;

protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QList<QWidget*> Clients() const;
  QList<TArranger*> ChildArrangers() const;
  QList<QRect> SlotRects(const QRect& area) const;
  void ResizeSlotList(int count);
  void RunPendingUpdate();
  // Empties the arranger and builds the subtree at index of valid codes.
  void BuildFromCode(const TArrangeCodeArray& codes, int index);
  void InsertClients(const QList<QWidget*>& controls, qsizetype& next);
  void PutClient(QWidget* control);
  void FreeChildren();
  // Takes the controls into a holder, rebuilds through build, puts them
  // back depth-first.
  void Rebuild(const QList<QWidget*>& controls, const std::function<void()>& build);
  void BuildDefault(int slotCount);
  int WriteCoding(TArrangeCodeArray& codes, int index) const;
  void RearrangeLeafClients(const std::function<bool(QList<QWidget*>&)>& change);
  TArranger* OutermostArranger();
  void PaintSlotFrame(QPainter* painter, const QRect& slot, bool extendByOne);

  QList<QRect> FClientList;
  QList<QPointer<QWidget>> FClients;  // the clients by slot
  QList<QPointer<QWidget>> FHiddenByZoom;
  TArrangeOrder FOrder = aoAutoLines;
  QPointer<QWidget> FZoomedControl;
  bool FZoomChanged = false;
  bool FEditFrames = false;
  TArrangerShowFrames FShowFrames = asfNone;
  bool FSelected = false;
  bool FUpdateRequired = false;
  int FAlignDisabled = 0;
  bool FDestroying = false;
};
