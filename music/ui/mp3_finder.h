#pragma once
// TfmFindMP3: the finder. It searches the titles, artists or albums of the
// explorer's current track list or of the whole index as the user types,
// and hands a found track back to play it, add it to the play list or
// locate it in the tree. It remembers the search text, the field and the
// scope as long as the program runs.
#include "core/controls/form_f1help.h"
#include "music/mp3_finder_rules.h"
#include "music/mp3_tag.h"

#include <QString>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class TImageList;
class TLvMP3;
class TPnMP3Explorer;

extern QString slngCobSearch0;
extern QString slngCobSearch1;

class TfmFindMP3 : public TFormF1Help {
  Q_OBJECT
public:
  static constexpr QStringView kUnitId = u"fmp3find";
  static constexpr QStringView kPositionName = u"MP3 Search Form";

  explicit TfmFindMP3(QWidget* parent = nullptr);
  ~TfmFindMP3() override;

  // Shows the finder modally over the part list and the full list (the
  // play list alone when there is none).
  void Execute(TPnMP3Explorer* explorer, const TMP3TagRefList& part, const TMP3TagRefList* full,
               const TImageList* images);
  // The steps of Execute before the dialog is shown, and the one after.
  void Prepare(TPnMP3Explorer* explorer, const TMP3TagRefList& part, const TMP3TagRefList* full,
               const TImageList* images);
  void Remember();
  // Fills the list from the text, the field and the scope.
  void Search();

  TFindField Field() const;
  TFindScope Scope() const;
  const TMP3TagRefList& Result() const { return FResult; }

  TMP3TagEvent OnPlay;
  TMP3TagEvent OnAdd;

  // What the finder remembers between runs.
  static QString LastSearchText();
  static TFindField LastField();
  static TFindScope LastScope();
  // For tests: the run starts as the program's first.
  static void ResetRemembered();

  QRadioButton* RbTitle;
  QRadioButton* RbArtist;
  QRadioButton* RbAlbum;
  QComboBox* CobSearch;
  QLineEdit* EdSearch;
  TLvMP3* LvFind;
  QPushButton* BtnPlay;
  QPushButton* BtnAdd;
  QPushButton* BtnClose;
  QAction* ActPlay;
  QAction* ActAdd;
  QAction* ActInGenre;
  QAction* ActInAlbum;
  QAction* ActInArtist;
  QMenu* PmList;
  QMenu* MitLocate;

private:
  void UpdateItems();
  void Locate(void (TPnMP3Explorer::*locate)(PMP3Tag));
  static void CopyAction(QAction* target, const QAction* source);

  TPnMP3Explorer* FExplorer = nullptr;
  const TMP3TagRefList* FPart = nullptr;
  const TMP3TagRefList* FFull = nullptr;
  TMP3TagRefList FResult;
};
