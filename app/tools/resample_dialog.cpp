/*
 * Shows a modal dialog that edits a resample setup as width, height, two percentages and a
 * resolution, with the dimensions in pixels or millimetres. FSetup holds the values and the fields
 * are only text made from it: typing marks a field in FEdited, finishing the edit sends its text
 * through TakeField into FSetup, and ShowFields then rewrites all five fields. A text that cannot
 * be converted is remembered in FRefused, which blocks OK until that field is typed in again.
 * Execute calls Prepare before the dialog runs and hands the setup back only on OK.
 */
#include "app/tools/resample_dialog.h"

#include "app/tools/tool_forms.h"
#include "core/bitmap.h"
#include "core/language/common_texts.h"
#include "core/controls/control_helpers.h"
#include "core/controls/glyph_buttons.h"
#include "core/controls/key_filters.h"
#include "core/controls/message_dlg.h"
#include "core/controls/position_saver.h"
#include "core/controls/target_info.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString slngDimPixels = QStringLiteral("Dimensions in pixels");
QString slngDimMM = QStringLiteral("Dimensions in mm");

namespace {

const QString kUnitId = QStringLiteral("fmresample");
const QString kPositionId = QStringLiteral("ResampleImage");
const TTextVariable kResampleTexts[] = {
  {u"*slngDimPixels", &slngDimPixels, u"Dimensions in pixels"},
  {u"*slngDimMM", &slngDimMM, u"Dimensions in mm"},
};

// A maxLength of 0 leaves Qt's own length limit in place.
QLineEdit* Edit(QWidget* parent, const char* name, int maxLength = 0)
{
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  if (maxLength > 0)
    edit->setMaxLength(maxLength);
  return edit;
}

}  // namespace

TfmResampleImage::TfmResampleImage(QWidget* parent) : TFormF1Help(parent)
{
  setObjectName(QStringLiteral("fmResampleImage"));
  RegisterToolTexts(kUnitId, kResampleTexts);
  setWindowTitle(QStringLiteral("Resample Image"));
  SetHelpJump(QStringLiteral("picrova/Edit/EditResample"));

  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Image size:"), this);
  group->setObjectName(QStringLiteral("GbImageSize"));
  auto* grid = new QGridLayout(group);
  CobDimensions = new QComboBox(group);
  CobDimensions->setObjectName(QStringLiteral("CobDimensions"));
  // The order matters: Prepare and UnitsChanged take index 0 as pixels and 1 as millimetres.
  CobDimensions->addItems({slngDimPixels, slngDimMM});
  grid->addWidget(CobDimensions, 0, 0, 1, 4);
  EdWidth = Edit(group, "EdWidth");
  EdHeight = Edit(group, "EdHeight");
  // Room for "100.0": a per-cent value is shown with one decimal.
  EdScaleWidth = Edit(group, "EdScaleWidth", 5);
  EdScaleHeight = Edit(group, "EdScaleHeight", 5);
  EdResHorz = Edit(group, "EdResHorz");
  // The buddy lets the caption's mnemonic, such as Alt+W, move the focus to the field. A null
  // scale leaves the last two columns empty, as for the resolution.
  const auto row = [&](int at, const char* caption, QLineEdit* edit, QLineEdit* scale) {
    auto* label = new QLabel(QString::fromLatin1(caption), group);
    label->setBuddy(edit);
    grid->addWidget(label, at, 0);
    grid->addWidget(edit, at, 1);
    if (scale) {
      grid->addWidget(scale, at, 2);
      grid->addWidget(new QLabel(QStringLiteral("%"), group), at, 3);
    }
  };
  row(1, "&Width:", EdWidth, EdScaleWidth);
  row(2, "&Height:", EdHeight, EdScaleHeight);
  row(3, "&Resolution (dpi):", EdResHorz, nullptr);
  ChkAspectRatio = new QCheckBox(QStringLiteral("Keep Aspect-ratio"), group);
  ChkAspectRatio->setObjectName(QStringLiteral("ChkAspectRatio"));
  grid->addWidget(ChkAspectRatio, 4, 0, 1, 4);
  ChkAntiAlias = new QCheckBox(QStringLiteral("Use Anti-aliasing (Lanczos)"), group);
  ChkAntiAlias->setObjectName(QStringLiteral("ChkAntiAlias"));
  grid->addWidget(ChkAntiAlias, 5, 0, 1, 4);
  layout->addWidget(group);

  const TToolButtons buttons = AddToolButtons(this, layout, slngDefOkCap, HelpJump());
  BtnOK = buttons.OK;
  BtnCancel = buttons.Cancel;
  BtnHelp = buttons.Help;

  // The pixel fields and the resolution take whole numbers; millimetres and
  // per cent take decimals (the width and height filters follow the units).
  const auto widthKeys = [this](QObject* sender, QChar& key) {
    // The units are read at each key press, so a switch of units needs no new filter.
    if (FSetup.DimUnits == dimMM)
      TKeyBeepChecker::KeyPressFloatPos(sender, key);
    else
      TKeyBeepChecker::KeyPressIntegerPos(sender, key);
  };
  SetEditKeyPress(EdWidth, widthKeys);
  SetEditKeyPress(EdHeight, widthKeys);
  SetEditKeyPress(EdScaleWidth, TKeyBeepChecker::KeyPressFloatPos);
  SetEditKeyPress(EdScaleHeight, TKeyBeepChecker::KeyPressFloatPos);
  SetEditKeyPress(EdResHorz, TKeyBeepChecker::KeyPressIntegerPos);

  const std::pair<QLineEdit*, TResampleField> fields[] = {
    {EdWidth, TResampleField::Width},           {EdHeight, TResampleField::Height},
    {EdScaleWidth, TResampleField::ScaleWidth}, {EdScaleHeight, TResampleField::ScaleHeight},
    {EdResHorz, TResampleField::Resolution},
  };
  for (const auto& [edit, field] : fields) {
    // textEdited comes from the user's typing but not from setText, so ShowFields never marks a
    // field as edited. The pointer is captured by copy because the array ends with the
    // constructor.
    connect(edit, &QLineEdit::textEdited, this, [this, edit = edit] {
      FEdited = edit;
      if (FRefused == edit)
        FRefused = nullptr;
    });
    // Leaving an untouched field must not convert it: a scale of 33.333 shown as 33.3 would
    // otherwise be written back rounded. A refused text is not reported again until it changes.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit = edit, field = field] {
      if (FEdited == edit && FRefused != edit)
        TakeField(field);
    });
  }
  // Connected after the items were added, so the combo box's first index change does not reach
  // UnitsChanged while the form is still being built.
  connect(CobDimensions, &QComboBox::currentIndexChanged, this, [this] { UnitsChanged(); });

  TranslateToolForm(kUnitId, this);
  LoadFormPosition(this, kPositionId);
}

