#pragma once
// TTreeNodeModel: a tree of text nodes, each with an image of an image list
// and a data pointer, as the item model of a read-only tree view. Children
// can be made on demand: a node marked as having children is filled by
// FillChildren when it is first expanded. Nodes are found by text, data or
// path. No widget is needed, so the rules on the tree run headless.
#include <QAbstractItemModel>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TImageList;
class TTreeNodeModel;

class TTreeNode {
public:
  const QString& Text() const { return FText; }
  int ImageIndex() const { return FImage; }
  void* Data() const { return FData; }
  // nullptr for a root node.
  TTreeNode* Parent() const { return FParent; }
  // Its place among its siblings.
  int Index() const { return FIndex; }
  int Count() const { return static_cast<int>(FChildren.size()); }
  TTreeNode* Item(int index) const { return FChildren.at(static_cast<size_t>(index)).get(); }
  // It has children, or is marked to get them when expanded.
  bool HasChildren() const { return !FChildren.empty() || FChildrenMark; }
  bool Expanded() const { return FExpanded; }
  // 0 for a root node.
  int Level() const;
  // The node is this one or lies below it.
  bool IsBelowOrSelf(const TTreeNode* ancestor) const;

private:
  friend class TTreeNodeModel;
  QString FText;
  int FImage = -1;
  void* FData = nullptr;
  TTreeNode* FParent = nullptr;
  int FIndex = 0;
  bool FChildrenMark = false;
  bool FExpanded = false;
  std::vector<std::unique_ptr<TTreeNode>> FChildren;
};

class TTreeNodeModel : public QAbstractItemModel {
  Q_OBJECT
public:
  explicit TTreeNodeModel(QObject* parent = nullptr);
  ~TTreeNodeModel() override;

  // The pictures of the nodes (not owned); none draws no pictures.
  void SetImages(const TImageList* images) { FImages = images; }
  const TImageList* Images() const { return FImages; }

  int RootCount() const { return static_cast<int>(FRoots.size()); }
  TTreeNode* Root(int index) const { return FRoots.at(static_cast<size_t>(index)).get(); }
  // Appends a node below the parent (a root node for nullptr).
  TTreeNode* AddChild(TTreeNode* parent, const QString& text, int image = -1,
                      void* data = nullptr);
  // Removes the node's children; the node is collapsed then.
  void DeleteChildren(TTreeNode* node);
  void SetChildrenMark(TTreeNode* node, bool mark);
  void SetText(TTreeNode* node, const QString& text);
  void SetImageIndex(TTreeNode* node, int image);
  void Clear();

  // Makes the node's children when it has none yet and marks it expanded;
  // the view follows through OnExpandedChange.
  void Expand(TTreeNode* node);
  // The view reports what the user expanded or collapsed.
  void NoteExpanded(TTreeNode* node, bool expanded);
  // Called when the model itself expands or collapses a node.
  std::function<void(TTreeNode* node, bool expanded)> OnExpandedChange;

  // The first child of the parent (expanded first) or the first root node
  // whose text equals the text, compared as TextComparison says; nullptr
  // when none.
  TTreeNode* FindNode(TTreeNode* parent, const QString& text);
  // The first node of the whole tree that carries the data; nullptr for
  // nullptr.
  TTreeNode* FindNodeByData(const void* data) const;
  // The texts from the root node down to the node, joined by the separator.
  static QString GetNodePath(QChar separator, const TTreeNode* node);
  // Splits the path at the separator and walks down from below the root
  // (from the root nodes for nullptr) with FindNode; nullptr when the path
  // is empty or a part is not found.
  TTreeNode* FindNodeByPath(TTreeNode* root, QChar separator, const QString& path);
  static TTreeNode* GetRootNode(TTreeNode* node);
  // Every node of the tree.
  int Count() const;

  QModelIndex IndexOf(const TTreeNode* node) const;
  TTreeNode* NodeOf(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
  // Makes the children of a marked node that has none.
  virtual void FillChildren(TTreeNode* node);
  // How FindNode compares the texts of the parent's children.
  virtual Qt::CaseSensitivity TextComparison(const TTreeNode* parent) const;

private:
  std::vector<std::unique_ptr<TTreeNode>>& ChildrenOf(TTreeNode* parent);
  const std::vector<std::unique_ptr<TTreeNode>>& ChildrenOf(const TTreeNode* parent) const;
  void EnsureFilled(TTreeNode* node);
  void NodeChanged(TTreeNode* node, int role);

  std::vector<std::unique_ptr<TTreeNode>> FRoots;
  const TImageList* FImages = nullptr;
  int FFilling = 0;
};
