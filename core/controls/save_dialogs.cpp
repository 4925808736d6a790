/*
 * Runs file dialogs for saving that carry an extra Options button, and for images ties the file
 * name's extension to the selected filter. The name is held in FFileName before and after the run,
 * and in the dialog's own edit in between. Showing the dialog places the button and calls
 * TypeChange, which a filter choice calls again. Accepting an image name corrects its extension
 * first and asks about replacing second, so the question concerns the file that will be written.
 */
#include "core/controls/save_dialogs.h"

#include "core/language/common_texts.h"
#include "core/message_sink.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

void PrepareSaveDialog(QFileDialog& dialog)
{
  // The code below looks for Qt's own layout, button box and name edit inside the dialog; a native
  // dialog offers none of them.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
}

QString ChangeExtForFilterIndex(const QString& fileName, int filterIndex)
{
  static const char* const kExtensions[] = {".bmp", ".jpg", ".png"};
  // Keeps the array index below within 0 to 2.
  if (filterIndex < 1 || filterIndex > 3)
    return fileName;
  const QLatin1String extension(kExtensions[filterIndex - 1]);
  // Only the name part: a dot in a folder is no extension.
  const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
  // For "a.b/beach" the dot at 1 lies before the slash at 3, so the extension is appended. With
  // neither character both are -1 and the whole name counts as the stem. "beach.old.bmp" with
  // index 3 gives "beach.old.png", as only the last dot counts.
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const qsizetype end = dot > slash ? dot : fileName.size();
  // "beach.JPG" is another file than "beach.jpg" here: the letters typed stay.
  if (fileName.mid(end).compare(extension, Qt::CaseInsensitive) == 0)
    return fileName;
  return fileName.left(end) + extension;
}

namespace {

// Asked before the dialog closes on a name that exists; No is the default,
// as nothing is lost by it.
bool ConfirmReplace(const QString& fileName)
{
  TMessageRequest question{QStringLiteral("%1 already exists.\nDo you want to replace it?")
                               .arg(QFileInfo(fileName).fileName()),
                           mtConfirmation, mbYes | mbNo};
  question.defaultResult = mrNo;
  return CurrentMessageSink().ShowMessage(question) == mrYes;
}

}  // namespace

// ---- TSaveDialogOptions

TSaveDialogOptions::TSaveDialogOptions(QWidget* parent) : QFileDialog(parent)
{
  PrepareSaveDialog(*this);
  FBtnOptions = new QPushButton(slngdefOptionsCap, this);
  // Push buttons in a dialog are auto-default otherwise, and Enter could then press Options.
  FBtnOptions->setAutoDefault(false);
  connect(FBtnOptions, &QPushButton::clicked, this, [this] {
    if (FOnOptions)
      FOnOptions(FBtnOptions);
  });
  // TypeChange is virtual, so the image dialog's version runs although the connection is made
  // here.
  connect(this, &QFileDialog::filterSelected, this, [this] { TypeChange(); });
}

int TSaveDialogOptions::FilterIndex() const
{
  // indexOf gives -1 for a filter not in the list, which becomes 0; the second filter gives 2.
  return static_cast<int>(nameFilters().indexOf(selectedNameFilter())) + 1;
}

void TSaveDialogOptions::SetFilterIndex(int index)
{
  if (index >= 1 && index <= nameFilters().size())
    selectNameFilter(nameFilters().at(index - 1));
}

QString TSaveDialogOptions::EditedName() const
{
  if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    return edit->text();
  return QFileInfo(FFileName).fileName();
}

void TSaveDialogOptions::ShowName(const QString& fileName)
{
  selectFile(fileName);
  // selectFile leaves an edit that has the focus (Enter typed in it) as it is.
  if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    edit->setText(QFileInfo(fileName).fileName());
}

bool TSaveDialogOptions::Execute()
{
  if (!FFileName.isEmpty())
    selectFile(FFileName);
  // A cancelled run leaves FFileName as it was before.
  if (exec() != QDialog::Accepted || selectedFiles().isEmpty())
    return false;
  FFileName = selectedFiles().front();
  return true;
}

void TSaveDialogOptions::showEvent(QShowEvent* event)
{
  QFileDialog::showEvent(event);
  FBtnOptions->setText(slngdefOptionsCap);
  // The dialog can be shown more than once, but the button enters the layout only the first time.
  if (!FPlaced) {
    PlaceOptionsButton();
    FPlaced = true;
  }
  // filterSelected reports a choice by the user, so the filter set beforehand needs this call.
  TypeChange();
}

