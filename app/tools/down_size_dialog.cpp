/*
 * Lets the user pick a size for downsized copies. Execute runs the whole course: the constructor
 * builds the controls, Prepare fills them from the caller's option, and Chosen reads them back
 * after OK. The user-defined box takes another path: it is loaded in Prepare and stored as soon as
 * it is edited, so Cancel does not undo it.
 */
#include "app/tools/down_size_dialog.h"

#include "app/tools/down_sizer.h"
#include "app/tools/tool_forms.h"
#include "core/language/common_texts.h"
#include "core/controls/input_dialogs.h"
#include "core/link_label.h"
#include "core/controls/position_saver.h"
#include "imaging/bitmap/save_options.h"
#include "imaging/ui/options_image_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kPositionId = QStringLiteral("DownSize");

}  // namespace

TfmDownSize::TfmDownSize(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("fmDownSize"));
  RegisterDownSizeTexts();
  setWindowTitle(QStringLiteral("Quick Downsize"));
  auto* layout = new QVBoxLayout(this);
  LbCaption = new QLabel(
    QStringLiteral("You can create downsized copies of one or more selected images and store them "
                   "in JPG format into the current folder. If the image is smaller than the size "
                   "selected the image is copied unmodified."),
    this);
  LbCaption->setObjectName(QStringLiteral("LbCaption"));
  LbCaption->setWordWrap(true);
  layout->addWidget(LbCaption);

  auto* group = new QGroupBox(QStringLiteral("Select a size:"), this);
  group->setObjectName(QStringLiteral("GbSize"));
  auto* grid = new QGridLayout(group);
  // The index serves as TDownSize value, grid row and position in RadSize, so the enumeration must
  // run from 0 without gaps. The dsUser row spans one column instead of two, leaving the second
  // for LbOther.
  for (int i = 0; i < kDownSizeCount; ++i) {
    RadSize[i] = new QRadioButton(DownSizeCaption(TDownSize(i)), group);
    RadSize[i]->setObjectName(i == dsUser ? QStringLiteral("RadOther")
                                          : QStringLiteral("RadSize%1").arg(i));
    grid->addWidget(RadSize[i], i, 0, 1, i == dsUser ? 1 : 2);
  }
  LbOther = new TLinkLabel(QString(), group);
  LbOther->setObjectName(QStringLiteral("LbOther"));
  LbOther->setWordWrap(false);
  // Link "0" edits the width, another number the height; text that is no number converts to 0 and
  // so means the width.
  LbOther->SetOnLinkClick([this](const QString& link) { EditUserBox(link.toInt()); });
  grid->addWidget(LbOther, dsUser, 1);
  grid->setColumnStretch(1, 1);
  layout->addWidget(group);

  ChkKeepFileDate = new QCheckBox(QStringLiteral("&Keep file date of original file."), this);
  ChkKeepFileDate->setObjectName(QStringLiteral("ChkKeepFileDate"));
  layout->addWidget(ChkKeepFileDate);

  BtnOptions = new QPushButton(QStringLiteral("Options..."), this);
  BtnOptions->setObjectName(QStringLiteral("BtnOptions"));
  const TToolButtons buttons = AddToolButtons(this, layout, slngDefOkCap, QString(), BtnOptions);
  BtnOK = buttons.OK;
  BtnCancel = buttons.Cancel;
  // These options are not part of TDownSizeOpt, so Execute does not hand them back.
  connect(BtnOptions, &QPushButton::clicked, this,
          [this] { TfmOptionsImage::ExecuteJPG(DownsizerSaveOptionsJPG(), this); });

  // Comes after the controls have been created and named. LbOther is still empty here; ShowUserBox
  // gives it its text.
  TranslateToolForm(QStringLiteral("fmdnsize"), this);
  LoadFormPosition(this, kPositionId);
}

TfmDownSize::~TfmDownSize()
{
  // The form is local to Execute, so the position is saved after Cancel as well as after OK.
  SaveFormPosition(this, kPositionId);
}

// On Cancel ADownSize stays as the caller passed it.
bool TfmDownSize::Execute(TDownSizeOpt& ADownSize, QWidget* parent)
{
  TfmDownSize form(parent);
  form.Prepare(ADownSize);
  if (form.exec() != QDialog::Accepted)
    return false;
  ADownSize = form.Chosen();
  return true;
}

void TfmDownSize::Prepare(TDownSizeOpt option)
{
  // A value at or past kDownSizeCount would index beyond RadSize, so it falls back to ds640.
  const int index = option.DownSize < kDownSizeCount ? int(option.DownSize) : int(ds640);
  RadSize[index]->setChecked(true);
  ChkKeepFileDate->setChecked(option.KeepDateTime);
  FUserBox = LoadDownSizeUserBox();
  ShowUserBox();
}

// Radio buttons sharing a parent exclude each other, so at most one matches; with none checked,
// DownSize keeps its default.
TDownSizeOpt TfmDownSize::Chosen() const
{
  TDownSizeOpt option;
  for (int i = 0; i < kDownSizeCount; ++i)
    if (RadSize[i]->isChecked())
      option.DownSize = TDownSize(i);
  option.KeepDateTime = ChkKeepFileDate->isChecked();
  return option;
}

void TfmDownSize::EditUserBox(int link)
{
  const bool width = link == 0;
  int value = width ? FUserBox.Width : FUserBox.Height;
  // Leaving the input without a value changes neither the selected size nor the box.
  if (!InputInteger(windowTitle(), width ? slngNewMaxWidth : slngNewMaxHeight, false, value))
    return;
  // Editing a side also selects the user-defined size, so the new box takes effect without a
  // further click.
  RadSize[dsUser]->setChecked(true);
  (width ? FUserBox.Width : FUserBox.Height) = value;
  // Limits the box before it is stored and shown, so the link may display another number than the
  // one typed.
  FUserBox = ClampDownSizeUserBox(FUserBox);
  // A store that cannot be written keeps the box for this run only; the
  // user is told once per run.
  if (!StoreDownSizeUserBox(FUserBox))
    WarnNoRegistryRights();
  ShowUserBox();
}

void TfmDownSize::ShowUserBox()
{
  LbOther->setText(DownSizeOtherLinkText(slngOther, FUserBox));
}
