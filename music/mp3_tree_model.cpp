/*
 * Builds a tree of folders, artists, albums, genres and play lists over a copy of the index and
 * answers which records a node stands for. The value lists are drawn from the copy, and nodes are
 * made from them when a root is filled. A node carries no record data: its root, depth, text or
 * position lead back to the records. After the copy changes, the lists must be refreshed before
 * nodes are filled.
 */
#include "music/mp3_tree_model.h"

#include "music/mp3_texts.h"
#include "music/music_explorer_texts.h"

#include <QFileInfo>

#include <stdexcept>

// Makes the roots at once, so the other methods can use the root pointers without testing them for
// null.
TMP3TreeModel::TMP3TreeModel(QObject* parent) : TTreeNodeModel(parent)
{
  Setup(nullptr);
}

// Must follow each change of FTags: FillChildren reads these lists and not the records, and would
// otherwise show old values.
void TMP3TreeModel::RefreshLists()
{
  FTags.FilterFolders(FFolders);
  FTags.FilterArtists(FArtists);
  FTags.FilterAlbums(FAlbums);
  FTags.FilterGenres(FGenres);
}

void TMP3TreeModel::Setup(const TMP3TagRefList* index)
{
  if (index)
    FTags.FastAssign(*index);
  else
    FTags.Clear();
  // Clearing drops the old roots, so the five pointers are all set again before anything uses
  // them.
  Clear();
  FNodeVolume = AddChild(nullptr, slngMP3Volume, mp3img::kVolume);
  FNodeArtist = AddChild(nullptr, GetMP3ArtistCaption(), mp3img::kArtist);
  FNodeAlbum = AddChild(nullptr, GetMP3AlbumCaption(), mp3img::kAlbum);
  FNodeGenre = AddChild(nullptr, GetMP3GenreCaption(), mp3img::kGenre);
  FNodePlayList = AddChild(nullptr, slngMP3Playlists, mp3img::kPlayListRoot);
  for (TTreeNode* root : {FNodeVolume, FNodeArtist, FNodeAlbum, FNodeGenre, FNodePlayList})
    SetChildrenMark(root, true);
  RefreshLists();
}

// Only root texts are translated. The texts below come from tags and paths, and the text for an
// empty value must stay fixed because ValueOf compares with it.
void TMP3TreeModel::DoTranslate()
{
  SetText(FNodeVolume, slngMP3Volume);
  SetText(FNodeArtist, GetMP3ArtistCaption());
  SetText(FNodeAlbum, GetMP3AlbumCaption());
  SetText(FNodeGenre, GetMP3GenreCaption());
  SetText(FNodePlayList, slngMP3Playlists);
}

TTreeNode* TMP3TreeModel::Resynchronize(const TMP3TagRefList& index, const QString& selectedPath)
{
  FTags.FastAssign(index);
  RefreshLists();
  if (FNodeVolume->Expanded()) {
    // AddFolders takes nodes that are already there and adds those it lacks, so an open folder
    // tree is not built from nothing.
    AddFolders();
  } else {
    DeleteChildren(FNodeVolume);
    SetChildrenMark(FNodeVolume, true);
  }
  for (TTreeNode* root : {FNodeArtist, FNodeAlbum, FNodeGenre, FNodePlayList}) {
    DeleteChildren(root);
    SetChildrenMark(root, true);
  }
  QString path = selectedPath;
  // A remembered path "A\nB\nC" is tried whole, then as "A\nB", then as "A". When nothing is left,
  // the folders' root is taken, so the caller gets a node in every case.
  while (!path.isEmpty()) {
    if (TTreeNode* node = FindNodeByPath(nullptr, kPathSeparator, path))
      return node;
    path = RemoveLastSegment(kPathSeparator, path);
  }
  return FNodeVolume;
}

// The kind is worked out from the root and the depth at each call. Folders may lie at any depth,
// while the other branches end at a fixed level and give nkNone below it.
TMP3NodeKind TMP3TreeModel::Kind(const TTreeNode* node) const
{
  if (!node)
    return nkNone;
  const TTreeNode* root = GetRootNode(const_cast<TTreeNode*>(node));
  const int level = node->Level();
  if (root == FNodeVolume)
    return level == 0 ? nkVolumeRoot : nkFolder;
  if (root == FNodeArtist)
    return level == 0 ? nkArtistRoot : (level == 1 ? nkArtist : nkNone);
  if (root == FNodeAlbum)
    return level == 0 ? nkAlbumRoot : (level == 1 ? nkAlbum : nkNone);
  if (root == FNodeGenre) {
    if (level == 0)
      return nkGenreRoot;
    return level == 1 ? nkGenre : (level == 2 ? nkGenreArtist : nkNone);
  }
  if (root == FNodePlayList)
    return level == 0 ? nkPlayListRoot : (level == 1 ? nkPlayList : nkNone);
  return nkNone;
}

// Parents are followed up to the root, whose caption is left out. The nodes "/", "home" and
// "music" give "/home/music/"; the folders' root itself gives "/".
QString TMP3TreeModel::FolderPath(const TTreeNode* node)
{
  QStringList names;
  for (const TTreeNode* p = node; p && p->Parent(); p = p->Parent())
    names.prepend(p->Text());
  // The first level is the file system's root "/" itself.
  QString path = QStringLiteral("/");
  for (qsizetype i = 1; i < names.size(); ++i)
    path += names[i] + u'/';
  return path;
}

// Undoes the placeholder that AddValueNodes and FillChildren put in for an empty value, so the
// query looks for the empty value and not for "<empty>".
QString TMP3TreeModel::ValueOf(const TTreeNode* node)
{
  return node->Text() == kMP3EmptyNodeText ? QString() : node->Text();
}

