/*
 * Builds a container with hidden labels and legends on its edges and a diagram in the middle,
 * keeps their macro texts current, and lets two such containers trade places by drag and drop.
 * Macro upkeep has two stages: InvalidateMacroLabels scans the texts and collects the hot
 * controls, and InvalidateHotMacroLabels then refreshes just those. A drag carries only text
 * naming the operation, the process and a container number; the target looks the number up in a
 * process-wide table and checks it against the source's current operation before asking the
 * arranger to move anything.
 */
#include "printing/diagram_container.h"

#include "printing/arranger.h"

#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

const char* const kDiagramDragMimeType = "application/x-picrova-diagram-drag";

namespace {

// The live diagram containers of this process by their drag number: a drop
// names its source by number, never by address.
QHash<quint64, QPointer<TDiagramContainer>>& LiveContainers()
{
  static QHash<quint64, QPointer<TDiagramContainer>> containers;
  return containers;
}

quint64 NextDragNumber()
{
  // Numbers start at 1 and are not handed out twice, so a number left in old drag data cannot
  // match a container created later.
  static quint64 next = 0;
  return ++next;
}

}  // namespace

TDiagramContainer::TDragRunner& TDiagramContainer::DragRunner()
{
  static TDragRunner runner = [](QDrag* drag) { return drag->exec(Qt::MoveAction); };
  return runner;
}

TDiagramContainer::TDragCanceller& TDiagramContainer::DragCanceller()
{
  static TDragCanceller canceller = [] { QDrag::cancel(); };
  return canceller;
}

TDiagramContainer::TDiagramContainer(QWidget* parent)
    : TControlContainer(parent), FEvaluator(std::make_unique<TFieldEvaluator>()),
      FDragNumber(NextDragNumber())
{
  LiveContainers().insert(FDragNumber, this);
  // Creation order matters: while the two top headers share the same top edge, the stable sort
  // keeps them as created, HeaderTop above HeaderInfo.
  FHeaderTop = NewHeader("HeaderTop", alTop);
  FHeaderInfo = NewHeader("HeaderInfo", alTop);
  FHeaderBot = NewHeader("HeaderBot", alBottom);
  FHeaderBot->SetFrameBotLines(0.1f);
  FLegend = NewLegend(alBottom);
  FHeaderLeft = NewHeader("HeaderLeft", alLeft);
  FHeaderLeft->SetOrientation(toRot_90);
  FHeaderLeft->SetFrameLeftChars(0.25f);
  FHeaderLeft->SetFrameRightChars(0);
  FHeaderRight = NewHeader("HeaderRight", alRight);
  FHeaderRight->SetOrientation(toRot_270);
  FHeaderRight->SetFrameLeftChars(0);
  FHeaderRight->SetFrameRightChars(0.25f);
  FLegendR = NewLegend(alRight);
  FComment = new TLabelLegend(this);
  FComment->setObjectName(QStringLiteral("Comment"));
  FComment->hide();
  SetControlAlign(FComment, alBottom);
  FComment->SetAlignment(taCenter);
  FComment->SetFieldEvaluator(FEvaluator.get());
  FComment->resize(width(), FComment->height());
}

TDiagramContainer::~TDiagramContainer()
{
  LiveContainers().remove(FDragNumber);
  FLabelHotList.clear();
}

TLabelLegend* TDiagramContainer::NewHeader(const char* name, TAlign align)
{
  auto* label = new TLabelLegend(this);
  label->setObjectName(QLatin1String(name));
  // A hidden child is left out of layout and print, so a header takes no room until it is shown.
  label->hide();
  SetControlAlign(label, align);
  label->SetAlignment(taCenter);
  label->SetFieldEvaluator(FEvaluator.get());
  return label;
}

TLegendControl* TDiagramContainer::NewLegend(TAlign align)
{
  auto* legend = new TLegendControl(this);
  legend->hide();
  SetControlAlign(legend, align);
  legend->SetFieldEvaluator(FEvaluator.get());
  return legend;
}

void TDiagramContainer::SetDiagram(QWidget* value)
{
  FDiagram = value;
  // setParent hides the widget, hence the show() at the end. A null value just clears the pointer
  // and lays the rest out again.
  if (value) {
    value->setParent(this);
    SetControlAlign(value, alClient);
    if (auto* drawn = qobject_cast<TBasicControl*>(value))
      drawn->SetBorderStyle(TBorderStyle::bsNone);
    value->setFont(font());
    value->show();
  }
  HookChildDragEvents(this);
  AlignControls();
}

