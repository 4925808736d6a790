/*
 * Tiles child widgets into the slots that ArrangeSlotRects() computes; a child may be a TArranger
 * itself, so layouts nest. Child events keep FClients current and queue an update that adjusts the
 * slot count and realigns. A rebuild parks the leaf widgets in a holder, frees the old tree,
 * builds the new one and deals the widgets out again. FClientList holds the slot rectangles, for
 * the screen after Realign() and for the page during DoPrint(), so EndPrint() has to bring the
 * screen values back. Zooming hides the other clients at every level up through the enclosing
 * arrangers.
 */
#include "printing/arranger.h"

#include "core/controls/draw_helpers.h"
#include "printing/control_align.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

// Kept as a platform colour value: blue 0x6F, green 0xC0, red 0xFF.
constexpr TColor kSelectedFrameColor = 0x6FC0FF;
const QColor kNavy(0, 0, 128);

}  // namespace

TArranger::TArranger(QWidget* parent) : TComplexControl(parent)
{
  SetBorderStyle(TBorderStyle::bsNone);
  SetControlAlign(this, alClient);
  setEnabled(true);
  SetEraseBkgnd(false);
  SetPaintBkgnd(false);
  ResizeSlotList(4);
}

TArranger::~TArranger()
{
  // Realign(), RunPendingUpdate() and NotifyRebuildDefaultLayout() turn back once this is set.
  FDestroying = true;
}

// ---- clients

QList<QWidget*> TArranger::Clients() const
{
  // The order of this list is the slot order: the first client fills the first slot. Entries that
  // died, moved to another parent or became windows are left out.
  QList<QWidget*> clients;
  for (const QPointer<QWidget>& client : FClients)
    if (client && client->parentWidget() == this && !client->isWindow())
      clients << client.data();
  return clients;
}

QList<TArranger*> TArranger::ChildArrangers() const
{
  QList<TArranger*> arrangers;
  for (QWidget* client : Clients())
    if (auto* arranger = qobject_cast<TArranger*>(client))
      arrangers << arranger;
  return arrangers;
}

int TArranger::NoOfArrangers() const
{
  return int(ChildArrangers().size());
}

QWidget* TArranger::ClientAt(int index) const
{
  const QList<QWidget*> clients = Clients();
  // Positions count from 1 here and in GetClientIndex(), which answers -1 for a widget that is no
  // client.
  return index >= 1 && index <= clients.size() ? clients.at(index - 1) : nullptr;
}

TFocusControl* TArranger::GetClient(int index) const
{
  return qobject_cast<TFocusControl*>(ClientAt(index));
}

int TArranger::GetClientIndex(const QWidget* client) const
{
  if (!client)
    return -1;
  const qsizetype at = Clients().indexOf(const_cast<QWidget*>(client));
  return at >= 0 ? int(at) + 1 : -1;
}

bool TArranger::event(QEvent* event)
{
  const bool added = event->type() == QEvent::ChildAdded;
  const bool removed = event->type() == QEvent::ChildRemoved;
  if (added || removed) {
    // A removed child may be half destroyed already: compared, never used.
    QObject* child = static_cast<QChildEvent*>(event)->child();
    // Removing before appending keeps a child that is added again from being listed twice.
    FClients.removeIf([child](const QPointer<QWidget>& p) { return !p || p == child; });
    if (removed && (FZoomedControl.isNull() || FZoomedControl == child))
      FZoomedControl = nullptr;
    if (added && child->isWidgetType())
      FClients.append(static_cast<QWidget*>(child));
    // A child announced from its constructor is not yet its final class, so a cast to TArranger
    // would fail now. The work is therefore queued, and the flag merges several changes into one
    // run.
    if ((removed || child->isWidgetType()) && !FUpdateRequired && !FDestroying) {
      FUpdateRequired = true;
      QMetaObject::invokeMethod(this, [this] { RunPendingUpdate(); }, Qt::QueuedConnection);
    }
  }
  return TComplexControl::event(event);
}

void TArranger::RunPendingUpdate()
{
  if (!FUpdateRequired || FDestroying)
    return;
  // Cleared before the work, so that a child change during it can queue another run.
  FUpdateRequired = false;
  // Passing the present count is not idle: SetNoOfClients() raises it to the number of clients
  // held, so a fifth child in four slots makes five.
  SetNoOfClients(NoOfClients());
  if (FAlignDisabled == 0)
    Realign();
  if (OnOrderChanged)
    OnOrderChanged(this);
}

