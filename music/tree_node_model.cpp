/*
 * Keeps a tree of owned nodes and presents it to Qt views as a one-column model. Each valid index
 * carries its node's pointer, and IndexOf and NodeOf translate between the two, so an index or
 * pointer must not outlive its node. Structural changes run between Qt's begin and end calls,
 * which keeps attached views in step. Children made on demand come through EnsureFilled, reached
 * from Expand or from a view's fetchMore; it calls FillChildren, whose overrides add nodes with
 * AddChild. Searching by text or path goes through Expand as well, so a lookup can make the tree
 * grow.
 */
#include "music/tree_node_model.h"

#include "core/controls/draw_helpers.h"
#include "music/mp3_texts.h"

#include <QStringList>

int TTreeNode::Level() const
{
  int level = 0;
  for (const TTreeNode* p = FParent; p; p = p->FParent)
    ++level;
  return level;
}

bool TTreeNode::IsBelowOrSelf(const TTreeNode* ancestor) const
{
  // Compares before stepping up, so a node counts as below itself; a null ancestor gives false, as
  // the loop ends before it compares null.
  for (const TTreeNode* p = this; p; p = p->FParent) {
    if (p == ancestor)
      return true;
  }
  return false;
}

TTreeNodeModel::TTreeNodeModel(QObject* parent) : QAbstractItemModel(parent) {}

TTreeNodeModel::~TTreeNodeModel() = default;

std::vector<std::unique_ptr<TTreeNode>>& TTreeNodeModel::ChildrenOf(TTreeNode* parent)
{
  // Null stands for the invisible parent of the root nodes, which lets the other methods treat
  // roots like any other children.
  return parent ? parent->FChildren : FRoots;
}

const std::vector<std::unique_ptr<TTreeNode>>& TTreeNodeModel::ChildrenOf(
    const TTreeNode* parent) const
{
  return parent ? parent->FChildren : FRoots;
}

TTreeNode* TTreeNodeModel::AddChild(TTreeNode* parent, const QString& text, int image, void* data)
{
  auto& children = ChildrenOf(parent);
  const int row = static_cast<int>(children.size());
  // Views must hear of the new row before the vector changes, and endInsertRows may come only once
  // the node is in place.
  beginInsertRows(IndexOf(parent), row, row);
  auto node = std::make_unique<TTreeNode>();
  node->FText = text;
  node->FImage = image;
  node->FData = data;
  node->FParent = parent;
  // The stored index stays right because nodes are only appended at the end and siblings are only
  // removed all together. An insert or a single removal would have to renumber the rest.
  node->FIndex = row;
  children.push_back(std::move(node));
  endInsertRows();
  return children.back().get();
}

void TTreeNodeModel::DeleteChildren(TTreeNode* node)
{
  if (!node)
    return;
  // An empty node is skipped because the range 0 to -1 is no valid one for beginRemoveRows.
  if (!node->FChildren.empty()) {
    beginRemoveRows(IndexOf(node), 0, node->Count() - 1);
    node->FChildren.clear();
    endRemoveRows();
  }
  // FChildrenMark is left as it was, so a marked node is filled afresh on its next Expand.
  if (node->FExpanded) {
    node->FExpanded = false;
    if (OnExpandedChange)
      OnExpandedChange(node, false);
  }
}

void TTreeNodeModel::SetChildrenMark(TTreeNode* node, bool mark)
{
  if (!node || node->FChildrenMark == mark)
    return;
  node->FChildrenMark = mark;
  // data() has no role for the mark, so its change is announced as one of the text.
  NodeChanged(node, Qt::DisplayRole);
}

void TTreeNodeModel::SetText(TTreeNode* node, const QString& text)
{
  if (!node || node->FText == text)
    return;
  node->FText = text;
  NodeChanged(node, Qt::DisplayRole);
}

void TTreeNodeModel::SetImageIndex(TTreeNode* node, int image)
{
  if (!node || node->FImage == image)
    return;
  node->FImage = image;
  NodeChanged(node, Qt::DecorationRole);
}