void TDiagramContainer::Assign(const TDiagramContainer* source)
{
  if (!source)
    return;
  // Only the labels and legends are copied. The diagram and the hot list stay as they were, so
  // InvalidateMacroLabels has to run before the hot list matches the new texts.
  FHeaderTop->Assign(source->FHeaderTop);
  FHeaderInfo->Assign(source->FHeaderInfo);
  FHeaderBot->Assign(source->FHeaderBot);
  FHeaderLeft->Assign(source->FHeaderLeft);
  FHeaderRight->Assign(source->FHeaderRight);
  FLegend->Assign(source->FLegend);
  FLegendR->Assign(source->FLegendR);
  FComment->Assign(source->FComment);
  // The copies evaluate with this container's macros.
  for (TLabelLegend* label :
       {FHeaderTop, FHeaderInfo, FHeaderBot, FHeaderLeft, FHeaderRight, FComment})
    label->SetFieldEvaluator(FEvaluator.get());
  FLegend->SetFieldEvaluator(FEvaluator.get());
  FLegendR->SetFieldEvaluator(FEvaluator.get());
}

QList<TBasicControl*> TDiagramContainer::MacroControls() const
{
  return findChildren<TBasicControl*>(Qt::FindDirectChildrenOnly);
}

void TDiagramContainer::InvalidateMacroLabels()
{
  FLabelHotList.clear();
  const QLatin1String macroStart("=[");
  for (TBasicControl* child : MacroControls()) {
    if (auto* label = qobject_cast<TLabelLegend*>(child)) {
      if (!label->Caption().contains(macroStart))
        continue;
      label->ModifyAndInvalidate();
      if (FEvaluator->CheckIfHot(label->Caption()))
        FLabelHotList << label;
    } else if (auto* legend = qobject_cast<TLegendControl*>(child)) {
      bool repainted = false;
      bool hot = false;
      // Legend lines count from 1. The first macro line repaints the whole legend once, and after
      // one hot line the others need no evaluator check, so a legend enters the list at most once.
      for (int i = 1; i <= legend->Count(); ++i) {
        const QString line = legend->GetLegend(i);
        if (!line.contains(macroStart))
          continue;
        if (!repainted) {
          legend->ModifyAndInvalidate();
          repainted = true;
        }
        hot = hot || FEvaluator->CheckIfHot(line);
      }
      if (hot)
        FLabelHotList << legend;
    }
  }
}

void TDiagramContainer::InvalidateHotMacroLabels()
{
  bool realign = false;
  for (TBasicControl* control : FLabelHotList) {
    control->ModifyAndInvalidate();
    QSize wanted;
    // Only growth forces a new layout: a control 20 high that now wants 34 does, one that wants 12
    // keeps its band. The layout waits until after the loop so that it runs once for all controls.
    if (control->GetAlignExtents(wanted) && wanted.height() > control->height())
      realign = true;
  }
  if (realign)
    AlignControls();
}

void TDiagramContainer::BeginDrag(TDragDropOperation operation)
{
  // The operation must be set before the runner starts, since targets read it while the drag is
  // under way. QDrag::exec returns when the drag is over, and only then is the operation reset.
  FDragOperation = operation;
  auto* data = new QMimeData;
  const QByteArray name =
      operation == ddoPositionExchange ? QByteArrayLiteral("exchange") : QByteArrayLiteral("shift");
  // Container 3 in process 4711 shifting its place sends "shift 4711 3"; DragSource splits this at
  // the blanks and insists on three fields.
  data->setData(QLatin1String(kDiagramDragMimeType),
                name + ' ' + QByteArray::number(QCoreApplication::applicationPid()) + ' ' +
                    QByteArray::number(FDragNumber));
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  DragRunner()(drag);
  drag->deleteLater();
  FDragOperation = ddoNOP;
}

void TDiagramContainer::BeginDragPositionExchange()
{
  BeginDrag(ddoPositionExchange);
}

void TDiagramContainer::BeginDragPositionShift()
{
  BeginDrag(ddoPositionShift);
}