void TArranger::ResizeSlotList(int count)
{
  while (FClientList.size() < count)
    FClientList.append(QRect());
  while (FClientList.size() > count)
    FClientList.removeLast();
  // The empty rectangles added above are placeholders; SlotRects() reads the list's size and
  // computes the real ones.
  FClientList = SlotRects(contentsRect());
}

void TArranger::SetNoOfClients(int value)
{
  if (value < 1)
    value = 1;
  const int held = int(Clients().size());
  // Empty slots can be dropped but occupied ones cannot: with 3 clients, a value of 2 still gives
  // 3 slots.
  const int count = std::max(value, held);
  if (count == NoOfClients())
    return;
  ResizeSlotList(count);
  Realign();
  if (FEditFrames || FShowFrames != asfNone)
    ModifyAndInvalidate();
}

void TArranger::SetOrder(TArrangeOrder value)
{
  if (value == FOrder)
    return;
  FOrder = value;
  Realign();
  if (FEditFrames || FShowFrames != asfNone)
    ModifyAndInvalidate();
}

void TArranger::SetSelected(bool value)
{
  if (value == FSelected)
    return;
  FSelected = value;
  ModifyAndInvalidate();
}

void TArranger::Unselect()
{
  SetSelected(false);
  for (TArranger* child : ChildArrangers())
    child->Unselect();
}

void TArranger::SetEditFrames()
{
  FEditFrames = true;
  SetEraseBkgnd(true);
  SetPaintBkgnd(true);
  for (TArranger* child : ChildArrangers())
    child->SetEditFrames();
  ModifyAndInvalidate();
  // Edit frames inset the slots in SlotRects(), so the clients have to move; SetShowFrames()
  // leaves the slots alone and just repaints.
  Realign();
}

void TArranger::SetShowFrames(bool isDouble)
{
  FShowFrames = isDouble ? asfDouble : asfSingle;
  SetEraseBkgnd(true);
  SetPaintBkgnd(true);
  for (TArranger* child : ChildArrangers())
    child->SetShowFrames(isDouble);
  ModifyAndInvalidate();
}

void TArranger::SetOnEnter(const TArrangerEvent& onClick)
{
  OnClick = onClick;
  for (TArranger* child : ChildArrangers())
    child->SetOnEnter(onClick);
}

void TArranger::mouseReleaseEvent(QMouseEvent* event)
{
  TComplexControl::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && OnClick && rect().contains(event->position().toPoint()))
    OnClick(this);
}

// ---- alignment

QList<QRect> TArranger::SlotRects(const QRect& area) const
{
  // The margin leaves room for the three-pixel outline of DoPaint(): an area of 100 by 100 keeps
  // 90 by 90 for its slots.
  const QRect r = FEditFrames ? area.adjusted(5, 5, -5, -5) : area;
  return ArrangeSlotRects(FOrder, std::max<int>(1, int(FClientList.size())), r);
}

void TArranger::resizeEvent(QResizeEvent* event)
{
  TComplexControl::resizeEvent(event);
  Realign();
}

void TArranger::Realign()
{
  // While printing, FClientList holds page rectangles that a screen alignment would overwrite.
  if (Printing() || FDestroying || FAlignDisabled > 0)
    return;
  FClientList = SlotRects(contentsRect());
  const QList<QWidget*> clients = Clients();
  if (FZoomedControl && FZoomedControl->parentWidget() == this) {
    for (QWidget* client : clients) {
      if (client == FZoomedControl) {
        client->setGeometry(contentsRect());
        // Needed when the zoom passes from one client to another, since the new one was hidden by
        // the earlier pass.
        client->show();
      } else if (!client->isHidden()) {
        // Only clients hidden here are remembered, so one that was already hidden does not appear
        // when the zoom ends.
        FHiddenByZoom << client;
        client->hide();
      }
    }
  } else {
    for (const QPointer<QWidget>& hidden : FHiddenByZoom)
      if (hidden && hidden->parentWidget() == this)
        hidden->show();
    FHiddenByZoom.clear();
    // Clients beyond the last slot keep their geometry, and slots beyond the last client stay
    // empty.
    for (qsizetype i = 0; i < clients.size() && i < FClientList.size(); ++i)
      if (clients[i]->geometry() != FClientList[i])
        clients[i]->setGeometry(FClientList[i]);
  }
  FZoomChanged = false;
}

