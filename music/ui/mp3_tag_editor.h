#pragma once
// TfmMP3Editor: the tag editor of one or several tracks. It shows one edit
// record (fields that differ between the records empty), reports whether
// anything changed and changes the records in memory; the caller writes the
// files. A check box offers Unicode tags while a field needs them.
#include "core/controls/form_f1help.h"
#include "music/mp3_tag.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfmMP3Editor : public TFormF1Help {
  Q_OBJECT
public:
  static constexpr QStringView kUnitId = u"fmmp3edi";
  static constexpr QStringView kPositionName = u"MP3 Tag Editor";
  static constexpr QStringView kHelpTopic = u"picrova/mp3/MP3TagEditor";

  explicit TfmMP3Editor(QWidget* parent = nullptr);
  ~TfmMP3Editor() override;

  // True when the user saved and at least one field changed: the records
  // are changed then, and the flag holds the state of the check box.
  bool ExecuteEx(const QList<PMP3Tag>& records, bool& unicode);

  // Editing one record in steps: the fields and the check box filled,
  // then (after the dialog) the values taken when any differs.
  void Load(const TMP3Tag& record, bool unicode);
  // False, with nothing changed, when the eleven fields equal the record's.
  bool Store(TMP3Tag& record, bool& unicode) const;

  // The text fields that need Unicode tags now.
  int UnicodeFieldCount() const;

  QLineEdit* EdFileName;
  QLineEdit* EdTrack;
  QLineEdit* EdTitle;
  QLineEdit* EdArtist;
  QLineEdit* EdAlbum;
  QLineEdit* EdYear;
  QComboBox* CobGenre;
  QLineEdit* EdComposer;
  QLineEdit* EdEncoder;
  QLineEdit* EdCopyright;
  QLineEdit* EdLink;
  QPlainTextEdit* MemComment;
  QCheckBox* ChkUnicode;
  QPushButton* BtnSave;
  QPushButton* BtnCancel;
  QPushButton* BtnHelp;

private:
  void FieldChanged(QObject* field, const QString& text);
  void CountAll();

  QList<QObject*> FUnicodeFields;
};
