#pragma once
// TTreeViewSpecial: a read-only tree view on a TTreeNodeModel, with path
// search, a selection change reported 50 ms after the last move, a right
// click that selects before the context menu opens, and double-click rules
// (Enter and Space act as a double click).
#include "music/tree_node_model.h"

#include <QTreeView>

#include <functional>

class QTimer;

class TTreeViewSpecial : public QTreeView {
  Q_OBJECT
public:
  static constexpr int kChangeDelay = 50;

  explicit TTreeViewSpecial(QWidget* parent = nullptr);
  ~TTreeViewSpecial() override;

  // The model (not owned) the view shows; the view follows what the model
  // expands and collapses.
  void SetNodeModel(TTreeNodeModel* model);
  TTreeNodeModel* NodeModel() const { return FModel; }

  // With it, a double click on any selected node is handled and never
  // expands or collapses it; without it only one on a node without
  // children is handled.
  bool WantDblClick = false;

  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* node);
  void* SelectedData() const;
  void SetSelectedData(void* data);
  TTreeNode* TopItem() const;
  void SetTopItem(TTreeNode* node);
  TTreeNode* NodeAt(const QPoint& viewportPos) const;

  TTreeNode* FindNode(TTreeNode* parent, const QString& text);
  TTreeNode* FindNodeByData(const void* data) const;
  QString GetNodePath(QChar separator, const TTreeNode* node) const;
  TTreeNode* FindNodeByPath(TTreeNode* root, QChar separator, const QString& path);
  static TTreeNode* GetRootNode(TTreeNode* node) { return TTreeNodeModel::GetRootNode(node); }
  int Count() const;

  void FullExpand();
  void FullCollapse();

  // The selection changed (delayed).
  std::function<void(TTreeViewSpecial* sender)> OnChange;
  // A double click (or Enter, Space) the rules let through.
  std::function<void(TTreeViewSpecial* sender, TTreeNode* node)> OnDblClick;

  // Drops go to the owner; without a handler nothing is taken.
  std::function<void(TTreeViewSpecial* sender, QDragMoveEvent* event)> OnDragOver;
  std::function<void(TTreeViewSpecial* sender, QDropEvent* event)> OnDrop;

  // The pending change notification, at once.
  void FlushChange();
  QTimer* ChangeTimer() const { return FChangeTimer; }

protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Called at once for every change of the selected node.
  virtual void SelectionMoved(TTreeNode* selected, TTreeNode* previous);
  virtual void Change();

private:
  void DoDblClick(TTreeNode* node);

  TTreeNodeModel* FModel = nullptr;
  QTimer* FChangeTimer;
};