// ---- coding

TArrangeCode TArranger::GetCode() const
{
  TArrangeCode code;
  code.NoOfClients = std::uint8_t(std::min(NoOfClients(), 255));
  code.NoOfArrangers = std::uint8_t(std::min(NoOfArrangers(), 255));
  code.Order = FOrder;
  // The value for an arranger without children; WriteCoding() replaces it with the size of the
  // whole subtree.
  code.NoOfCodes = 1;
  return code;
}

// Writes this arranger and then its children depth-first, and returns the number of codes written.
// A root with two childless arrangers fills indexes 0 to 2 and gets NoOfCodes 3. Arrangers past
// the end of the array write nothing and count as 0.
int TArranger::WriteCoding(TArrangeCodeArray& codes, int index) const
{
  if (index >= kArrangeCodeCount)
    return 0;
  codes[std::size_t(index)] = GetCode();
  int next = index + 1;
  for (TArranger* child : ChildArrangers())
    next += child->WriteCoding(codes, next);
  codes[std::size_t(index)].NoOfCodes = std::uint8_t(next - index);
  return next - index;
}

void TArranger::RecursiveGetCoding(TArrangeCodeArray& codes) const
{
  codes.fill(TArrangeCode());
  WriteCoding(codes, 0);
}

int TArranger::RecursiveNoOfClients() const
{
  // A slot held by a child arranger is replaced by that child's own slots: 4 slots, one of them
  // holding an arranger of 3, make 3 + 3 = 6.
  int n = NoOfClients() - NoOfArrangers();
  for (TArranger* child : ChildArrangers())
    n += child->RecursiveNoOfClients();
  return n;
}

int TArranger::RecursiveNoOfClientsInUse() const
{
  QList<QWidget*> list;
  BuildControlList(list);
  return int(list.size());
}

void TArranger::BuildControlList(QList<QWidget*>& controlList) const
{
  for (QWidget* client : Clients()) {
    if (auto* arranger = qobject_cast<TArranger*>(client))
      arranger->BuildControlList(controlList);
    else
      controlList << client;
  }
}

void TArranger::FreeChildren()
{
  FZoomedControl = nullptr;
  FHiddenByZoom.clear();
  // Deleting a child sends a ChildRemoved event that changes FClients, so the loop runs over a
  // separate list. Widgets that are to survive must have been moved out before, as Rebuild() does.
  const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* child : children)
    if (!child->isWindow())
      delete child;  // a child of this arranger: Qt's parent ownership
  FClients.clear();
}

// The codes must have passed ValidateArrangeCodes(), because neither the index nor the order is
// checked here. Alignment stays off until the subtree stands; Rebuild() aligns it afterwards.
void TArranger::BuildFromCode(const TArrangeCodeArray& codes, int index)
{
  ++FAlignDisabled;
  FreeChildren();
  const TArrangeCode& code = codes[std::size_t(index)];
  FOrder = TArrangeOrder(code.Order);
  FClientList.clear();
  ResizeSlotList(std::max<int>(1, code.NoOfClients));
  int next = index + 1;
  for (int i = 0; i < code.NoOfArrangers; ++i) {
    auto* child = new TArranger(this);
    child->OnZoomChanged = OnZoomChanged;
    child->OnOrderChanged = OnOrderChanged;
    child->OnClick = OnClick;
    if (FEditFrames)
      child->SetEditFrames();
    if (FShowFrames != asfNone)
      child->SetShowFrames(FShowFrames == asfDouble);
    // SetEditFrames() and SetShowFrames() switch both settings on, so they are set back to this
    // arranger's own values after those calls.
    child->SetEraseBkgnd(EraseBkgnd());
    child->SetPaintBkgnd(PaintBkgnd());
    child->BuildFromCode(codes, next);
    child->show();
    // Skips the child's whole subtree: if the child at index 1 has NoOfCodes 2, its sibling is at
    // index 3.
    next += codes[std::size_t(next)].NoOfCodes;
  }
  --FAlignDisabled;
}

