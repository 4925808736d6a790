/*
 * Wraps a list control in the container and gives it a small fixed-pitch font to start with. The
 * base class call comes first in each override, since ToolsVisible() is read after it.
 */
#include "printing/list_container.h"

#include "core/controls/draw_helpers.h"

TListContainer::TListContainer(QWidget* parent) : TDiagramContainer(parent)
{
  SetPaintBkgnd(true);
  QFont fixed(GetMonoFontName(false));
  fixed.setPointSize(8);
  fixed.setFixedPitch(true);
  fixed.setStyleHint(QFont::TypeWriter);
  setFont(fixed);
  SetToolsOnEnter(true);
}

void TListContainer::SetDiagram(QWidget* value)
{
  TDiagramContainer::SetDiagram(value);
  // Null for a widget that is not a list control; the scroll bar calls are then skipped.
  FLister = qobject_cast<TListControl*>(value);
  if (FLister)
    FLister->SetScrollBars(ToolsVisible());
}

void TListContainer::ShowTools()
{
  TDiagramContainer::ShowTools();
  if (FLister)
    FLister->SetScrollBars(ToolsVisible());
}

void TListContainer::HideTools()
{
  TDiagramContainer::HideTools();
  if (FLister)
    FLister->SetScrollBars(ToolsVisible());
}
