/*
 * Shows a node model as a tree and turns Qt's view events into callbacks for the owner. A move of
 * the current index reaches SelectionMoved at once and restarts a timer, whose end runs Change and
 * so OnChange. Expansion travels both ways: the view's signals note it in the model, and the
 * model's OnExpandedChange drives the view. That callback captures the view, so it is cleared
 * before the view lets go of a model, and a model has to live as long as it is set here.
 */
#include "music/ui/tree_view_special.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

TTreeViewSpecial::TTreeViewSpecial(QWidget* parent) : QTreeView(parent)
{
  setHeaderHidden(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAutoExpandDelay(-1);
  setSortingEnabled(false);
  setUniformRowHeights(true);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  setDropIndicatorShown(false);
  // The selection stays as visible when the tree loses the focus.
  QPalette colors = palette();
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    colors.setColor(QPalette::Inactive, role, colors.color(QPalette::Active, role));
  setPalette(colors);

  FChangeTimer = new QTimer(this);
  FChangeTimer->setSingleShot(true);
  FChangeTimer->setInterval(kChangeDelay);
  connect(FChangeTimer, &QTimer::timeout, this, [this] { Change(); });
  // These signals follow setExpanded too, so a node opened by the program is noted in the model
  // like one opened by the user.
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    if (FModel)
      FModel->NoteExpanded(FModel->NodeOf(index), true);
  });
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    if (FModel)
      FModel->NoteExpanded(FModel->NodeOf(index), false);
  });
}

TTreeViewSpecial::~TTreeViewSpecial()
{
  if (FModel)
    FModel->OnExpandedChange = nullptr;
}

void TTreeViewSpecial::SetNodeModel(TTreeNodeModel* model)
{
  if (FModel)
    FModel->OnExpandedChange = nullptr;
  // Set before setModel, since that call can already run currentChanged, which maps its indexes
  // through FModel.
  FModel = model;
  setModel(model);
  if (FModel) {
    FModel->OnExpandedChange = [this](TTreeNode* node, bool expand) {
      setExpanded(FModel->IndexOf(node), expand);
    };
  }
}

TTreeNode* TTreeViewSpecial::Selected() const
{
  return FModel ? FModel->NodeOf(currentIndex()) : nullptr;
}

void TTreeViewSpecial::SetSelected(TTreeNode* node)
{
  if (!FModel)
    return;
  const QModelIndex index = FModel->IndexOf(node);
  // An invalid index is passed on as well and leaves no node current.
  setCurrentIndex(index);
  if (index.isValid())
    scrollTo(index);
}

void* TTreeViewSpecial::SelectedData() const
{
  const TTreeNode* node = Selected();
  return node ? node->Data() : nullptr;
}

void TTreeViewSpecial::SetSelectedData(void* data)
{
  // Data that no node carries leaves the selection alone.
  if (TTreeNode* node = FindNodeByData(data))
    SetSelected(node);
}

TTreeNode* TTreeViewSpecial::TopItem() const
{
  // The row covering pixel (1, 1) of the viewport counts as the top one, even when partly scrolled
  // out.
  return FModel ? FModel->NodeOf(indexAt(QPoint(1, 1))) : nullptr;
}

void TTreeViewSpecial::SetTopItem(TTreeNode* node)
{
  if (FModel && node)
    scrollTo(FModel->IndexOf(node), QAbstractItemView::PositionAtTop);
}

TTreeNode* TTreeViewSpecial::NodeAt(const QPoint& viewportPos) const
{
  return FModel ? FModel->NodeOf(indexAt(viewportPos)) : nullptr;
}

TTreeNode* TTreeViewSpecial::FindNode(TTreeNode* parent, const QString& text)
{
  return FModel ? FModel->FindNode(parent, text) : nullptr;
}

TTreeNode* TTreeViewSpecial::FindNodeByData(const void* data) const
{
  return FModel ? FModel->FindNodeByData(data) : nullptr;
}

QString TTreeViewSpecial::GetNodePath(QChar separator, const TTreeNode* node) const
{
  return TTreeNodeModel::GetNodePath(separator, node);
}

TTreeNode* TTreeViewSpecial::FindNodeByPath(TTreeNode* root, QChar separator, const QString& path)
{
  return FModel ? FModel->FindNodeByPath(root, separator, path) : nullptr;
}

