#pragma once
// TPnMP3Explorer: the music view. It indexes every MP3 file below a folder
// in the background (with the M3U play lists found there), shows the index
// in the music tree and the track list, keeps a play list that its player
// panel plays title after title, edits tags and finds titles, and hands its
// lists out as a table. One browse thread at a time; while it runs the
// explorer is Busy and the index is the thread's.
#include "core/language/language_manager.h"
#include "core/text/bd_timer.h"
#include "core/controls/draw_helpers.h"
#include "music/mp3_browse_thread.h"
#include "music/mp3_tag_list.h"
#include "music/mp3_tag_update.h"
#include "music/music_explorer_rules.h"
#include "music/ui/player_panel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QDropEvent;
class QMenu;
class QMimeData;
class QSplitter;
class TLvMP3;
class TTreeViewSpecial;
class TTvTreeMP3;

class TPnMP3Explorer : public QWidget {
  Q_OBJECT
public:
  // Progress in per cent and the file being read; setting Abort stops the
  // browse.
  using TOnProgressEvent =
      std::function<void(QObject* sender, int progress, const QString& fileName, bool& abort)>;
  using TCopyPlayListEvent = std::function<void(QObject* sender, const QStringList& files)>;
  using TExplorerNotifyEvent = std::function<void(QObject* sender)>;

  // The MIME type of records dragged inside the program.
  static inline const QString kRecordsMimeType =
      QStringLiteral("application/x-picrova-mp3-records");
  static constexpr std::uint32_t kFirstBuildDelay = 1000;
  static constexpr std::uint32_t kBuildInterval = 10000;

  // The dialogs the explorer opens; tests put their own in.
  struct TDialogs {
    // The play list to load, empty when cancelled.
    std::function<QString(QWidget* owner, const QString& folder)> OpenPlayList;
    // The file to save to, empty when cancelled; `ansi` tells the filter.
    std::function<QString(QWidget* owner, const QString& fileName, bool& ansi)> SavePlayList;
    // The tag editor over the records (see TfmMP3Editor::ExecuteEx).
    std::function<bool(QWidget* owner, const QList<PMP3Tag>& records, bool& unicode)> EditTags;
    // The finder over the part list and the full list (nullptr: the play
    // list alone).
    std::function<void(TPnMP3Explorer* explorer, const TMP3TagRefList& part,
                       const TMP3TagRefList* full, TMP3TagEvent onPlay, TMP3TagEvent onAdd)>
        Find;
  };

  // Without a factory the player plays on TSimpleMediaPlayer; without a
  // clock the timers read the system's.
  explicit TPnMP3Explorer(QWidget* parent = nullptr, TAudioPlayerFactory playerFactory = {},
                          const TTickClock* clock = nullptr);
  ~TPnMP3Explorer() override;

  // Registers the explorer's texts with its language unit, whose unit it
  // returns. Some serve outside the explorer (the tags' captions in the
  // thumbnail hint), so they are registered before any explorer is made.
  static TLanguagesManager::TTranslateList& RegisterTexts();

  // Sets the tree up from an index (nothing for nullptr).
  void Setup(const TMP3TagRefList* index);
  // Indexes the folder in the background; nothing while Busy.
  void BrowseFolder(const QString& folder);
  // Appends the play list's titles and reads their tags in the background;
  // with AutoStart the first title plays. False, with nothing changed, when
  // the file is no play list or cannot be read, and while Busy.
  bool LoadPlayList(const QString& m3uFile, bool autoStart);
  // The enabled state of every action, then OnChange.
  void UpdateItems();
  void DeleteFromPlayList();
  void DeleteFile();
  // Selects the record's genre, artist or album node and the record in the
  // track list; nothing when there is no such node.
  void LvMP3LocateTagInGenre(PMP3Tag tag);
  void LvMP3LocateTagInArtist(PMP3Tag tag);
  void LvMP3LocateTagInAlbum(PMP3Tag tag);
  // The table of a list for the spreadsheet export.
  TVarArray BuildVarArray(const TMP3RowTypes& rowTypes, const QString& fileNameTitle, int& rows,
                          int& cols, TMP3List list);
  // Sets the browse thread's abort flag; its end arrives as usual.
  void StopBrowse();
  // Writes the play list; false (after the message) when it cannot.
  bool SavePlayListAs(const QString& m3uFile, bool ansi);
  // Sets the captions again from the translated texts, then AfterTranslate.
  void DoTranslate();

  const QString& Folder() const { return FFolder; }
  TMP3TagList& TagList() { return FTagList; }
  TMP3TagList& PlayList() { return FPlayList; }
  TPnPlayerMP3* Player() const { return FPlayer; }
  bool Busy() const { return FBusy; }
  bool Browsing() const { return FBrowsing; }
  TMp3BrowseThread* BrowseThread() const { return FThread.get(); }
  // The index's size, also while a browse thread fills it.
  int FileCount() const;
  qint64 TotalDuration() const;
  int FileCountPL() const { return FPlayList.Count(); }
  const TImageList& Images() const { return FImages; }
  bool UseCrossFade() const;
  void SetUseCrossFade(bool value);
  int CrossFadeMS() const;
  void SetCrossFadeMS(int value);
  // The initial folder of the play list dialogs and the last play list.
  const QString& DialogFolder() const { return FDialogFolder; }
  const QString& PlayListFileName() const { return FPlayListFileName; }

  TUnicodeOption UnicodeOption = uoExactRequired;
  TDialogs Dialogs;
  // The random source of the shuffle mode.
  TRandomIndex Random;