void TTreeNodeModel::NodeChanged(TTreeNode* node, int role)
{
  const QModelIndex at = IndexOf(node);
  emit dataChanged(at, at, {role});
}

void TTreeNodeModel::Clear()
{
  // A reset invalidates every index at once; unlike DeleteChildren, it reports no collapse through
  // OnExpandedChange.
  beginResetModel();
  FRoots.clear();
  endResetModel();
}

void TTreeNodeModel::EnsureFilled(TTreeNode* node)
{
  // A fill may ask for the node again (a view laying out the new rows);
  // it is made once.
  if (!node || !node->FChildrenMark || !node->FChildren.empty() || FFilling > 0)
    return;
  // The count belongs to the model, not to one node: while a fill runs, no other marked node is
  // filled either. The destructor lowers it even when FillChildren throws.
  struct TFilling {
    int& count;
    explicit TFilling(int& c) : count(c) { ++count; }
    ~TFilling() { --count; }
  } filling(FFilling);
  FillChildren(node);
  // A fill that made nothing takes the mark away, so the node no longer claims children and later
  // expansions don't try again.
  if (node->FChildren.empty())
    SetChildrenMark(node, false);
}

void TTreeNodeModel::Expand(TTreeNode* node)
{
  if (!node)
    return;
  // Filling comes before the test for children, since a marked node may turn out to have none and
  // then stays collapsed.
  EnsureFilled(node);
  if (node->FExpanded || node->FChildren.empty())
    return;
  // Set before the callback, so that a nested Expand of this node returns at the check above
  // instead of calling back again.
  node->FExpanded = true;
  if (OnExpandedChange)
    OnExpandedChange(node, true);
}

void TTreeNodeModel::NoteExpanded(TTreeNode* node, bool expanded)
{
  // Only records the state: calling OnExpandedChange here would send the view's own report back to
  // it.
  if (node)
    node->FExpanded = expanded;
}

void TTreeNodeModel::FillChildren(TTreeNode* /*node*/) {}

Qt::CaseSensitivity TTreeNodeModel::TextComparison(const TTreeNode* /*parent*/) const
{
  return Qt::CaseInsensitive;
}

TTreeNode* TTreeNodeModel::FindNode(TTreeNode* parent, const QString& text)
{
  // The search has a side effect: the parent may be filled, and is left expanded if it has
  // children, even when no text matches.
  if (parent)
    Expand(parent);
  const Qt::CaseSensitivity cs = TextComparison(parent);
  for (const auto& child : ChildrenOf(parent)) {
    if (child->FText.compare(text, cs) == 0)
      return child.get();
  }
  return nullptr;
}

TTreeNode* TTreeNodeModel::FindNodeByData(const void* data) const
{
  // Many nodes can carry no data, so null would match an arbitrary one. Marked nodes are not
  // filled here; children not made yet are not found.
  if (!data)
    return nullptr;
  // Depth first, in the order the tree shows its nodes.
  std::vector<const TTreeNode*> stack;
  // Pushed in reverse, as the last one pushed is popped first: with roots A and B, A and
  // everything below it is visited before B.
  for (auto it = FRoots.rbegin(); it != FRoots.rend(); ++it)
    stack.push_back(it->get());
  while (!stack.empty()) {
    const TTreeNode* node = stack.back();
    stack.pop_back();
    if (node->Data() == data)
      return const_cast<TTreeNode*>(node);
    for (int i = node->Count() - 1; i >= 0; --i)
      stack.push_back(node->Item(i));
  }
  return nullptr;
}

QString TTreeNodeModel::GetNodePath(QChar separator, const TTreeNode* node)
{
  QStringList parts;
  for (const TTreeNode* p = node; p; p = p->Parent())
    parts.prepend(p->Text());
  return parts.join(separator);
}