void TArranger::PutClient(QWidget* control)
{
  // Read before setParent(), which hides the widget.
  const bool wasHidden = control->isHidden();
  control->setParent(this);
  if (!wasHidden)
    control->show();
}

void TArranger::InsertClients(const QList<QWidget*>& controls, qsizetype& next)
{
  // Nested arrangers are filled before this one's free slots, and next is shared by the whole
  // recursion. With 3 slots, one holding an arranger of 2, the controls A to D go A and B into the
  // nested one, C and D here.
  for (TArranger* child : ChildArrangers())
    child->InsertClients(controls, next);
  const int free = NoOfClients() - NoOfArrangers();
  for (int i = 0; i < free && next < controls.size(); ++i)
    PutClient(controls[next++]);
}

void TArranger::Rebuild(const QList<QWidget*>& controls, const std::function<void()>& build)
{
  BeginRedrawLock(this, false);
  // The kept controls wait in a holder while the old layout is freed.
  QWidget holder;
  QList<bool> hidden;
  for (QWidget* control : controls) {
    // Noted before the move to the holder, because changing the parent hides a widget; the loop
    // after the insertion restores it.
    hidden << control->isHidden();
    control->setParent(&holder);
  }
  build();
  qsizetype next = 0;
  InsertClients(controls, next);
  // Controls that the new layout has no slot for stay in this arranger
  // rather than being freed with the holder.
  for (; next < controls.size(); ++next)
    PutClient(controls[next]);
  for (qsizetype i = 0; i < controls.size(); ++i)
    controls[i]->setHidden(hidden[i]);
  // Makes room for the controls left over: 6 controls in a flat layout of 4 slots end with 6
  // slots.
  SetNoOfClients(NoOfClients());
  // Outer slots first: a nested arranger fills the slot it was given.
  Realign();
  for (TArranger* child : findChildren<TArranger*>())
    child->Realign();
  EndRedrawLock(this);
}

void TArranger::BuildDefault(int slotCount)
{
  ++FAlignDisabled;
  FreeChildren();
  FOrder = aoAutoLines;
  FClientList.clear();
  ResizeSlotList(std::max(1, slotCount));
  --FAlignDisabled;
}

// The controls passed in must include every leaf client that is to survive, since the others are
// deleted with the old layout. Codes that fail the check give one flat arranger with a slot for
// each control.
void TArranger::BuildByCodeInsertClients(const TArrangeCodeArray& codes,
                                         const QList<QWidget*>& controls)
{
  if (ValidateArrangeCodes(codes))
    Rebuild(controls, [&] { BuildFromCode(codes, 0); });
  else
    Rebuild(controls, [&] { BuildDefault(int(controls.size())); });
  if (OnLayoutChanged)
    OnLayoutChanged(this);
}

void TArranger::BuildByCodeKeepClients(const TArrangeCodeArray& codes)
{
  if (!ValidateArrangeCodes(codes)) {
    RebuildDefaultLayout();
    return;
  }
  // Collected while the old tree still stands; Rebuild() then moves these widgets out before it is
  // freed.
  QList<QWidget*> controls;
  BuildControlList(controls);
  Rebuild(controls, [&] { BuildFromCode(codes, 0); });
  if (OnLayoutChanged)
    OnLayoutChanged(this);
}

void TArranger::BuildByCodeStrKeepClients(const QString& codes)
{
  TArrangeCodeArray parsed{};
  if (ParseArrangeCodeString(codes, parsed) && ValidateArrangeCodes(parsed))
    BuildByCodeKeepClients(parsed);
  else
    RebuildDefaultLayout();
}

void TArranger::RebuildDefaultLayout()
{
  QList<QWidget*> controls;
  BuildControlList(controls);
  Rebuild(controls, [&] { BuildDefault(int(controls.size())); });
  if (OnLayoutChanged)
    OnLayoutChanged(this);
}

TArranger* TArranger::OutermostArranger()
{
  TArranger* outer = this;
  while (auto* parent = qobject_cast<TArranger*>(outer->parentWidget()))
    outer = parent;
  return outer;
}

void TArranger::NotifyRebuildDefaultLayout()
{
  TArranger* outer = OutermostArranger();
  if (outer->FDestroying)
    return;
  // Queued because the rebuild deletes nested arrangers, possibly the very one that asked for it.
  // With outer as the context object, Qt drops the call if outer is destroyed first.
  QMetaObject::invokeMethod(outer, [outer] { outer->RebuildDefaultLayout(); },
                            Qt::QueuedConnection);
}

