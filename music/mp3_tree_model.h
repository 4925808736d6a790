#pragma once
// TMP3TreeModel: the music tree's nodes over its own copy of the music
// index: five root nodes (folders, artists, albums, genres, play lists)
// whose children are made when they are expanded, the records a selected
// node lists, and the refresh after the index changed.
#include "music/mp3_tag_list.h"
#include "music/tree_node_model.h"

#include <QStringList>

enum TMP3NodeKind {
  nkNone,
  nkVolumeRoot,
  nkFolder,
  nkArtistRoot,
  nkArtist,
  nkAlbumRoot,
  nkAlbum,
  nkGenreRoot,
  nkGenre,
  nkGenreArtist,  // an artist below a genre
  nkPlayListRoot,
  nkPlayList,
};

// The images of the explorer's image list the tree and the lists show.
namespace mp3img {
inline constexpr int kVolume = 0;
inline constexpr int kPlayListRoot = 1;
inline constexpr int kTrack = 2;
inline constexpr int kArtist = 3;
inline constexpr int kAlbum = 4;
inline constexpr int kGenre = 5;
inline constexpr int kFolder = 6;
inline constexpr int kFolderSelected = 7;
inline constexpr int kActiveTrack = 8;
inline constexpr int kPlayList = 9;  // the desktop's picture of an ".m3u" file
}  // namespace mp3img

// The text of a node whose value is empty.
inline const QString kMP3EmptyNodeText = QStringLiteral("<empty>");

class TMP3TreeModel : public TTreeNodeModel {
  Q_OBJECT
public:
  // The separator of the paths the tree remembers and looks up.
  static constexpr QChar kPathSeparator = u'\n';

  explicit TMP3TreeModel(QObject* parent = nullptr);

  // Copies the index (clears the copy for nullptr), makes the five root
  // nodes anew, each marked as having children, and the four value lists.
  void Setup(const TMP3TagRefList* index);
  // After the index changed: the copy and the value lists anew, the folder
  // nodes added again when the folders' root is expanded (else dropped with
  // the children of the other roots, all marked again); the node of the
  // remembered path, or of the longest part of it that still exists, else
  // the folders' root, is the node to select.
  TTreeNode* Resynchronize(const TMP3TagRefList& index, const QString& selectedPath);
  // The root texts from the translated texts.
  void DoTranslate();

  TMP3NodeKind Kind(const TTreeNode* node) const;
  // The folder of a folder node: "/" and the names below it, each followed
  // by "/".
  static QString FolderPath(const TTreeNode* node);
  // The records a selected node lists.
  void QueryNode(const TTreeNode* node, TMP3TagRefList& target) const;
  // The folder pictures follow the selection.
  void SelectionChanged(TTreeNode* selected, TTreeNode* previous);
  // The genre, artist or album node of a record (by its root's kind);
  // nullptr when there is none.
  TTreeNode* LocateNode(TMP3NodeKind root, const TMP3Tag& tag);

  TTreeNode* NodeVolume() const { return FNodeVolume; }
  TTreeNode* NodeArtist() const { return FNodeArtist; }
  TTreeNode* NodeAlbum() const { return FNodeAlbum; }
  TTreeNode* NodeGenre() const { return FNodeGenre; }
  TTreeNode* NodePlayList() const { return FNodePlayList; }
  const TMP3TagRefList& Tags() const { return FTags; }
  const QStringList& Folders() const { return FFolders; }
  const QStringList& Artists() const { return FArtists; }
  const QStringList& Albums() const { return FAlbums; }
  const QStringList& Genres() const { return FGenres; }

protected:
  void FillChildren(TTreeNode* node) override;
  Qt::CaseSensitivity TextComparison(const TTreeNode* parent) const override;

private:
  void RefreshLists();
  void AddFolders();
  void AddValueNodes(TTreeNode* parent, const QStringList& values, int image);
  static QString ValueOf(const TTreeNode* node);

  TMP3TagRefList FTags;
  QStringList FFolders;
  QStringList FArtists;
  QStringList FAlbums;
  QStringList FGenres;
  TTreeNode* FNodeVolume = nullptr;
  TTreeNode* FNodeArtist = nullptr;
  TTreeNode* FNodeAlbum = nullptr;
  TTreeNode* FNodeGenre = nullptr;
  TTreeNode* FNodePlayList = nullptr;
};