void TMP3TreeModel::QueryNode(const TTreeNode* node, TMP3TagRefList& target) const
{
  switch (Kind(node)) {
  case nkVolumeRoot:
  case nkArtistRoot:
  case nkAlbumRoot:
  case nkGenreRoot:
    target.FastAssign(FTags);
    return;
  case nkFolder:
    FTags.QueryFolder(FolderPath(node), target);
    return;
  case nkArtist:
    FTags.QueryArtist(ValueOf(node), target);
    return;
  case nkAlbum:
    FTags.QueryAlbum(ValueOf(node), target);
    return;
  case nkGenre:
    FTags.QueryGenre(ValueOf(node), target);
    return;
  case nkGenreArtist: {
    // The artist node stands for both values: first the records of the parent's genre, then those
    // of the artist among them.
    TMP3TagRefList genre;
    FTags.QueryGenre(ValueOf(node->Parent()), genre);
    genre.QueryArtist(ValueOf(node), target);
    return;
  }
  case nkPlayList: {
    target.Clear();
    // The node's position is the index into PlayLists. This holds because FillChildren adds the
    // play list nodes in that order; sorting them would open the wrong list.
    if (node->Index() >= FTags.PlayLists.size())
      return;
    // On a copy: the look-up sorts its list by file name, and the roots
    // show the index in its own order.
    TMP3TagRefList lookup;
    lookup.FastAssign(FTags);
    try {
      lookup.QueryPlayList(FTags.PlayLists[node->Index()], target);
    } catch (const std::runtime_error&) {
      // A play list that cannot be read any more lists nothing.
      target.Clear();
    }
    return;
  }
  case nkPlayListRoot:
  case nkNone:
    break;
  }
  target.Clear();
}

void TMP3TreeModel::SelectionChanged(TTreeNode* selected, TTreeNode* previous)
{
  // The old folder gets its closed picture before the new one gets the open one. Nodes of other
  // kinds keep their picture.
  if (previous && previous != selected && Kind(previous) == nkFolder)
    SetImageIndex(previous, mp3img::kFolder);
  if (selected && Kind(selected) == nkFolder)
    SetImageIndex(selected, mp3img::kFolderSelected);
}

TTreeNode* TMP3TreeModel::LocateNode(TMP3NodeKind root, const TMP3Tag& tag)
{
  TTreeNode* base = nullptr;
  QString value;
  switch (root) {
  case nkGenreRoot:
    base = FNodeGenre;
    value = tag.Genre;
    break;
  case nkArtistRoot:
    base = FNodeArtist;
    value = tag.Artist;
    break;
  case nkAlbumRoot:
    base = FNodeAlbum;
    value = tag.Album;
    break;
  default:
    return nullptr;
  }
  // An empty value is looked up by the placeholder, the text its node carries.
  return FindNodeByPath(base, kPathSeparator, value.isEmpty() ? kMP3EmptyNodeText : value);
}

// The folders "/home/a/" and "/home/b/" share the nodes "/" and "home" and part only at the last
// name, since each step looks for an existing child first.
void TMP3TreeModel::AddFolders()
{
  for (const QString& folder : std::as_const(FFolders)) {
    QStringList names;
    SplitText(u'/', folder, names);
    // Paths keep their case: "Music" and "music" are two folders.
    const auto child = [this](TTreeNode* parent, const QString& text) -> TTreeNode* {
      for (int i = 0; i < parent->Count(); ++i) {
        if (parent->Item(i)->Text() == text)
          return parent->Item(i);
      }
      return AddChild(parent, text, mp3img::kFolder);
    };
    TTreeNode* node = child(FNodeVolume, QStringLiteral("/"));
    for (const QString& name : std::as_const(names))
      node = child(node, name);
  }
}

void TMP3TreeModel::AddValueNodes(TTreeNode* parent, const QStringList& values, int image)
{
  for (const QString& value : values)
    AddChild(parent, value.isEmpty() ? kMP3EmptyNodeText : value, image);
}

void TMP3TreeModel::FillChildren(TTreeNode* node)
{
  switch (Kind(node)) {
  case nkVolumeRoot:
    AddFolders();
    return;
  case nkArtistRoot:
    AddValueNodes(node, FArtists, mp3img::kArtist);
    return;
  case nkAlbumRoot:
    AddValueNodes(node, FAlbums, mp3img::kAlbum);
    return;
  case nkGenreRoot:
    for (const QString& genre : std::as_const(FGenres)) {
      TTreeNode* child = AddChild(node, genre.isEmpty() ? kMP3EmptyNodeText : genre,
                                  mp3img::kGenre);
      // The artists of a genre are found only when it is opened; the mark lets it be opened before
      // it has children.
      SetChildrenMark(child, true);
    }
    return;
  case nkGenre: {
    TMP3TagRefList records;
    FTags.QueryGenre(ValueOf(node), records);
    QStringList artists;
    records.FilterArtists(artists);
    AddValueNodes(node, artists, mp3img::kArtist);
    return;
  }
  // Only the base name is shown, so two lists in different folders can look alike. QueryNode tells
  // them apart by position.
  case nkPlayListRoot:
    for (const QString& m3u : std::as_const(FTags.PlayLists))
      AddChild(node, QFileInfo(m3u).completeBaseName(), mp3img::kPlayList);
    return;
  // Folder nodes need nothing here, since AddFolders makes all levels at once.
  default:
    return;
  }
}

// Folder names differ by case, tag values do not. A null parent, as for the roots, also compares
// without case.
Qt::CaseSensitivity TMP3TreeModel::TextComparison(const TTreeNode* parent) const
{
  return parent && parent->IsBelowOrSelf(FNodeVolume) ? Qt::CaseSensitive : Qt::CaseInsensitive;
}