// ---- positions

void TArranger::SetPosition(QWidget* client, int newPosition)
{
  const int at = GetClientIndex(client);
  if (at < 0)
    return;
  QList<QWidget*> clients = Clients();
  // The position counts from 1 and is clamped: 9 among 4 clients means the last place, 0 the
  // first.
  clients.move(at - 1, std::clamp<qsizetype>(newPosition - 1, 0, clients.size() - 1));
  FClients.clear();
  for (QWidget* c : clients)
    FClients << c;
  Realign();
}

void TArranger::RearrangeLeafClients(const std::function<bool(QList<QWidget*>&)>& change)
{
  // Coding and leaf list are taken from the standing layout, then the same shape is built again
  // with the changed order. If change returns false, nothing is rebuilt.
  TArrangeCodeArray codes{};
  RecursiveGetCoding(codes);
  QList<QWidget*> controls;
  BuildControlList(controls);
  if (!change(controls))
    return;
  BuildByCodeInsertClients(codes, controls);
}

void TArranger::SetGlobalPosition(QWidget* client, int newPosition)
{
  // This position counts from 0 over the leaf widgets of the whole nest, unlike in SetPosition(),
  // and one out of range changes nothing.
  RearrangeLeafClients([&](QList<QWidget*>& list) {
    const qsizetype from = list.indexOf(client);
    if (from < 0 || newPosition < 0 || newPosition >= list.size())
      return false;
    list.move(from, newPosition);
    return true;
  });
}

void TArranger::PosExchangeClients(QWidget* client1, QWidget* client2)
{
  RearrangeLeafClients([&](QList<QWidget*>& list) {
    const qsizetype a = list.indexOf(client1);
    const qsizetype b = list.indexOf(client2);
    if (a < 0 || b < 0 || a == b)
      return false;
    // Just the two change places: exchanging A and C in A B C D gives C B A D.
    list.swapItemsAt(a, b);
    return true;
  });
}

void TArranger::PosShiftClients(QWidget* client1, QWidget* client2)
{
  RearrangeLeafClients([&](QList<QWidget*>& list) {
    const qsizetype a = list.indexOf(client1);
    const qsizetype b = list.indexOf(client2);
    if (a < 0 || b < 0 || a == b)
      return false;
    // Those in between move up: shifting A to C's place in A B C D gives B C A D.
    list.move(a, b);
    return true;
  });
}

// ---- zoom

bool TArranger::CanClientZoom(QWidget* control)
{
  TComplexControl* parent = ComplexParent();
  // An enclosing control that can still zoom this arranger is reason enough, even when the client
  // is alone here.
  if (parent && parent->CanClientZoom(this))
    return true;
  return NoOfClients() > 1 && control && control != FZoomedControl;
}

bool TArranger::IsClientZoomed(QWidget* control)
{
  return control && control == FZoomedControl;
}

void TArranger::ZoomClient(QWidget* control)
{
  if (!control || GetClientIndex(control) < 0 || !CanClientZoom(control))
    return;
  // Set before the parent is called, because the parent's zoom resizes this arranger and the
  // resize aligns it.
  FZoomedControl = control;
  FZoomChanged = true;
  // The zoom climbs outward, so the client ends up filling the outermost arranger. The focus is
  // set after that, so the innermost control has the last word.
  if (auto* parent = qobject_cast<TArranger*>(parentWidget()))
    parent->ZoomClient(this);
  Realign();
  if (control->focusPolicy() != Qt::NoFocus && control->isEnabled())
    control->setFocus(Qt::OtherFocusReason);
  if (OnZoomChanged)
    OnZoomChanged(this);
}

void TArranger::UnZoomClient()
{
  if (!FZoomedControl)
    return;
  // Cleared first, so that a resize caused by the parent already restores the tiled layout.
  FZoomedControl = nullptr;
  FZoomChanged = true;
  if (auto* parent = qobject_cast<TArranger*>(parentWidget()))
    if (parent->IsClientZoomed(this))
      parent->UnZoomClient();
  SetEraseOnce(true);
  Realign();
  update();
  if (OnZoomChanged)
    OnZoomChanged(this);
}

