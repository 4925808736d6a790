/*
 * Renames a list of files by a mask with macros and a counter. Execute shows the dialog; Verify
 * and Start both call BuildDestNames, which turns the mask and FSourceFiles into FDestFiles,
 * reports what is wrong and stores the settings once the names pass. Verify then lists old and new
 * names, while Start has RenameFiles work through the two lists, index by index, under a wait
 * window. Each file is either renamed in place or copied to its new name with the original moved
 * to the trash. A run that stops midway is not rolled back.
 */
#include "app/tools/batch_rename_dialog.h"

#include "app/logic/rename_mask.h"
#include "app/tools/tool_forms.h"
#include "core/file_operations.h"
#include "core/file_replace.h"
#include "core/controls/input_dialogs.h"
#include "core/link_label.h"
#include "core/controls/message_dlg.h"
#include "core/controls/position_saver.h"
#include "core/text/time_left.h"
#include "core/system/user_registry.h"
#include "core/controls/wait_form.h"
#include "printing/message_format.h"
#include "printing/temp_listing.h"
#include "printing/text_lister_window.h"
#include "printing/text_writer_fm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace fmbatchren {
// These texts are variables, not constants, because the table below hands their addresses to the
// translation. A translated text must keep its placeholders, here the %s for the clashing file.
QString slngErrorFileExists = QStringLiteral("Rename can't be performed because file '%s' already exists.");
QString slngErrorNoNumber =
    QStringLiteral("Rename can't be performed because no number macro (#) is defined.");
QString slngErrorMaskChars = QStringLiteral(
    "Rename can't be performed because the mask holds a character that a file name can't hold "
    "(< > : \" | * ? /).");
QString slngErrorRename =
    QStringLiteral("An error occured during file rename. Operation might not have been completed.");
QString slngComplete = QStringLiteral("Renaming operation complete.");
QString slngCompleteMove = QStringLiteral(
    "Renaming operation complete.\r\nYour original files have been moved to the trash.");
QString slngRenaming = QStringLiteral("Please wait while renaming files...");
// The order matters: the first %d and link are the start value, the second the increment.
// ShowCounterText fills both by position, so a translation can't swap them.
QString slngLbNumbers = QStringLiteral(
    "Use the '<b>#</b>' character to insert a number at the specified position.<br>\r\nThe numbers "
    "are filled with leading zeros to match the number of '<b>#</b>' characters (Example ### -> "
    "001).<br>\r\nNumbering starts with <b><Link>%d</Link></b> with an increment of "
    "<b><Link>%d</Link></b>.");
QString slngValueStart = QStringLiteral("New start value:");
QString slngValueInc = QStringLiteral("New increment:");
}  // namespace fmbatchren

using namespace fmbatchren;

