#include "music/ui/music_tree.h"

#include "music/mp3_texts.h"
#include "music/ui/track_list.h"

#include <QTimer>

TTvTreeMP3::TTvTreeMP3(QWidget* parent)
    : TTreeViewSpecial(parent), FModel(new TMP3TreeModel(this))
{
  SetNodeModel(FModel);
}

TTvTreeMP3::~TTvTreeMP3()
{
  // The model goes with this view; nothing may call back into it.
  ChangeTimer()->stop();
}

void TTvTreeMP3::Setup(const TMP3TagRefList* index)
{
  FModel->Setup(index);
  SelectNode(FModel->NodeVolume());
}

void TTvTreeMP3::Resynchronize(const TMP3TagRefList& index)
{
  const QString selectedPath = GetNodePath(TMP3TreeModel::kPathSeparator, Selected());
  const QString topPath = GetNodePath(TMP3TreeModel::kPathSeparator, TopItem());
  TTreeNode* node = FModel->Resynchronize(index, selectedPath);
  SelectNode(node);
  if (topPath.isEmpty())
    return;
  // Only a top node that still exists comes back; looking for it must not
  // make any node anew.
  TTreeNode* top = nullptr;
  QStringList parts;
  SplitText(TMP3TreeModel::kPathSeparator, topPath, parts);
  for (const QString& part : std::as_const(parts)) {
    TTreeNode* next = nullptr;
    const int count = top ? top->Count() : FModel->RootCount();
    for (int i = 0; i < count && !next; ++i) {
      TTreeNode* child = top ? top->Item(i) : FModel->Root(i);
      if (child->Text() == part)
        next = child;
    }
    top = next;
    if (!top)
      break;
  }
  if (top)
    SetTopItem(top);
}

void TTvTreeMP3::DoTranslate()
{
  FModel->DoTranslate();
}

void TTvTreeMP3::SelectNode(TTreeNode* node)
{
  TTreeNode* previous = Selected();
  SetSelected(node);
  // The same node again moves no selection; its folder picture and list are
  // still brought up to date.
  if (previous == node)
    FModel->SelectionChanged(node, nullptr);
  ChangeTimer()->stop();
  ShowSelection();
}

void TTvTreeMP3::ShowSelection()
{
  if (LvMP3) {
    TMP3TagRefList records;
    FModel->QueryNode(Selected(), records);
    LvMP3->Setup(&records);
  }
  if (OnListChange)
    OnListChange(this);
}

void TTvTreeMP3::SelectionMoved(TTreeNode* selected, TTreeNode* previous)
{
  FModel->SelectionChanged(selected, previous);
}

void TTvTreeMP3::Change()
{
  ShowSelection();
  TTreeViewSpecial::Change();
}