bool TArranger::KillUnusedWindows()
{
  // Works from the inside out: a nested arranger that is left without clients reports true and is
  // deleted by its parent. The outermost one is not deleted here, its caller just gets the answer.
  for (TArranger* child : ChildArrangers())
    if (child->KillUnusedWindows())
      delete child;  // a child of this arranger: Qt's parent ownership
  const bool empty = Clients().isEmpty();
  // Asks for 1 but gets at least the number of clients: 4 slots with 2 clients shrink to 2.
  SetNoOfClients(1);
  return empty;
}

// ---- painting and printing

void TArranger::PaintSlotFrame(QPainter* painter, const QRect& slot, bool extendByOne)
{
  // A 1-pixel outline covers the first and the last pixel of the slot; the
  // extended frame reaches the neighbour's first pixel, so that two frames
  // share their line.
  const int w = slot.width() - (extendByOne ? 0 : 1);
  const int h = slot.height() - (extendByOne ? 0 : 1);
  if (w < 0 || h < 0)
    return;
  painter->fillRect(QRect(slot.left(), slot.top(), w + 1, h + 1), Qt::white);
  painter->drawRect(QRect(slot.left(), slot.top(), w, h));
}

void TArranger::DoPaint()
{
  TComplexControl::DoPaint();
  QPainter* painter = Canvas() && Canvas()->HandleAllocated() ? Canvas()->Painter() : nullptr;
  if (!painter)
    return;
  FClientList = SlotRects(OutRect());
  const QList<QWidget*> clients = Clients();
  // Without frames, just the slots that have no client are outlined.
  const bool all = FEditFrames || FShowFrames != asfNone;
  painter->save();
  painter->setPen(QPen(Qt::black, 0));
  for (qsizetype i = 0; i < FClientList.size(); ++i)
    if (all || i >= clients.size())
      PaintSlotFrame(painter, FClientList[i], false);
  if (FEditFrames) {
    const QColor frame = FSelected ? color::ToQColor(kSelectedFrameColor) : QColor(Qt::gray);
    painter->setPen(QPen(frame, 0));
    painter->setBrush(Qt::NoBrush);
    const QRect out = OutRect();
    // Each turn draws one pixel further in. The extra -1 is needed because drawRect() covers one
    // pixel more than the given width and height.
    for (int i = 0; i < 3; ++i)
      painter->drawRect(out.adjusted(i, i, -i - 1, -i - 1));
  }
  painter->restore();
}

void TArranger::DoPrint(const QRect& outRect)
{
  if (isHidden() || !Printable)
    return;
  TargetInfo()->OutRect = outRect;
  // Page coordinates from here on; they stay in the list until EndPrint() computes the screen
  // slots again.
  FClientList = SlotRects(outRect);
  QPainter* painter = Canvas() && Canvas()->HandleAllocated() ? Canvas()->Painter() : nullptr;
  const QList<QWidget*> clients = Clients();
  // With frames on, the page shows the empty slots, also those of nested arrangers; the other
  // clients are not printed.
  if (FShowFrames != asfNone) {
    for (qsizetype i = 0; i < FClientList.size(); ++i) {
      QWidget* client = i < clients.size() ? clients[i] : nullptr;
      if (auto* arranger = qobject_cast<TArranger*>(client)) {
        arranger->DoPrint(FClientList[i]);
      } else if (!client && painter) {
        painter->save();
        painter->setPen(QPen(kNavy, 0));
        PaintSlotFrame(painter, FClientList[i], FShowFrames == asfSingle);
        painter->restore();
      }
    }
    return;
  }
  // A zoomed control gets the whole page area and its siblings are left out, as on the screen.
  if (auto* zoomed = qobject_cast<TBasicControl*>(FZoomedControl.data())) {
    zoomed->DoPrint(outRect);
    return;
  }
  // The index runs over hidden clients too, so their slots stay blank and the others keep their
  // places.
  for (qsizetype i = 0; i < clients.size() && i < FClientList.size(); ++i)
    if (auto* client = qobject_cast<TBasicControl*>(clients[i]))
      if (!client->isHidden())
        client->DoPrint(FClientList[i]);
}

void TArranger::EndPrint()
{
  TComplexControl::EndPrint();
  FClientList = SlotRects(contentsRect());
}