namespace {

// The three names identify the dialog to the translation, to the help and to the stored window
// position; changing one cuts the link to what is kept under it.
const QString kUnitId = QStringLiteral("fmbatchren");
const QString kHelpTopic = QStringLiteral("picrova/use/UseBatchRename");
const QString kPositionId = QStringLiteral("BatchRename");

// Names under which the settings are stored. The constructor reads them and BuildDestNames writes
// them, so a renamed key makes the user's stored value fall back to the default.
const QString kRegMacro = QStringLiteral("RenameMacro");
const QString kRegStart = QStringLiteral("RenameValueStart");
const QString kRegInc = QStringLiteral("RenameValueInc");
const QString kRegBackup = QStringLiteral("RenameBackup");
const QString kRegExifDate = QStringLiteral("UseExifDate");

// Each row ties a translation key to its variable and the English text. The text repeats the
// variable's initial value, so a change of wording has to be made in both places.
const TTextVariable kRenameTexts[] = {
    {u"*slngErrorFileExists", &slngErrorFileExists,
     u"Rename can't be performed because file '%s' already exists."},
    {u"*slngErrorNoNumber", &slngErrorNoNumber,
     u"Rename can't be performed because no number macro (#) is defined."},
    {u"*slngErrorMaskChars", &slngErrorMaskChars,
     u"Rename can't be performed because the mask holds a character that a file name can't hold "
     u"(< > : \" | * ? /)."},
    {u"*slngErrorRename", &slngErrorRename,
     u"An error occured during file rename. Operation might not have been completed."},
    {u"*slngComplete", &slngComplete, u"Renaming operation complete."},
    {u"*slngCompleteMove", &slngCompleteMove,
     u"Renaming operation complete.\r\nYour original files have been moved to the trash."},
    {u"*slngRenaming", &slngRenaming, u"Please wait while renaming files..."},
    {u"*slngLbNumbers", &slngLbNumbers,
     u"Use the '<b>#</b>' character to insert a number at the specified position.<br>\r\nThe "
     u"numbers are filled with leading zeros to match the number of '<b>#</b>' characters "
     u"(Example ### -> 001).<br>\r\nNumbering starts with <b><Link>%d</Link></b> with an increment "
     u"of <b><Link>%d</Link></b>."},
    {u"*slngValueStart", &slngValueStart, u"New start value:"},
    {u"*slngValueInc", &slngValueInc, u"New increment:"},
};

// Holds one link, which the constructor turns into the "help" target. It is read as Latin-1, so
// other characters can't be put in directly.
const char* const kInfoText =
    "<b>Replacement macros (See <Link>Help</Link> for more information):</b><br>\r\n"
    "[N] - Original file name (without extension)<br>\r\n"
    "[F] - Folder name<br>\r\n"
    "[#] - File counter<br>\r\n"
    "[DATE] - Date (system short format)<br>\r\n"
    "[YY] or [YYYY] - Year from date, 2/4 digits<br>\r\n"
    "[M] or [MM] - Month from date, digits as needed 1/2 digits<br>\r\n"
    "[D] or [DD] - Day from date, 1/2 digits<br>\r\n"
    "[h] or [hh] - hour, 1/2 digits<br>\r\n"
    "[m] or [mm] - minutes, 1/2 digits<br>\r\n"
    "[s] or [ss] - seconds, 1/2 digits";

// The texts' "<Link>...</Link>" as anchors to the given targets in order;
// their line breaks are the "<br>" already in them.
QString LinkMarkup(QString text, const QStringList& targets)
{
  text.remove(QLatin1String("\r\n"));
  // The search can start from the beginning each time, because the tags handled before are anchors
  // by now and no longer match. For the targets "start" and "inc", "<Link>1</Link> by
  // <Link>5</Link>" becomes "<a href="start">1</a> by <a href="inc">5</a>".
  for (const QString& target : targets) {
    const qsizetype open = text.indexOf(QLatin1String("<Link>"), 0, Qt::CaseInsensitive);
    // A text with fewer links than targets, as a translation may have, just leaves the remaining
    // targets unused.
    if (open < 0)
      break;
    // 6 and 7 are the lengths of "<Link>" and "</Link>"; they must change along with the tags.
    text.replace(open, 6, QStringLiteral("<a href=\"%1\">").arg(target));
    const qsizetype close = text.indexOf(QLatin1String("</Link>"), open, Qt::CaseInsensitive);
    if (close >= 0)
      text.replace(close, 7, QStringLiteral("</a>"));
  }
  return text;
}

QString NameOf(const QString& fileName)
{
  // For "/a/b.jpg" the last slash is at 2, so the name starts at 3: "b.jpg". Without a slash the
  // search gives -1 and the whole text is kept.
  return fileName.mid(fileName.lastIndexOf(u'/') + 1);
}

}  // namespace