bool TDiagramContainer::CancelDrag()
{
  bool cancelled = false;
  // All live containers are searched, because the key press may reach another container than the
  // one dragging.
  for (const QPointer<TDiagramContainer>& container : LiveContainers()) {
    if (container && container->FDragOperation != ddoNOP) {
      // The drop names its source's operation; with none left it is refused
      // even when the platform still delivers it.
      container->FDragOperation = ddoNOP;
      cancelled = true;
    }
  }
  if (cancelled)
    DragCanceller()();
  return cancelled;
}

void TDiagramContainer::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape && CancelDrag()) {
    event->accept();
    return;
  }
  TControlContainer::keyPressEvent(event);
}

namespace {

// The diagram container that started the drag, when it is one of this
// process's, still alive, dragging with that operation, and not the target.
TDiagramContainer* DragSource(const QMimeData* data, const QObject* target)
{
  if (!data || !data->hasFormat(QLatin1String(kDiagramDragMimeType)))
    return nullptr;
  const QList<QByteArray> fields = data->data(QLatin1String(kDiagramDragMimeType)).split(' ');
  if (fields.size() != 3)
    return nullptr;
  bool pidOk = false;
  bool numberOk = false;
  // Container numbers are unique only within one process, so data from another process is refused
  // even if its number exists here.
  const qint64 pid = fields[1].toLongLong(&pidOk);
  const quint64 number = fields[2].toULongLong(&numberOk);
  if (!pidOk || !numberOk || pid != QCoreApplication::applicationPid())
    return nullptr;
  TDiagramContainer* container = LiveContainers().value(number);
  if (!container || container == target)
    return nullptr;
  // The text must agree with what the source is doing now. After CancelDrag the operation is
  // ddoNOP, which matches neither branch, so a late drop finds no source.
  const TDragDropOperation operation = container->DragOperation();
  if (operation == ddoPositionExchange && fields[0] == "exchange")
    return container;
  if (operation == ddoPositionShift && fields[0] == "shift")
    return container;
  return nullptr;
}

}  // namespace

void TDiagramContainer::DragOverClient(QObject*, QObject*, int, int, TDragState state,
                                       const QMimeData* data, bool& accept)
{
  accept = state != TDragState::dsDragLeave && EnableDragDrop() &&
           DragSource(data, this) != nullptr;
}

void TDiagramContainer::DragDropClient(QObject*, QObject*, int, int, const QMimeData* data)
{
  TDiagramContainer* dragged = DragSource(data, this);
  if (!dragged || !EnableDragDrop())
    return;
  // The outermost of directly nested arrangers holds all their slots.
  QWidget* reached = parentWidget();
  // With this container in arranger B and B directly in arranger A, the walk goes from B to A and
  // stops there. It also steps over a single plain widget that sits between the container and an
  // arranger.
  while (reached && qobject_cast<TArranger*>(reached->parentWidget()))
    reached = reached->parentWidget();
  auto* arranger = qobject_cast<TArranger*>(reached);
  if (!arranger)
    return;
  if (dragged->DragOperation() == ddoPositionExchange)
    arranger->PosExchangeClients(dragged, this);
  else
    arranger->PosShiftClients(dragged, this);
  if (OnModified)
    OnModified(this);
}

QAction* TDiagramContainer::AddUndoMouseZoomMenu()
{
  CreatePopupMenu();
  // The action is made once and reused; each call hides it again.
  if (!FMitUndoMouseZoom) {
    FMitUndoMouseZoom = new QAction(slngCCUndoMouseZoom, PopupMenu());
    PopupMenu()->insertAction(ItemAfterZoom(), FMitUndoMouseZoom);
  }
  FMitUndoMouseZoom->setVisible(false);
  return FMitUndoMouseZoom;
}

void TDiagramContainer::PopupShown()
{
  // No diagram of this program keeps a history of mouse zooms.
  if (FMitUndoMouseZoom)
    FMitUndoMouseZoom->setVisible(false);
  TControlContainer::PopupShown();
}

void TDiagramContainer::UpdateControlUI()
{
  TControlContainer::UpdateControlUI();
  if (FMitUndoMouseZoom)
    FMitUndoMouseZoom->setText(slngCCUndoMouseZoom);
}
