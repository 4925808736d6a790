/*
 * Asks for the target folder, the file format with its options, and whether to ask about rotation.
 * Execute fills a dialog from the caller's variables and copies the working values back after OK.
 * The folder and the options live in members while the dialog is open; the check box and the
 * format index are read from their controls. The folder dialog goes through a replaceable function
 * and opens by itself after the first show and after the options dialog.
 */
#include "app/tools/scan_target_dialog.h"

#include "app/tools/tool_forms.h"
#include "core/language/common_texts.h"
#include "core/controls/glyph_buttons.h"
#include "imaging/ui/options_image_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

QString slngBrowseTitle = QStringLiteral("Browse for Target Folder");
QString slngBrowseCaption = QStringLiteral("Please select target folder:");

namespace {

// The same unit id as the scan progress texts use, so both sets of texts are registered under one
// unit.
const QString kUnitId = QStringLiteral("fmscan");
const TTextVariable kScanTexts[] = {
  {u"*slngBrowseTitle", &slngBrowseTitle, u"Browse for Target Folder"},
  {u"*slngBrowseCaption", &slngBrowseCaption, u"Please select target folder:"},
};

bool PlatformFolderDialog(const QString&, const QString& prompt, const QString& start,
                          QString& folder)
{
  const QString chosen = QFileDialog::getExistingDirectory(nullptr, prompt, start);
  // A cancelled dialog returns an empty string; the caller's folder is then left untouched.
  if (chosen.isEmpty())
    return false;
  folder = chosen;
  return true;
}

}  // namespace

// Returns a reference, so assigning to the result replaces the dialog for every later
// BrowseFolder. The static is set up at the first call.
TSelectFolderFunc& ScanTargetFolderDialog()
{
  static TSelectFolderFunc dialog = PlatformFolderDialog;
  return dialog;
}

TfmScanner::TfmScanner(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("fmScanner"));
  RegisterToolTexts(kUnitId, kScanTexts);
  setWindowTitle(QStringLiteral("Scan Settings"));
  auto* layout = new QVBoxLayout(this);

  GbTargetFolder = new TGroupButton(this);
  GbTargetFolder->setObjectName(QStringLiteral("GbTargetFolder"));
  GbTargetFolder->setTitle(QStringLiteral("Target Folder:"));
  GbTargetFolder->SetBitBtnStyle(bbsOpen);
  GbTargetFolder->SetBtnCaption(QStringLiteral("&Browse..."));
  GbTargetFolder->SetOnBtnClick([this](QObject*) { BrowseFolder(); });
  layout->addWidget(GbTargetFolder);

  auto* settings = new QGroupBox(QStringLiteral("Settings:"), this);
  settings->setObjectName(QStringLiteral("GbSettings"));
  auto* grid = new QGridLayout(settings);
  ChkAsk = new QCheckBox(QStringLiteral("&Ask for rotation for each image prior to saving"),
                         settings);
  ChkAsk->setObjectName(QStringLiteral("ChkAsk"));
  grid->addWidget(ChkAsk, 0, 0, 1, 3);
  auto* formatLabel = new QLabel(QStringLiteral("File Format:"), settings);
  CobFileFormat = new QComboBox(settings);
  CobFileFormat->setObjectName(QStringLiteral("CobFileFormat"));
  CobFileFormat->addItems({QStringLiteral("Windows Bitmap (*.bmp)"),
                           QStringLiteral("JPG File (*.jpg)"), QStringLiteral("PNG File (*.png)")});
  formatLabel->setBuddy(CobFileFormat);
  BtnOptions = new QPushButton(QStringLiteral("Options..."), settings);
  BtnOptions->setObjectName(QStringLiteral("BtnOptions"));
  // In a QDialog push buttons are auto-default, so Enter with the focus here would open the
  // options instead of pressing OK.
  BtnOptions->setAutoDefault(false);
  grid->addWidget(formatLabel, 1, 0);
  grid->addWidget(CobFileFormat, 1, 1);
  grid->addWidget(BtnOptions, 1, 2);
  grid->setColumnStretch(1, 1);
  layout->addWidget(settings);

  const TToolButtons buttons = AddToolButtons(this, layout, slngDefOkCap, QString());
  BtnOK = buttons.OK;
  BtnCancel = buttons.Cancel;
  connect(BtnOptions, &QPushButton::clicked, this, [this] { EditOptions(); });
  // The row number is cast straight to the format, so the order of the combo's items has to match
  // TValidImageFormat. The index is -1 when no row is current, and the type then stays as it was.
  connect(CobFileFormat, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0)
      FOptions.SelectedType = TValidImageFormat(index);
  });

  TranslateToolForm(kUnitId, this);
  setMinimumWidth(420);
}

bool TfmScanner::Execute(QString& TargetFolder, bool& AskForRotate, int& AIndex,
                         TSaveOptionsImage& AOptions, QWidget* parent)
{
  // Works on a dialog of its own, so the references are not written before the dialog has been
  // accepted.
  TfmScanner form(parent);
  form.Prepare(TargetFolder, AskForRotate, AIndex, AOptions);
  if (form.exec() != QDialog::Accepted)
    return false;
  AskForRotate = form.ChkAsk->isChecked();
  TargetFolder = form.TargetFolder();
  AOptions = form.Options();
  AIndex = form.CobFileFormat->currentIndex();
  return true;
}

void TfmScanner::Prepare(const QString& targetFolder, bool askForRotate, int index,
                         const TSaveOptionsImage& options)
{
  FTargetFolder = targetFolder;
  ShowFolder();
  ChkAsk->setChecked(askForRotate);
  FOptions = options;
  // Only a change by the user sets the type: the caller's index and options
  // are expected to agree already.
  const QSignalBlocker block(CobFileFormat);
  // An index out of range is pulled to the nearest row: -1 selects 0, 7 selects 2. The blocker
  // above keeps the handler from overwriting FOptions.SelectedType, which was set just before.
  CobFileFormat->setCurrentIndex(std::clamp(index, 0, CobFileFormat->count() - 1));
}

void TfmScanner::BrowseFolder()
{
  const TSelectFolderFunc& dialog = ScanTargetFolderDialog();
  // Starts as the present folder, so a replacement dialog that returns true without setting it
  // changes nothing but a missing separator. An empty function, a refusal or an empty choice
  // leaves the target as it is.
  QString folder = FTargetFolder;
  if (!dialog || !dialog(slngBrowseTitle, slngBrowseCaption, FTargetFolder, folder) ||
      folder.isEmpty())
    return;
  // Keeps the trailing separator: "/home/a" becomes "/home/a/", while "/" stays as it is.
  if (!folder.endsWith(u'/'))
    folder += u'/';
  FTargetFolder = folder;
  ShowFolder();
}

void TfmScanner::EditOptions()
{
  // Edits the working copy in FOptions; the caller's options change when this dialog is accepted.
  TfmOptionsImage::Execute(FOptions, false, this);
  // The folder dialog opens again, as whenever the dialog comes back to the
  // front, but never because the folder dialog itself closed.
  BrowseFolder();
}

void TfmScanner::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  if (FShownOnce)
    return;
  // A dialog can be shown more than once, for instance after being hidden, and the flag keeps the
  // folder dialog from opening each time. The timer below has this dialog as its context, so it
  // does not fire if the dialog is destroyed first.
  FShownOnce = true;
  // Once the dialog is up, so that the folder dialog stands over it.
  QTimer::singleShot(0, this, [this] { BrowseFolder(); });
}

void TfmScanner::ShowFolder()
{
  GbTargetFolder->SetLbCaption(FTargetFolder);
}
