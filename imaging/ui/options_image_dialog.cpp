/*
 * Edits a private copy of the image save options in a tabbed modal dialog. Execute builds the
 * form, Prepare loads the options, and the caller's record changes only after OK. FOptions holds
 * the current state: ShowOptions pushes it into the controls, AllClick reads the controls back and
 * calls ShowOptions again, and FInUpdate stops the signals in between from looping. Texts are
 * translated in two steps, the variables before the combos are filled and the captions after the
 * controls exist.
 */
#include "imaging/ui/options_image_dialog.h"

#include "core/language/common_texts.h"
#include "core/controls/control_helpers.h"
#include "core/language/language_manager.h"
#include "core/link_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

QString slngJPGQuality = QStringLiteral("Compression Quality (1..100): %d (use 80 or better!)");
QString slngPF1bit = QString::fromLatin1(kDCPixelFormats[0].Name);
QString slngPF4bit = QString::fromLatin1(kDCPixelFormats[1].Name);
QString slngPF8bit = QString::fromLatin1(kDCPixelFormats[2].Name);
QString slngPF16bit = QString::fromLatin1(kDCPixelFormats[3].Name);
QString slngPF24bit = QString::fromLatin1(kDCPixelFormats[4].Name);

namespace {

// The dialog's own language unit and the texts it translates.
const QString kOptionsUnitId = QStringLiteral("fmoptjpg");
const TTextVariable kOptionsTexts[] = {
    {u"*slngJPGQuality", &slngJPGQuality, u"Compression Quality (1..100): %d (use 80 or better!)"},
    {u"*slngPF1bit", &slngPF1bit, u"Black and White"},
    {u"*slngPF4bit", &slngPF4bit, u"16 Colors"},
    {u"*slngPF8bit", &slngPF8bit, u"256 Colors"},
    {u"*slngPF16bit", &slngPF16bit, u"64K Colors"},
    {u"*slngPF24bit", &slngPF24bit, u"True Color"},
};

}  // namespace