int TTreeViewSpecial::Count() const
{
  return FModel ? FModel->Count() : 0;
}

void TTreeViewSpecial::FullExpand()
{
  if (!FModel)
    return;
  // Filling makes the children of every level, so this walks the whole tree.
  std::vector<TTreeNode*> stack;
  // Pushed last to first, so the stack gives them back in display order: of roots A and B, A and
  // all below it come before B.
  for (int i = FModel->RootCount() - 1; i >= 0; --i)
    stack.push_back(FModel->Root(i));
  while (!stack.empty()) {
    TTreeNode* node = stack.back();
    stack.pop_back();
    FModel->Expand(node);
    for (int i = node->Count() - 1; i >= 0; --i)
      stack.push_back(node->Item(i));
  }
}

void TTreeViewSpecial::FullCollapse()
{
  collapseAll();
  if (!FModel)
    return;
  std::vector<TTreeNode*> stack;
  for (int i = 0; i < FModel->RootCount(); ++i)
    stack.push_back(FModel->Root(i));
  while (!stack.empty()) {
    TTreeNode* node = stack.back();
    stack.pop_back();
    // Walks the nodes itself, so the state is noted below closed parents too.
    FModel->NoteExpanded(node, false);
    for (int i = 0; i < node->Count(); ++i)
      stack.push_back(node->Item(i));
  }
}

void TTreeViewSpecial::FlushChange()
{
  // An idle timer means nothing is pending. A running one is stopped before the call, or it would
  // report the same move again.
  if (!FChangeTimer->isActive())
    return;
  FChangeTimer->stop();
  Change();
}

// The timer and FlushChange both come through here, so an override that leaves out the base call
// silences OnChange.
void TTreeViewSpecial::Change()
{
  if (OnChange)
    OnChange(this);
}

void TTreeViewSpecial::SelectionMoved(TTreeNode* /*selected*/, TTreeNode* /*previous*/) {}

void TTreeViewSpecial::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
  QTreeView::currentChanged(current, previous);
  if (FModel)
    SelectionMoved(FModel->NodeOf(current), FModel->NodeOf(previous));
  // Restarting moves the deadline: moves at 0, 30 and 60 ms give a single Change at about 110 ms.
  FChangeTimer->start();
}

void TTreeViewSpecial::mousePressEvent(QMouseEvent* event)
{
  // The base class never sees a right press. On empty space the current node stays.
  if (event->button() == Qt::RightButton) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
      setCurrentIndex(index);
    event->accept();
    return;
  }
  QTreeView::mousePressEvent(event);
}

void TTreeViewSpecial::DoDblClick(TTreeNode* node)
{
  if (!node || node != Selected())
    return;
  // Without WantDblClick a node with children is passed over here, and the mouse event goes on to
  // the base class, which opens or closes it.
  if ((WantDblClick || !node->HasChildren()) && OnDblClick)
    OnDblClick(this, node);
}

void TTreeViewSpecial::mouseDoubleClickEvent(QMouseEvent* event)
{
  TTreeNode* node = NodeAt(event->position().toPoint());
  DoDblClick(node);
  if (WantDblClick && node && node == Selected()) {
    event->accept();
    return;
  }
  QTreeView::mouseDoubleClickEvent(event);
}

void TTreeViewSpecial::keyPressEvent(QKeyEvent* event)
{
  const int key = event->key();
  // Keypad Enter carries KeypadModifier, so that flag is masked out. The key is consumed even when
  // DoDblClick turns the node down.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    DoDblClick(Selected());
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

void TTreeViewSpecial::dragEnterEvent(QDragEnterEvent* event)
{
  // An enter event is also a move event, so OnDragOver decides on both.
  dragMoveEvent(event);
}

void TTreeViewSpecial::dragMoveEvent(QDragMoveEvent* event)
{
  if (OnDragOver)
    OnDragOver(this, event);
  else
    event->ignore();
}

void TTreeViewSpecial::dragLeaveEvent(QDragLeaveEvent* event)
{
  event->accept();
}

void TTreeViewSpecial::dropEvent(QDropEvent* event)
{
  if (OnDrop)
    OnDrop(this, event);
  else
    event->ignore();
}