  TExplorerNotifyEvent OnBrowseRequest;
  TOnProgressEvent OnBrowseProgress;
  TExplorerNotifyEvent OnBrowseCompleted;
  TExplorerNotifyEvent OnChange;
  TCopyPlayListEvent OnCopyFiles;
  TExplorerNotifyEvent AfterTranslate;

  TTvTreeMP3* TvTreeMP3;
  TLvMP3* LvMP3;
  TLvMP3* LvPlayList;

  QAction* ActTvBrowse;
  QAction* ActTvExpand;
  QAction* ActTvCollapse;
  QAction* ActTvFind;
  QAction* ActLvPlayPlay;
  QAction* ActLvPlayFind;
  QAction* ActLvPlayDel;
  QAction* ActLvPlayDelAll;
  QAction* ActLvPlaySelAll;
  QAction* ActLvPlayEdit;
  QAction* ActLvPlayLoad;
  QAction* ActLvPlaySave;
  QAction* ActLvPlayExport;
  QAction* ActLvPlayCopy;
  QAction* ActLvPlayShuffle;
  QAction* ActLvPlayRepeat;
  QAction* ActLvMP3Play;
  QAction* ActLvMP3Add;
  QAction* ActLvMP3Find;
  QAction* ActLvMP3SelAll;
  QAction* ActLvMP3Edit;
  QAction* ActLvMP3FileDel;
  QAction* ActLvMp3InGenre;
  QAction* ActLvMp3InArtist;
  QAction* ActLvMp3InAlbum;
  // "Locate in tree" with the artist, album and genre actions.
  QMenu* MitLocateIn;
  QMenu* PmTree;
  QMenu* PmPlayList;
  QMenu* PmTrackList;

  // The actions' work.
  void ActTvBrowseExecute();
  void ActLvMP3FindExecute();
  void ActLvPlayFindExecute();
  void ActLvPlayPlayExecute();
  void ActLvPlayDelAllExecute();
  void ActLvPlayEditExecute();
  void ActLvPlayLoadExecute();
  void ActLvPlaySaveExecute();
  void ActLvPlayExportExecute();
  void ActLvPlayCopyExecute();
  void ActLvMP3PlayExecute();
  void ActLvMP3AddExecute();
  void ActLvMP3EditExecute();

  // The finder's answers: from the track list's and the tree's finder, and
  // from the play list's.
  void FinderPlay(PMP3Tag tag);
  void FinderAdd(PMP3Tag tag);
  void FinderPlayPlayList(PMP3Tag tag);

  // The player's questions.
  void NextTitle(QString& fileName);
  void SongComplete();

  // Ctrl+Up and Ctrl+Down in the play list.
  void MovePlayListSelection(bool up);

  // Drops, as the views hand them on.
  // A drop event asks the same as the move events before it.
  void PlayListDragOver(QDropEvent* event);
  void PlayListDrop(QDropEvent* event);
  void TreeDragOver(QDropEvent* event);
  void TreeDrop(QDropEvent* event);
  // The data a drag from one of the lists carries (the records are kept
  // here); the caller runs the drag and calls EndDrag afterwards.
  QMimeData* BeginDrag(TLvMP3* source);
  void EndDrag();

  // Writes the edits to their files (see TTagUpdater), Busy from the first
  // file to the last: meanwhile nothing frees or replaces records.
  void UpdateTags(const QList<TTagEdit>& edits);
  // A multi-file tag update is under way.
  bool Updating() const { return FUpdating; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateActions();
  void CreateMenus();
  QAction* NewAction(const QString& glyph, QWidget* owner, const QKeySequence& shortcut = {});
  void StartThread(std::unique_ptr<TMp3BrowseThread> thread);
  void ThreadProgress(int progress, const QString& fileName, bool& abort);
  void ThreadFinished();
  void RefreshResult(PMP3Tag target, const TMP3Tag& tag);
  void ShowPlayList();
  // Opens the file in the player unless it plays it already.
  void PlayFile(const QString& fileName);
  bool PlayerPlays(const QString& fileName) const;
  void MakeActive(PMP3Tag playListRecord);
  void SelectInPlayList(PMP3Tag playListRecord);
  void LocateTag(TMP3NodeKind root, PMP3Tag tag);
  void EditRecords(TLvMP3* list);
  // Reads the tags of the records that only hold a file name, in place.
  void ReadUnread(const TMP3TagRefList& records);
  // The tree made anew from the index, the track list's selection kept.
  void ResynchronizeTree();
  TDropSource DragSourceOf(const QDropEvent* event) const;
  QStringList DroppedFiles(const QDropEvent* event) const;
  TTagUpdater NewTagUpdater();

  const TTickClock* FClock;
  QString FFolder;
  QString FDialogFolder;
  QString FPlayListFileName;
  TMP3TagList FTagList;
  TMP3TagList FPlayList;
  TPnPlayerMP3* FPlayer;
  TImageList FImages;
  bool FBusy = false;
  bool FBrowsing = false;
  bool FGeneralBuild = false;
  bool FUpdating = false;
  bool FDestroying = false;
  TBdTimer FBuildTimer;
  std::unique_ptr<TMp3BrowseThread> FThread;
  // The records of the drag under way and its token.
  TMP3TagRefList FDragTags;
  TLvMP3* FDragList = nullptr;
  quint64 FDragSerial = 0;
  QByteArray FDragToken;
  QSplitter* FSplitterV;
  QSplitter* FSplitterH;
};
