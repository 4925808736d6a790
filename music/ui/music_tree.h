#pragma once
// TTvTreeMP3: the music tree, a TTreeViewSpecial on a TMP3TreeModel: five
// root nodes (folders, artists, albums, genres, play lists) filled on
// expansion from its own copy of the index; a selected node lists its
// records in the track list it fills.
#include "music/mp3_tree_model.h"
#include "music/ui/tree_view_special.h"

class TLvMP3;

class TTvTreeMP3 : public TTreeViewSpecial {
  Q_OBJECT
public:
  explicit TTvTreeMP3(QWidget* parent = nullptr);
  ~TTvTreeMP3() override;

  TMP3TreeModel& Model() const { return *FModel; }
  // The track list the tree fills (not owned).
  TLvMP3* LvMP3 = nullptr;

  // A copy of the index (none for nullptr), the five roots anew and the
  // folders' root selected.
  void Setup(const TMP3TagRefList* index);
  // After the index changed: the selection and the scroll position kept
  // where their nodes still exist.
  void Resynchronize(const TMP3TagRefList& index);
  // The root texts from the translated texts.
  void DoTranslate();

  TTreeNode* NodeVolume() const { return FModel->NodeVolume(); }
  TTreeNode* NodeArtist() const { return FModel->NodeArtist(); }
  TTreeNode* NodeAlbum() const { return FModel->NodeAlbum(); }
  TTreeNode* NodeGenre() const { return FModel->NodeGenre(); }
  TTreeNode* NodePlayList() const { return FModel->NodePlayList(); }
  TMP3NodeKind SelectedKind() const { return FModel->Kind(Selected()); }

  // Selects the node and shows its records in the track list now.
  void SelectNode(TTreeNode* node);
  // Shows the selected node's records in the track list.
  void ShowSelection();

  // After the track list was filled by a selection.
  std::function<void(TTvTreeMP3* sender)> OnListChange;

protected:
  void SelectionMoved(TTreeNode* selected, TTreeNode* previous) override;
  void Change() override;

private:
  TMP3TreeModel* FModel;
};
