/*
 * Edits the tag fields of one or more tracks in a modal dialog. ExecuteEx merges the records into
 * one, Load puts it into the controls, and after Save the edits go through Store into the merged
 * record and from there to all the records. While the user types, FieldChanged keeps the set of
 * fields whose text needs Unicode, and the check box is enabled only while that set is not empty.
 * Cancelling or saving without an edit leaves the records and the caller's flag as they were.
 */
#include "music/ui/mp3_tag_editor.h"

#include "core/language/language_manager.h"
#include "core/controls/position_saver.h"
#include "music/tags/id3v1_tag.h"
#include "music/mp3_tag_editor_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Adds one labelled row and returns the edit; both widgets belong to the parent. The buddy link
// makes the label's mnemonic, such as Alt+T for "&Title:", move the focus to the edit.
QLineEdit* AddEdit(QFormLayout* form, QWidget* parent, const char* label, const char* labelName,
                   const char* name)
{
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  auto* caption = new QLabel(QString::fromUtf8(label), parent);
  caption->setObjectName(QLatin1String(labelName));
  caption->setBuddy(edit);
  form->addRow(caption, edit);
  return edit;
}

}  // namespace

TfmMP3Editor::TfmMP3Editor(QWidget* parent) : TFormF1Help(parent)
{
  setObjectName(QStringLiteral("FmMP3Editor"));
  setWindowTitle(QStringLiteral("MP3 Tag Editor"));
  setMinimumSize(400, 470);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  SetHelpJump(kHelpTopic.toString());

  auto* layout = new QVBoxLayout(this);
  auto* grpFile = new QGroupBox(QStringLiteral("Filename:"), this);
  grpFile->setObjectName(QStringLiteral("GrpFileName"));
  auto* fileLayout = new QVBoxLayout(grpFile);
  EdFileName = new QLineEdit(grpFile);
  EdFileName->setObjectName(QStringLiteral("EdFileName"));
  EdFileName->setReadOnly(true);
  fileLayout->addWidget(EdFileName);
  layout->addWidget(grpFile);

  auto* grpTags = new QGroupBox(QStringLiteral("MP3 Tags:"), this);
  grpTags->setObjectName(QStringLiteral("GrpTags"));
  auto* form = new QFormLayout(grpTags);
  EdTrack = AddEdit(form, grpTags, "Trac&k:", "LblTrack", "EdTrack");
  EdTitle = AddEdit(form, grpTags, "&Title:", "LblTitle", "EdTitle");
  EdArtist = AddEdit(form, grpTags, "&Artist:", "LblArtist", "EdArtist");
  EdAlbum = AddEdit(form, grpTags, "A&lbum:", "LblAlbum", "EdAlbum");
  EdYear = AddEdit(form, grpTags, "&Year:", "LblYear", "EdYear");
  CobGenre = new QComboBox(grpTags);
  CobGenre->setObjectName(QStringLiteral("CobGenre"));
  // Any genre may be typed, not just a listed one; NoInsert keeps Enter from adding the typed text
  // to the list.
  CobGenre->setEditable(true);
  CobGenre->setInsertPolicy(QComboBox::NoInsert);
  QStringList genres;
  for (int i = 0; i < kID3v1GenreCount; ++i)
    genres.append(ID3v1GenreName(i));
  // After sorting, a row's index is no longer the ID3v1 genre number, so Load and Store pass the
  // genre as text.
  std::sort(genres.begin(), genres.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  CobGenre->addItems(genres);
  auto* lblGenre = new QLabel(QStringLiteral("&Genre:"), grpTags);
  lblGenre->setObjectName(QStringLiteral("LblGenre"));
  lblGenre->setBuddy(CobGenre);
  form->addRow(lblGenre, CobGenre);
  EdComposer = AddEdit(form, grpTags, "Composer:", "LblComposer", "EdComposer");
  EdEncoder = AddEdit(form, grpTags, "Encoded by:", "LblEncoder", "EdEncoder");
  EdCopyright = AddEdit(form, grpTags, "Copyright:", "LblCopyright", "EdCopyright");
  EdLink = AddEdit(form, grpTags, "URL:", "LblLink", "EdLink");
  MemComment = new QPlainTextEdit(grpTags);
  MemComment->setObjectName(QStringLiteral("MemComment"));
  MemComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves on to the next control instead of being typed into the comment.
  MemComment->setTabChangesFocus(true);
  auto* lblComment = new QLabel(QStringLiteral("Co&mment:"), grpTags);
  lblComment->setObjectName(QStringLiteral("LblComment"));
  lblComment->setBuddy(MemComment);
  form->addRow(lblComment, MemComment);
  layout->addWidget(grpTags, 1);

  ChkUnicode = new QCheckBox(QStringLiteral("Save Unicode MP3 Tags, if required."), this);
  ChkUnicode->setObjectName(QStringLiteral("ChkUnicode"));
  ChkUnicode->setEnabled(false);
  layout->addWidget(ChkUnicode);

  auto* buttons = new QHBoxLayout;
  BtnSave = new QPushButton(QStringLiteral("&Save"), this);
  BtnSave->setObjectName(QStringLiteral("BtnSave"));
  // Enter in a single-line field saves; in the comment it starts a new line.
  BtnSave->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnHelp = new QPushButton(QStringLiteral("&Help"), this);
  BtnHelp->setObjectName(QStringLiteral("BtnHelp"));
  BtnHelp->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(BtnSave);
  buttons->addWidget(BtnCancel);
  buttons->addWidget(BtnHelp);
  layout->addLayout(buttons);

  connect(BtnSave, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The topic is read at the click, so a later SetHelpJump takes effect.
  connect(BtnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(HelpJump()); });

  for (QLineEdit* edit :
       {EdTrack, EdTitle, EdArtist, EdAlbum, EdYear, EdComposer, EdEncoder, EdCopyright, EdLink}) {
    // The edit itself is the key under which FieldChanged counts the field, so it is captured
    // along with this.
    connect(edit, &QLineEdit::textChanged, this,
            [this, edit](const QString& text) { FieldChanged(edit, text); });
  }
  connect(MemComment, &QPlainTextEdit::textChanged, this,
          [this] { FieldChanged(MemComment, MemComment->toPlainText()); });

  try {
    LanguagesManager().UnitTranslation(kUnitId.toString()).TranslateComponent(this);
  } catch (const ELanguageError&) {
    // A language without this dialog's unit leaves it in English.
  }
}

TfmMP3Editor::~TfmMP3Editor() = default;

// Keeps each field in the list at most once, however often its text changes. If a title starts to
// need Unicode, the count goes from 0 to 1; more such characters leave it at 1, and removing them
// all brings it back to 0 and disables the box. The check mark itself is not touched.
void TfmMP3Editor::FieldChanged(QObject* field, const QString& text)
{
  const bool needs = NeedsUnicode(text);
  const bool counted = FUnicodeFields.contains(field);
  if (needs && !counted)
    FUnicodeFields.append(field);
  else if (!needs && counted)
    FUnicodeFields.removeAll(field);
  ChkUnicode->setEnabled(!FUnicodeFields.isEmpty());
}

int TfmMP3Editor::UnicodeFieldCount() const
{
  return static_cast<int>(FUnicodeFields.size());
}

void TfmMP3Editor::Load(const TMP3Tag& record, bool unicode)
{
  // The editor may be loaded more than once, so the fields counted for the previous record are
  // dropped before the new texts arrive.
  FUnicodeFields.clear();
  ChkUnicode->setEnabled(false);
  EdFileName->setText(record.FileName);
  EdTrack->setText(record.TrackString);
  EdTitle->setText(record.Title);
  EdArtist->setText(record.Artist);
  EdAlbum->setText(record.Album);
  EdYear->setText(record.Year);
  // In an editable combo box this sets the text even when the genre is not in the list.
  CobGenre->setCurrentText(record.Genre);
  EdComposer->setText(record.Composer);
  EdEncoder->setText(record.Encoder);
  EdCopyright->setText(record.Copyright);
  EdLink->setText(record.Link);
  MemComment->setPlainText(record.Comment);
  // The mark is set even while the box is disabled, so the caller's choice passes through
  // unchanged when no field needs Unicode.
  ChkUnicode->setChecked(unicode);
  // Filling a field with the text it holds already sends no change.
  CountAll();
}

// Load empties the set first, so a title equal to the one already shown would go uncounted without
// this pass. Fields already counted by their change signals are not added twice.
void TfmMP3Editor::CountAll()
{
  for (QLineEdit* edit :
       {EdTrack, EdTitle, EdArtist, EdAlbum, EdYear, EdComposer, EdEncoder, EdCopyright, EdLink})
    FieldChanged(edit, edit->text());
  FieldChanged(MemComment, MemComment->toPlainText());
}

// Returns false when the fields equal the record's, and then changes neither argument; the check
// box is read only after this test.
bool TfmMP3Editor::Store(TMP3Tag& record, bool& unicode) const
{
  // Starts from a copy, so members without a control here keep the record's values.
  TMP3Tag edited = record;
  edited.TrackString = EdTrack->text();
  edited.Title = EdTitle->text();
  edited.Artist = EdArtist->text();
  edited.Album = EdAlbum->text();
  edited.Year = EdYear->text();
  edited.Genre = CobGenre->currentText();
  edited.Composer = EdComposer->text();
  edited.Encoder = EdEncoder->text();
  edited.Copyright = EdCopyright->text();
  edited.Link = EdLink->text();
  edited.Comment = MemComment->toPlainText();
  if (EditFieldsEqual(edited, record))
    return false;
  // Only the fields listed in kMP3EditFields are written back, without surrounding white space: "
  // Intro " is stored as "Intro".
  for (TMP3EditField field : kMP3EditFields)
    EditField(record, field) = EditField(edited, field).trimmed();
  unicode = ChkUnicode->isChecked();
  return true;
}

// The flag gives the box its first state and returns the user's choice, but only together with a
// result of true. An empty list returns before the merge, and no dialog appears.
bool TfmMP3Editor::ExecuteEx(const QList<PMP3Tag>& records, bool& unicode)
{
  if (records.isEmpty())
    return false;
  TMP3Tag edit = MergeEditRecord(records);
  Load(edit, unicode);
  LoadFormPosition(this, kPositionName.toString());
  const int result = exec();
  // Saved before the result is examined, so a cancelled dialog keeps its new place and size too.
  SaveFormPosition(this, kPositionName.toString());
  if (result != QDialog::Accepted)
    return false;
  // Store works on a local flag; the caller's is set only after the edits have been copied to the
  // records.
  bool flag = unicode;
  if (!Store(edit, flag))
    return false;
  CopyEditRecord(edit, records);
  unicode = flag;
  return true;
}
