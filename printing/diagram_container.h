#pragma once
// TDiagramContainer: a container pre-filled with header labels on all four
// sides, a bottom and a right legend, a comment line and one diagram control
// in the centre, all sharing one macro evaluator. Inside a layout arranger
// it can exchange or shift its place with another diagram container by
// dragging.
#include "printing/control_container.h"
#include "printing/field_evaluator.h"
#include "printing/label_legend.h"
#include "printing/legend_control.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QDrag;
class QKeyEvent;

enum TDragDropOperation { ddoNOP, ddoPositionExchange, ddoPositionShift };

// The MIME type of a drag between diagram containers of this process.
extern const char* const kDiagramDragMimeType;

class TDiagramContainer : public TControlContainer {
  Q_OBJECT
public:
  // Runs a drag to its end; the platform's QDrag::exec unless replaced.
  using TDragRunner = std::function<Qt::DropAction(QDrag* drag)>;
  static TDragRunner& DragRunner();
  // Ends the platform's drag in progress; QDrag::cancel unless replaced.
  using TDragCanceller = std::function<void()>;
  static TDragCanceller& DragCanceller();

  explicit TDiagramContainer(QWidget* parent = nullptr);
  ~TDiagramContainer() override;

  virtual void SetDiagram(QWidget* value);
  QWidget* Diagram() const { return FDiagram; }

  TLabelLegend* HeaderTop() const { return FHeaderTop; }
  TLabelLegend* HeaderInfo() const { return FHeaderInfo; }
  TLabelLegend* HeaderBot() const { return FHeaderBot; }
  TLabelLegend* HeaderLeft() const { return FHeaderLeft; }
  TLabelLegend* HeaderRight() const { return FHeaderRight; }
  TLabelLegend* Comment() const { return FComment; }
  TLegendControl* Legend() const { return FLegend; }
  TLegendControl* LegendR() const { return FLegendR; }
  TFieldEvaluator* FieldEvaluator() const { return FEvaluator.get(); }
  const QList<TBasicControl*>& LabelHotList() const { return FLabelHotList; }

  void Assign(const TDiagramContainer* source);
  void InvalidateMacroLabels();
  void InvalidateHotMacroLabels();

  TDragDropOperation DragOperation() const { return FDragOperation; }
  void BeginDragPositionExchange();
  void BeginDragPositionShift();
  // Ends the drag of whichever diagram container is dragging: a drop that
  // still arrives is refused. False when none was.
  static bool CancelDrag();
  void DragOverClient(QObject* sender, QObject* source, int x, int y, TDragState state,
                      const QMimeData* data, bool& accept) override;
  void DragDropClient(QObject* sender, QObject* source, int x, int y,
                      const QMimeData* data) override;

  QAction* AddUndoMouseZoomMenu();
  QAction* MitUndoMouseZoom() const { return FMitUndoMouseZoom; }
  void PopupShown() override;
  void UpdateControlUI() override;

  bool UpdateAfterClipboard = false;
  std::function<void(TDiagramContainer* sender)> OnModified;

protected:
  // Esc cancels a drag in progress; otherwise the key goes on to the parent.
  void keyPressEvent(QKeyEvent* event) override;

private:
  TLabelLegend* NewHeader(const char* name, TAlign align);
  TLegendControl* NewLegend(TAlign align);
  void BeginDrag(TDragDropOperation operation);
  QList<TBasicControl*> MacroControls() const;

  TLabelLegend* FHeaderTop;
  TLabelLegend* FHeaderInfo;
  TLabelLegend* FHeaderBot;
  TLegendControl* FLegend;
  TLabelLegend* FHeaderLeft;
  TLabelLegend* FHeaderRight;
  TLegendControl* FLegendR;
  TLabelLegend* FComment;
  QPointer<QWidget> FDiagram;
  std::unique_ptr<TFieldEvaluator> FEvaluator;
  QList<TBasicControl*> FLabelHotList;  // not owned
  QAction* FMitUndoMouseZoom = nullptr;
  TDragDropOperation FDragOperation = ddoNOP;
  quint64 FDragNumber;
};