namespace {

const char* const kBmpText =
  "The <b>BMP</b> format is the most standard image format and supported by nearly all Windows "
  "applications.<br><br>\r\nAs this format is an uncompressed image format, the files can be very "
  "large depending on the color depth used. The more colors used the bigger the file. Specify the "
  "color depth in the combo box below:";
const char* const kJpgText =
  "This is a standard image format for digital photos and supported by many Windows applications. "
  "As it is a lossy compression format, the image quality decreases with higer compression ratios.";
const char* const kPngText =
  "This format is best for use with diagrams with about 256 colors. For those images it provides "
  "better compression and quality than the JPG format. It is not a good selection for photos.";

// "\r\n" as the platform's labels break a line.
QString LabelText(const char* text)
{
  return QString::fromLatin1(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// The item index is stored directly as PixelFormat, so the order is part of the data: item 0 is
// black and white, item 4 true color. The texts are copied in, so a later translation of the
// variables would not reach the combo.
void FillColourDepths(QComboBox* combo)
{
  combo->addItems({slngPF1bit, slngPF4bit, slngPF8bit, slngPF16bit, slngPF24bit});
}

// An index the combo does not have selects its last item.
void SetIndexOrLast(QComboBox* combo, int index)
{
  // With the five colour depths, 2 selects item 2, while -1 and 7 both select item 4. An empty
  // combo gets -1, which means no selection.
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : combo->count() - 1);
}

// Builds one tab holding a captioned group with its explanatory label on top. Further controls
// take the returned group as parent and go into body, the group's layout. Each call overwrites
// body, so one page must be finished before the next is begun.
QGroupBox* Page(QTabWidget* pages, const char* tab, const char* caption, const char* text,
                QVBoxLayout*& body)
{
  // Has no parent until addTab puts it into the tab widget, which then owns it.
  auto* page = new QWidget;
  auto* pageLayout = new QVBoxLayout(page);
  auto* group = new QGroupBox(QString::fromLatin1(caption), page);
  pageLayout->addWidget(group);
  body = new QVBoxLayout(group);
  body->addWidget(new TLinkLabel(QString::fromLatin1(text), group));
  pages->addTab(page, QString::fromLatin1(tab));
  return group;
}

}  // namespace

TfmOptionsImage::TfmOptionsImage(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Image Format Options"));
  // Registered and translated before the combos are filled, so they show the
  // translated names.
  TLanguagesManager::TTranslateList& unit = LanguagesManager().UnitTranslation(kOptionsUnitId);
  unit.RegVars(kOptionsTexts);
  try {
    unit.TranslateVars();
  } catch (const ELanguageError&) {
    // A language without this dialog's unit leaves its texts in English.
  }
  PickColor = [this](TColor& color) { return PickColorDialog(color, this); };

  auto* layout = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  layout->addWidget(PageControl);

  QVBoxLayout* body = nullptr;
  QGroupBox* group = Page(PageControl, "BMP", "BMP Image Options:", kBmpText, body);
  auto* bmpRow = new QHBoxLayout;
  auto* lbBmpColors = new QLabel(QStringLiteral("Color &depth:"), group);
  CobBMPColors = new QComboBox(group);
  FillColourDepths(CobBMPColors);
  lbBmpColors->setBuddy(CobBMPColors);
  bmpRow->addWidget(lbBmpColors);
  bmpRow->addWidget(CobBMPColors, 1);
  body->addLayout(bmpRow);
  body->addStretch(1);

  group = Page(PageControl, "JPG", "JPG Image Options:", kJpgText, body);
  LbJPGQuality = new QLabel(QStringLiteral("Compression (1..100):"), group);
  body->addWidget(LbJPGQuality);
  TrackBar = new QSlider(Qt::Horizontal, group);
  TrackBar->setRange(1, 100);
  TrackBar->setTickInterval(5);
  TrackBar->setTickPosition(QSlider::TicksBelow);
  body->addWidget(TrackBar);
  auto* ends = new QHBoxLayout;
  ends->addWidget(new QLabel(LabelText("Lower quality,\r\nsmaller file"), group));
  ends->addStretch(1);
  auto* better = new QLabel(LabelText("Better quality,\r\nlarger file"), group);
  better->setAlignment(Qt::AlignRight | Qt::AlignTop);
  ends->addWidget(better);
  body->addLayout(ends);
  ChkJpgProgressive = new QCheckBox(QStringLiteral("Use progressive encoding"), group);
  ChkJpgGrayScale = new QCheckBox(QStringLiteral("Save as grayscale"), group);
  body->addWidget(ChkJpgProgressive);
  body->addWidget(ChkJpgGrayScale);
  body->addStretch(1);

  group = Page(PageControl, "PNG", "PNG Image Options:", kPngText, body);
  auto* grid = new QGridLayout;
  auto* lbPngColors = new QLabel(QStringLiteral("Color &depth:"), group);
  CobPngColors = new QComboBox(group);
  FillColourDepths(CobPngColors);
  lbPngColors->setBuddy(CobPngColors);
  grid->addWidget(lbPngColors, 0, 0);
  grid->addWidget(CobPngColors, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Compression:"), group), 1, 0);
  CobPngCompression = new QComboBox(group);
  // The item index is the compression level itself, so the ten entries must stay in the order 0 to
  // 9.
  CobPngCompression->addItems({QStringLiteral("0 (no compression)"), QStringLiteral("1"),
                               QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                               QStringLiteral("5"), QStringLiteral("6"),
                               QStringLiteral("7 (default compression)"), QStringLiteral("8"),
                               QStringLiteral("9 (maximum compression)")});
  grid->addWidget(CobPngCompression, 1, 1);
  grid->setColumnStretch(1, 1);
  body->addLayout(grid);
  ChkPngInterlaced = new QCheckBox(QStringLiteral("Interlaced (default: off)"), group);
  ChkPngTransparency = new QCheckBox(QStringLiteral("Use background transparency"), group);
  body->addWidget(ChkPngInterlaced);
  body->addWidget(ChkPngTransparency);
  auto* colourRow = new QHBoxLayout;
  LbPngColTransparent = new QLabel(QStringLiteral("Transparent color:"), group);
  PnPngColTransparent = new QWidget(group);
  // The wrapper keeps its size fixed and gives ShowOptions one widget to hide together with the
  // label.
  PnPngColTransparent->setFixedSize(64, 24);
  auto* panelLayout = new QHBoxLayout(PnPngColTransparent);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  ColorPanel = new TFocusPanel(PnPngColTransparent);
  panelLayout->addWidget(ColorPanel);
  colourRow->addWidget(LbPngColTransparent);
  colourRow->addWidget(PnPngColTransparent);
  colourRow->addStretch(1);
  body->addLayout(colourRow);
  body->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BtnOK = new QPushButton(slngDefOkCap, this);
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(slngDefCancelCap, this);
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  layout->addLayout(buttons);
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Connected only now: filling an empty combo already emits currentIndexChanged, and AllClick
  // reads controls that did not exist then. It would also overwrite FOptions with the values of a
  // half-built form.
  for (QComboBox* combo : {CobBMPColors, CobPngColors, CobPngCompression})
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { AllClick(); });
  connect(TrackBar, &QSlider::valueChanged, this, [this] { AllClick(); });
  // Unlike clicked, toggled also fires for setChecked, so ShowOptions has to hold FInUpdate while
  // it sets the boxes.
  for (QCheckBox* box : {ChkJpgProgressive, ChkJpgGrayScale, ChkPngInterlaced, ChkPngTransparency})
    connect(box, &QCheckBox::toggled, this, [this] { AllClick(); });
  connect(ColorPanel, &TFocusPanel::Clicked, this, [this] { ColorPanelClick(); });

  try {
    unit.TranslateComponent(this);
  } catch (const ELanguageError&) {
    // As above: the English captions stay.
  }
}

// AOptions is written in one place, after OK, so Cancel, Escape or closing the window leaves it
// untouched.
bool TfmOptionsImage::Execute(TSaveOptionsImage& AOptions, bool EnableAllPages, QWidget* parent)
{
  TfmOptionsImage form(parent);
  form.Prepare(AOptions, EnableAllPages);
  if (form.exec() != QDialog::Accepted)
    return false;
  AOptions = form.Options();
  return true;
}

// Wraps the JPG record in a default full record, because Execute works on the whole set; only the
// JPG part is copied back, and the filler for the other formats is dropped.
bool TfmOptionsImage::ExecuteJPG(TSaveOptionsJPG& AJPGOptions, QWidget* parent)
{
  TSaveOptionsImage options = kSaveOptionsImageDefault;
  options.SelectedType = vifJPG;
  options.JPG = AJPGOptions;
  if (!Execute(options, false, parent))
    return false;
  AJPGOptions = options.JPG;
  return true;
}

void TfmOptionsImage::Prepare(const TSaveOptionsImage& options, bool enableAllPages)
{
  FOptions = options;
  // Without all pages only the selected one shows, without its tab.
  PageControl->tabBar()->setVisible(enableAllPages);
  // The enum value serves as the page index, so its order must match the tabs BMP, JPG, PNG; a
  // value outside 0 to 2 goes to the nearest page.
  PageControl->setCurrentIndex(std::clamp(int(FOptions.SelectedType), 0, PageControl->count() - 1));
  ShowOptions();
}

// Copies FOptions into the controls. The setters emit change signals, and without the flag a
// change of the BMP combo would make AllClick read the slider and boxes before they were set,
// replacing the loaded values with stale ones.
void TfmOptionsImage::ShowOptions()
{
  FInUpdate = true;
  SetIndexOrLast(CobBMPColors, FOptions.BMP.PixelFormat);
  ChkJpgProgressive->setChecked(FOptions.JPG.Progressive);
  ChkJpgGrayScale->setChecked(FOptions.JPG.GrayScale);
  TrackBar->setValue(FOptions.JPG.Compression);
  // Replaces the placeholder in a copy, so the template keeps its %d for the next call; 80 gives
  // "Compression Quality (1..100): 80 (use 80 or better!)".
  LbJPGQuality->setText(
    QString(slngJPGQuality).replace(QLatin1String("%d"), QString::number(FOptions.JPG.Compression)));
  SetIndexOrLast(CobPngColors, FOptions.PNG.PixelFormat);
  // Differs from the colour depth combos for negative values: -1 selects level 0 here, not the
  // last item; 12 selects 9.
  CobPngCompression->setCurrentIndex(
    std::clamp(FOptions.PNG.Compression, 0, CobPngCompression->count() - 1));
  ChkPngInterlaced->setChecked(FOptions.PNG.Interlaced);
  ChkPngTransparency->setChecked(FOptions.PNG.Transparency);
  QPalette palette = ColorPanel->palette();
  palette.setColor(QPalette::Window, color::ToQColor(FOptions.PNG.TransparentColor));
  ColorPanel->setPalette(palette);
  PnPngColTransparent->setVisible(FOptions.PNG.Transparency);
  LbPngColTransparent->setVisible(FOptions.PNG.Transparency);
  FInUpdate = false;
}

// Serves the combos, the boxes and the slider: whichever changed, it reads all of them and lets
// ShowOptions refresh what depends on them, the quality label and the colour row. SelectedType and
// TransparentColor are not read from a control here and keep their values.
void TfmOptionsImage::AllClick()
{
  if (FInUpdate)
    return;
  FOptions.BMP.PixelFormat = CobBMPColors->currentIndex();
  FOptions.JPG.Compression = TrackBar->value();
  FOptions.JPG.Progressive = ChkJpgProgressive->isChecked();
  FOptions.JPG.GrayScale = ChkJpgGrayScale->isChecked();
  FOptions.PNG.Compression = CobPngCompression->currentIndex();
  FOptions.PNG.PixelFormat = CobPngColors->currentIndex();
  FOptions.PNG.Interlaced = ChkPngInterlaced->isChecked();
  FOptions.PNG.Transparency = ChkPngTransparency->isChecked();
  ShowOptions();
}

void TfmOptionsImage::ColorPanelClick()
{
  if (!FOptions.PNG.Transparency || !PickColor)
    return;
  // The picker works on a local copy, so a cancelled pick that has already changed it does not
  // reach FOptions.
  TColor colour = FOptions.PNG.TransparentColor;
  if (!PickColor(colour))
    return;
  FOptions.PNG.TransparentColor = colour;
  // No signal connected to AllClick follows a colour pick, so the panel's palette is refreshed
  // from here.
  ShowOptions();
}