void TSaveDialogOptions::PlaceOptionsButton()
{
  // Into the dialog's grid, in the column of OK and Cancel, one row below them.
  auto* grid = qobject_cast<QGridLayout*>(layout());
  auto* buttons = findChild<QDialogButtonBox*>();
  const int at = grid && buttons ? grid->indexOf(buttons) : -1;
  // Without a grid that holds the button box there is no cell to aim at, and the button goes to
  // the end of the layout.
  if (at < 0) {
    if (layout())
      layout()->addWidget(FBtnOptions);
    return;
  }
  int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
  grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
  if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel))
    FBtnOptions->setMinimumWidth(cancel->sizeHint().width());
  // Row plus span is the first row below the box: a box in row 2 spanning 2 rows puts Options in
  // row 4.
  grid->addWidget(FBtnOptions, row + rowSpan, column, 1, columnSpan);
}

void TSaveDialogOptions::TypeChange()
{
  FBtnOptions->setEnabled(true);
}

// ---- TSaveDialogImage

TSaveDialogImage::TSaveDialogImage(QWidget* parent) : TSaveDialogOptions(parent)
{
  // Asked in accept, about the name the type's extension makes.
  setOption(QFileDialog::DontConfirmOverwrite, true);
}

void TSaveDialogImage::accept()
{
  const QStringList files = selectedFiles();
  // A folder is opened by the dialog itself, nothing to ask.
  if (files.isEmpty() || QFileInfo(files.front()).isDir()) {
    TSaveDialogOptions::accept();
    return;
  }
  const QString written = ChangeExtForFilterIndex(files.front(), FilterIndex());
  const QFileInfo target(written);
  if (written != files.front())
    ShowName(written);  // the name asked about is the name seen
  // exists follows a link and is false when its target is gone, so the link itself is tested too.
  // Returning without the base call keeps the dialog open.
  if ((target.exists() || target.isSymLink()) && !ConfirmReplace(written))
    return;
  TSaveDialogOptions::accept();
}

void TSaveDialogImage::TypeChange()
{
  const int index = FilterIndex();
  if (index >= 1 && index <= 3) {
    // With "beach.bmp" in the edit and the JPG filter chosen, the edit gets "beach.jpg" and the
    // default suffix becomes "jpg".
    const QString name = ChangeExtForFilterIndex(EditedName(), index);
    setDefaultSuffix(QFileInfo(name).suffix());
    selectFile(name);
  }
  TSaveDialogOptions::TypeChange();
}

bool TSaveDialogImage::Execute()
{
  // An empty name is left alone, as it would turn into a bare ".bmp".
  if (!FileName().isEmpty())
    SetFileName(ChangeExtForFilterIndex(FileName(), FilterIndex()));
  if (!TSaveDialogOptions::Execute())
    return false;
  const int index = FilterIndex();
  SetFileName(ChangeExtForFilterIndex(FileName(), index));
  // An accepted dialog still counts as failure when no image filter is selected, since the index
  // decides the type written.
  return index >= 1 && index <= 3;
}

const QStringList& ImageSaveNameFilters()
{
  // The order must match kExtensions in ChangeExtForFilterIndex, as both are addressed by the same
  // index.
  static const QStringList filters{QStringLiteral("Windows Bitmap (*.bmp)"),
                                   QStringLiteral("JPG File (*.jpg)"),
                                   QStringLiteral("PNG File (*.png)")};
  return filters;
}

bool ExecuteImageSaveDialog(QWidget* AParent, QString& AFileName, int& AFilterIndex,
                            const std::function<void(int AFilterIndex)>& AOnOptions)
{
  TSaveDialogImage dialog(AParent);
  dialog.setObjectName(QStringLiteral("FSaveDialog"));
  dialog.setNameFilters(ImageSaveNameFilters());
  // An index out of range starts at the nearest filter: 0 becomes 1 and 7 becomes 3.
  dialog.SetFilterIndex(std::clamp(AFilterIndex, 1, 3));
  dialog.SetFileName(AFileName);
  dialog.SetOnOptions([&dialog, &AOnOptions](QObject*) {
    if (AOnOptions)
      AOnOptions(dialog.FilterIndex());
  });
  // The caller's name and index are written only after this point, so a cancel leaves both
  // unchanged.
  if (!dialog.Execute())
    return false;
  AFileName = dialog.FileName();
  AFilterIndex = dialog.FilterIndex();
  return true;
}