TfmBatchRename::TfmBatchRename(QWidget* owner) : TFormF1Help(owner)
{
  setObjectName(QStringLiteral("fmBatchRename"));
  setWindowTitle(QStringLiteral("Batch Rename"));
  SetHelpJump(kHelpTopic);
  // The unit is registered first but applied only at the end of the constructor, when the widgets
  // to be translated exist.
  TLanguagesManager::TTranslateList& unit = RegisterToolTexts(kUnitId, kRenameTexts);

  auto* layout = new QVBoxLayout(this);
  GbOptions = new QGroupBox(QStringLiteral("Renaming Options:"), this);
  GbOptions->setObjectName(QStringLiteral("GbOptions"));
  auto* options = new QGridLayout(GbOptions);
  LbMask = new QLabel(QStringLiteral("Mask / Name:"), GbOptions);
  LbMask->setObjectName(QStringLiteral("LbMask"));
  EdMask = new QLineEdit(GbOptions);
  EdMask->setObjectName(QStringLiteral("EdMask"));
  // Sends the field's key presses through eventFilter before the field itself sees them.
  EdMask->installEventFilter(this);
  LbMask->setBuddy(EdMask);
  options->addWidget(LbMask, 0, 0);
  options->addWidget(EdMask, 0, 1);
  LbInfo = new TLinkLabel(LinkMarkup(QString::fromLatin1(kInfoText), {QStringLiteral("help")}),
                          GbOptions);
  LbInfo->setObjectName(QStringLiteral("LbInfo"));
  options->addWidget(LbInfo, 1, 0, 1, 2);
  LbNumbers = new TLinkLabel(QString(), GbOptions);
  LbNumbers->setObjectName(QStringLiteral("LbNumbers"));
  options->addWidget(LbNumbers, 2, 0, 1, 2);
  ChkExifDate = new QCheckBox(QStringLiteral("Use Exif date where possible (otherwise file date)."),
                              GbOptions);
  ChkExifDate->setObjectName(QStringLiteral("ChkExifDate"));
  options->addWidget(ChkExifDate, 3, 0, 1, 2);
  ChkBackup = new QCheckBox(QStringLiteral("Move original files to the trash (recommended)."),
                            GbOptions);
  ChkBackup->setObjectName(QStringLiteral("ChkBackup"));
  options->addWidget(ChkBackup, 4, 0, 1, 2);
  options->setColumnStretch(1, 1);
  layout->addWidget(GbOptions);

  auto* buttons = new QHBoxLayout;
  const auto button = [this, buttons](const QString& name, const QString& caption) {
    return AddToolButton(this, buttons, name, caption);
  };
  BtnHelp = button(QStringLiteral("BtnHelp"), QStringLiteral("&Help"));
  BtnVerify = button(QStringLiteral("BtnVerify"), QStringLiteral("&Verify..."));
  buttons->addStretch(1);
  BtnStart = button(QStringLiteral("BtnStart"), QStringLiteral("&Start"));
  BtnStart->setDefault(true);
  BtnCancel = button(QStringLiteral("BtnCancel"), QStringLiteral("&Cancel"));
  layout->addLayout(buttons);

  connect(BtnStart, &QPushButton::clicked, this, [this] { BtnStartClick(); });
  connect(BtnVerify, &QPushButton::clicked, this, [this] { BtnVerifyClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
  LbInfo->SetOnLinkClick([this](const QString& link) { LinkClick(link); });
  LbNumbers->SetOnLinkClick([this](const QString& link) { LinkClick(link); });

  // The second argument is the stored name and the third the default for a first use: numbering
  // from 1 in steps of 1, originals to the trash and Exif dates on.
  EdMask->setText(ReadAppRegString(QString(), kRegMacro, QStringLiteral("img[####]")));
  FStart = ReadAppRegInteger(QString(), kRegStart, 1);
  FInc = ReadAppRegInteger(QString(), kRegInc, 1);
  ChkBackup->setChecked(ReadAppRegBool(QString(), kRegBackup, true));
  ChkExifDate->setChecked(ReadAppRegBool(QString(), kRegExifDate, true));

  TranslateToolForm(unit, this);
  // Has to follow the translation and the reading of FStart and FInc, since the label is put
  // together from all of them.
  ShowCounterText();
}

TfmBatchRename::~TfmBatchRename() = default;

// Gives true only after a complete run, because only BtnStartClick accepts the dialog. False does
// not mean that nothing changed: a run that failed or was cancelled may have renamed some files,
// so the caller should refresh its list either way. The position is saved after a cancel too.
bool TfmBatchRename::Execute(const QStringList& Files, QWidget* Owner)
{
  TfmBatchRename dialog(Owner);
  dialog.SetSourceFiles(Files);
  dialog.ShowCounterText();
  LoadFormPosition(&dialog, kPositionId);
  const bool done = dialog.exec() == QDialog::Accepted;
  SaveFormPosition(&dialog, kPositionId);
  return done;
}

void TfmBatchRename::ShowCounterText()
{
  // The numbers go in before the links are made. The targets "start" and "inc" are the strings
  // LinkClick compares with, so both places must agree.
  LbNumbers->setText(LinkMarkup(
      FormatMessage(slngLbNumbers, {QString::number(FStart), QString::number(FInc)}),
      {QStringLiteral("start"), QStringLiteral("inc")}));
}

void TfmBatchRename::LinkClick(const QString& ALink)
{
  if (ALink == u"help") {
    ShowHelpTopic(kHelpTopic);
    return;
  }
  // The input works on a copy, so a cancelled question leaves the setting as it was. New values
  // last beyond this dialog only once BuildDestNames has stored them.
  int value = ALink == u"start" ? FStart : FInc;
  if (ALink == u"start") {
    if (InputInteger(windowTitle(), slngValueStart, false, value))
      FStart = value;
  } else if (ALink == u"inc") {
    // The lower bound of 1 rules out an increment of 0, which would give every file the same
    // number.
    if (InputIntegerRange(windowTitle(), slngValueInc, false, value, 1, 100))
      FInc = value;
  }
  ShowCounterText();
}

bool TfmBatchRename::eventFilter(QObject* AWatched, QEvent* AEvent)
{
  // The refused characters are dropped as they are typed; pasted text is
  // checked by Verify and Start.
  if (AWatched == EdMask && AEvent->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(AEvent)->text();
    // Returning true swallows the key, so the field never receives it. Keys without text, such as
    // the arrows, have an empty string and pass through.
    if (text.size() == 1 && kRenameMaskRefusedKeys.contains(text.front()))
      return true;
  }
  return TFormF1Help::eventFilter(AWatched, AEvent);
}

// Works out the new names from the current fields and stores them for Verify and RenameFiles.
// False means that they must not be used for a rename, though FDestFiles is replaced all the same.
bool TfmBatchRename::BuildDestNames()
{
  const TRenameSettings settings{EdMask->text(), FStart, FInc, ChkExifDate->isChecked()};
  // The leading :: is needed: without it the member of the same name would hide the free function.
  const TRenameNames names =
      ::BuildDestNames(settings, FSourceFiles, DiskRenameFileSystem(), QLocale::system());
  // Assigned before the result is looked at, so that Verify can list the names after a failed
  // check as well.
  FDestFiles = names.DestFiles;
  switch (names.Result) {
    case TRenameCheck::RefusedChars:
      ShowMessageDlg(slngErrorMaskChars, mtError, mbOK, 0);
      return false;
    case TRenameCheck::FileExists:
      ShowMessageDlg(FormatMessage(slngErrorFileExists, {names.Clash}), mtError, mbOK, 0);
      return false;
    case TRenameCheck::NoNumber:
      ShowMessageDlg(FormatMessage(slngErrorNoNumber, {settings.Mask}), mtError, mbOK, 0);
      return false;
    case TRenameCheck::Unclosed:
      return false;
    case TRenameCheck::Ok:
      break;
  }
  // Reached only when the check passed, so a refused mask never replaces the last good one. Verify
  // stores the settings too, even if the user cancels afterwards.
  WriteAppRegString(QString(), kRegMacro, settings.Mask);
  WriteAppRegInteger(QString(), kRegStart, FStart);
  WriteAppRegInteger(QString(), kRegInc, FInc);
  WriteAppRegBool(QString(), kRegBackup, ChkBackup->isChecked());
  WriteAppRegBool(QString(), kRegExifDate, ChkExifDate->isChecked());
  return true;
}

void TfmBatchRename::BtnVerifyClick()
{
  // A mask that no name may hold is refused, not listed.
  if (!BuildDestNames() && RenameMaskHasRefusedChars(EdMask->text()))
    return;
  // The longest old name sets the column width so that the arrows line up: with "a.jpg" (5) and
  // "img_12.jpg" (10), the first is padded with five spaces.
  qsizetype width = 0;
  for (const QString& source : FSourceFiles)
    width = qMax(width, NameOf(source).size());
  ShowTempListing(kRenameListingFileName, [&](TTextWriterFm& writer) {
    // Both sizes bound the loop, because after a failed check the list of new names need not be as
    // long as that of the sources.
    for (qsizetype i = 0; i < FSourceFiles.size() && i < FDestFiles.size(); ++i)
      writer.AddLine(QStringLiteral("%1 -> %2").arg(NameOf(FSourceFiles[i]).leftJustified(width),
                                                     NameOf(FDestFiles[i])));
  });
}

void TfmBatchRename::EnableControls(bool AEnabled)
{
  // BtnHelp is not in the list and stays usable during a run.
  for (QWidget* control : std::initializer_list<QWidget*>{BtnStart, BtnCancel, BtnVerify, GbOptions,
                                                          EdMask, ChkExifDate, ChkBackup})
    control->setEnabled(AEnabled);
}

void TfmBatchRename::BtnStartClick()
{
  // RenameFiles processes events while it works, so without this a second click on Start could
  // begin a run inside the first.
  EnableControls(false);
  // The guard enables the controls again on every way out, be it a refused mask, a failed run or
  // success.
  const auto enable = qScopeGuard([this] { EnableControls(true); });
  if (!BuildDestNames())
    return;
  const bool backup = ChkBackup->isChecked();
  // False covers a cancelled run as well as a failed step. The dialog then stays open, and files
  // already handled keep their new names.
  if (!RenameFiles()) {
    ShowMessageDlg(slngErrorRename, mtError, mbOK, 0);
    return;
  }
  ShowMessageDlg(backup ? slngCompleteMove : slngComplete, mtInformation, mbOK, 0);
  accept();
}

// Needs a BuildDestNames that has just succeeded, since FDestFiles is read at the same index as
// FSourceFiles without a check of its size. The first failure ends the run.
bool TfmBatchRename::RenameFiles()
{
  // The wait window may be destroyed while events are processed; the QPointer then turns null,
  // which the progress call, the guard and the cancel check all test for.
  QPointer<TfmWait> wait = new TfmWait(this);
  wait->Show(windowTitle(), slngRenaming);
  const auto free = qScopeGuard([&wait] {
    if (wait) {
      wait->Close();
      wait->Release();
    }
  });
  TTimeLeft timeLeft;
  const bool backup = ChkBackup->isChecked();
  const qsizetype count = FSourceFiles.size();
  for (qsizetype i = 0; i < count; ++i) {
    const QString& source = FSourceFiles[i];
    const QString& dest = FDestFiles[i];
    // Counts the current file as done: the third of 8 gives 300 / 8 = 37, the last one 100. With
    // no files the loop is never entered, so there is no division by zero.
    const int progress = int((i + 1) * 100 / count);
    if (wait)
      wait->ProgressStatus(progress, QStringLiteral("%1 -> %2").arg(NameOf(source), NameOf(dest)),
                           timeLeft.EstimateTimeLeft(float(progress)));
    // Lets the wait window repaint and take a click on Cancel, since the loop otherwise blocks the
    // event loop.
    QCoreApplication::processEvents();
    // The copy's last step and the rename both refuse an existing name, so
    // a name taken since the check only fails the run.
    if (backup) {
      // The copy comes first, so the original goes to the trash only once the file exists under
      // its new name.
      if (!ShellCopyFile(this, source, dest, false, true))
        return false;
      // The copy stays and so does the original: the run failed.
      if (!ShellDeleteToRecycleBin(this, {source}, false))
        return false;
    } else if (!RenameNoReplace(source, dest)) {
      return false;
    }
    // Looked at after the file's own step, so a cancel never leaves a file between copy and trash;
    // the current file is finished first. A wait window that is gone counts as a cancel.
    if (!wait || wait->Cancelled())
      return false;
  }
  return true;
}