TfmResampleImage::~TfmResampleImage()
{
  // The base class hides the window, which takes the focus from a field:
  // that must not reach this form once it is gone.
  for (QLineEdit* edit : {EdWidth, EdHeight, EdScaleWidth, EdScaleHeight, EdResHorz})
    edit->disconnect(this);
  SaveFormPosition(this, kPositionId);
}

bool TfmResampleImage::Execute(const TBitmap& ABitmap, TImgRebuildSetup& RebuildSetup,
                               QWidget* parent)
{
  TfmResampleImage form(parent);
  form.Prepare(InitialRebuildSetup(ABitmap.Width(), ABitmap.Height(), ABitmap.XPelsPerMeter,
                                   ABitmap.YPelsPerMeter, ScreenPixelsPerInch(),
                                   LastResampleUnits()));
  const bool ok = form.exec() == QDialog::Accepted;
  // Stored before the result is looked at, so the chosen units are kept for the next call even
  // after Cancel.
  LastResampleUnits() = form.Setup().DimUnits;
  if (ok)
    RebuildSetup = form.Setup();
  return ok;
}

// Both check boxes start ticked whatever the setup says; its AntiAlias value is not shown.
void TfmResampleImage::Prepare(const TImgRebuildSetup& setup)
{
  FSetup = setup;
  ChkAntiAlias->setChecked(true);
  ChkAspectRatio->setChecked(true);
  // Without the blocker, a changed index would run UnitsChanged and fill the fields twice.
  const QSignalBlocker block(CobDimensions);
  CobDimensions->setCurrentIndex(FSetup.DimUnits == dimMM ? 1 : 0);
  ShowFields();
}

void TfmResampleImage::ShowFields()
{
  const TResampleFieldTexts texts = ShowResampleFields(FSetup);
  EdWidth->setText(texts.Width);
  EdHeight->setText(texts.Height);
  EdScaleWidth->setText(texts.ScaleWidth);
  EdScaleHeight->setText(texts.ScaleHeight);
  EdResHorz->setText(texts.Resolution);
  // The fields now match FSetup, so no typed text is waiting to be taken.
  FEdited = nullptr;
}

// The text comes from FEdited, not from the field argument, so the caller must name the field that
// FEdited points to. The aspect-ratio box is read at each call and so affects only later edits.
bool TfmResampleImage::TakeField(TResampleField field)
{
  QLineEdit* edit = FEdited;
  try {
    TakeResampleField(FSetup, field, edit ? edit->text() : QString(), ChkAspectRatio->isChecked());
  } catch (const EResampleConvertError& e) {
    // The text stays for the user to mend; the other fields keep theirs.
    FRefused = edit;
    // FRefused is already set here, so a focus loss caused by the message box does not raise a
    // second message.
    ShowMessageDlg(QString::fromUtf8(e.what()), mtError, mbOK, 0);
    FocusRefusedField(edit);
    return false;
  }
  ShowFields();
  return true;
}

// True when nothing is pending or the pending text was converted. An earlier refusal only brings
// the focus back, without repeating the message. After a normal focus change FEdited is null
// already and matches none of the fields.
bool TfmResampleImage::TakePendingField()
{
  if (FRefused) {
    FocusRefusedField(FRefused);
    return false;
  }
  if (FEdited == EdWidth)
    return TakeField(TResampleField::Width);
  if (FEdited == EdHeight)
    return TakeField(TResampleField::Height);
  if (FEdited == EdScaleWidth)
    return TakeField(TResampleField::ScaleWidth);
  if (FEdited == EdScaleHeight)
    return TakeField(TResampleField::ScaleHeight);
  if (FEdited == EdResHorz)
    return TakeField(TResampleField::Resolution);
  return true;
}

void TfmResampleImage::accept()
{
  // The field last typed in counts, as when OK takes the focus from it; a
  // value that is no number keeps the dialog open.
  if (!TakePendingField())
    return;
  // The box is not followed while the dialog is open; its state enters the setup only here.
  FSetup.AntiAlias = ChkAntiAlias->isChecked();
  TFormF1Help::accept();
}

void TfmResampleImage::UnitsChanged()
{
  // Only the units change; ShowFields then expresses the same setup in them.
  FSetup.DimUnits = CobDimensions->currentIndex() == 1 ? dimMM : dimPixels;
  ShowFields();
}