TTreeNode* TTreeNodeModel::FindNodeByPath(TTreeNode* root, QChar separator, const QString& path)
{
  QStringList parts;
  SplitText(separator, path, parts);
  if (parts.isEmpty())
    return nullptr;
  TTreeNode* node = root;
  // For the parts A and B from a null root, A is sought among the root nodes, then expanded to
  // look for B. The node found last is not expanded itself, and those passed on the way stay
  // expanded even if a later part fails.
  for (const QString& part : parts) {
    node = FindNode(node, part);
    // Must stop here: FindNode takes a null parent to mean the root nodes and would look for the
    // next part there.
    if (!node)
      return nullptr;
  }
  return node;
}

TTreeNode* TTreeNodeModel::GetRootNode(TTreeNode* node)
{
  while (node && node->Parent())
    node = node->Parent();
  return node;
}

int TTreeNodeModel::Count() const
{
  int count = 0;
  std::vector<const TTreeNode*> stack;
  for (const auto& root : FRoots)
    stack.push_back(root.get());
  while (!stack.empty()) {
    const TTreeNode* node = stack.back();
    stack.pop_back();
    ++count;
    for (int i = 0; i < node->Count(); ++i)
      stack.push_back(node->Item(i));
  }
  return count;
}

QModelIndex TTreeNodeModel::IndexOf(const TTreeNode* node) const
{
  if (!node)
    return QModelIndex();
  return createIndex(node->Index(), 0, const_cast<TTreeNode*>(node));
}

TTreeNode* TTreeNodeModel::NodeOf(const QModelIndex& index) const
{
  // An index of another model, such as a proxy, holds a pointer that is not a TTreeNode, so the
  // cast below would be wrong for it.
  if (!index.isValid() || index.model() != this)
    return nullptr;
  return static_cast<TTreeNode*>(index.internalPointer());
}

QModelIndex TTreeNodeModel::index(int row, int column, const QModelIndex& parent) const
{
  if (column != 0 || row < 0)
    return QModelIndex();
  const auto& children = ChildrenOf(NodeOf(parent));
  if (row >= static_cast<int>(children.size()))
    return QModelIndex();
  return createIndex(row, 0, children[static_cast<size_t>(row)].get());
}

QModelIndex TTreeNodeModel::parent(const QModelIndex& child) const
{
  const TTreeNode* node = NodeOf(child);
  // A root node has a null parent, which IndexOf turns into the invalid index Qt expects for
  // top-level items.
  return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TTreeNodeModel::rowCount(const QModelIndex& parent) const
{
  if (parent.column() > 0)
    return 0;
  return static_cast<int>(ChildrenOf(NodeOf(parent)).size());
}

int TTreeNodeModel::columnCount(const QModelIndex& /*parent*/) const
{
  return 1;
}

QVariant TTreeNodeModel::data(const QModelIndex& index, int role) const
{
  const TTreeNode* node = NodeOf(index);
  if (!node)
    return QVariant();
  if (role == Qt::DisplayRole)
    return node->Text();
  // An image number of -1 or past the end of the list shows no picture.
  if (role == Qt::DecorationRole && FImages && node->ImageIndex() >= 0 &&
      node->ImageIndex() < FImages->Count())
    return FImages->Image(node->ImageIndex());
  return QVariant();
}

bool TTreeNodeModel::hasChildren(const QModelIndex& parent) const
{
  const TTreeNode* node = NodeOf(parent);
  // True for a marked node while rowCount still gives 0, so a view can offer to expand it before
  // its children exist.
  return node ? node->HasChildren() : !FRoots.empty();
}

bool TTreeNodeModel::canFetchMore(const QModelIndex& parent) const
{
  const TTreeNode* node = NodeOf(parent);
  // These are EnsureFilled's own conditions; if they differed, a view could be told to fetch and
  // get nothing.
  return node && node->FChildrenMark && node->FChildren.empty() && FFilling == 0;
}

void TTreeNodeModel::fetchMore(const QModelIndex& parent)
{
  EnsureFilled(NodeOf(parent));
}

Qt::ItemFlags TTreeNodeModel::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
}
