#pragma once
// TListContainer: the diagram container whose diagram is a list control;
// the list's scroll bars follow the container's tools. TLineInfo is one
// line fetched for painting.
#include "printing/diagram_container.h"
#include "printing/list_control.h"

#include <QPointer>

struct TLineInfo {
  TColor Color = 0;
  QString Line;
};

class TListContainer : public TDiagramContainer {
  Q_OBJECT
public:
  explicit TListContainer(QWidget* parent = nullptr);

  void SetDiagram(QWidget* value) override;
  TListControl* Lister() const { return FLister; }

  void ShowTools() override;
  void HideTools() override;

private:
  QPointer<TListControl> FLister;
};
