/*
 * Shows image values in a modal two-column dialog and hands the raw lines on as a text listing.
 * Execute stores the file name and lines, has Fill turn them into rows through TExifInfo, and then
 * blocks until the window closes. BtnDetailsClick reads the stored lines, not the rows, formats
 * them with ExifListingLines and calls the replaceable ShowListing function.
 */
#include "imaging/ui/exif_window.h"

#include "core/language/language_manager.h"
#include "imaging/exif_info.h"
#include "imaging/ui/exif_listing.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kExifUnitId = QStringLiteral("fmexif");

// A full piece makes a listing line of 29 + 2 + 48 = 79 characters, as long as the name fits its
// width.
constexpr int kNameWidth = 29;
constexpr int kPieceLength = 48;
constexpr int kValueColumnWidth = 140;

QString ListingLine(const QString& name, const QString& value)
{
  // rightJustified pads but does not cut here, so a longer name stays whole and pushes its value
  // to the right.
  return name.rightJustified(kNameWidth, u' ') + QStringLiteral(": ") + value;
}

}  // namespace

QStringList ExifListingLines(const QStringList& AList)
{
  QStringList lines;
  for (const QString& line : AList) {
    // Only the first equals sign splits, so "A=b=c" gives the value "b=c"; a line without one is
    // all name and gets the placeholder value.
    const qsizetype equals = line.indexOf(u'=');
    const QString name = equals < 0 ? line : line.left(equals);
    QString value = equals < 0 ? QString() : line.mid(equals + 1);
    if (value.isEmpty())
      value = QStringLiteral("[Unsupported]");
    if (value.size() <= kPieceLength) {
      lines.append(ListingLine(name, value));
      continue;
    }
    // A value of 100 characters becomes pieces of 48, 48 and 4; the later lines carry 29 blanks
    // before the colon.
    for (qsizetype at = 0; at < value.size(); at += kPieceLength)
      lines.append(ListingLine(at == 0 ? name : QString(), value.mid(at, kPieceLength)));
  }
  return lines;
}

TfmExifInfo::TfmExifInfo(QWidget* parent) : QDialog(parent), ShowListing(ShowExifListing)
{
  setWindowTitle(QStringLiteral("EXIF Image Information"));
  setMinimumSize(360, 300);
  TLanguagesManager::TTranslateList& unit = LanguagesManager().UnitTranslation(kExifUnitId);
  unit.RegVars(ExifTexts());
  try {
    unit.TranslateVars();
  } catch (const ELanguageError&) {
    // A language without this window's unit leaves its texts in English.
  }

  auto* layout = new QVBoxLayout(this);
  LvExfProperties = new QTreeWidget(this);
  LvExfProperties->setObjectName(QStringLiteral("LvExfProperties"));
  LvExfProperties->setColumnCount(2);
  LvExfProperties->setHeaderLabels(
    {ExifText(TExifText::Property), ExifText(TExifText::Value)});
  LvExfProperties->setRootIsDecorated(false);
  LvExfProperties->setSelectionBehavior(QAbstractItemView::SelectRows);
  LvExfProperties->setSelectionMode(QAbstractItemView::SingleSelection);
  LvExfProperties->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LvExfProperties->header()->setStretchLastSection(true);
  LvExfProperties->setColumnWidth(1, kValueColumnWidth);
  layout->addWidget(LvExfProperties, 1);

  auto* buttons = new QHBoxLayout;
  BtnDetails = new QPushButton(QStringLiteral("More..."), this);
  BtnDetails->setObjectName(QStringLiteral("BtnDetails"));
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
  // one.
  BtnDetails->setAutoDefault(false);
  BtnClose = new QPushButton(QStringLiteral("Close"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnClose->setAutoDefault(false);
  buttons->addWidget(BtnDetails);
  buttons->addStretch(1);
  buttons->addWidget(BtnClose);
  layout->addLayout(buttons);

  // Escape rejects a QDialog already, as the cancel button would.
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnDetails, &QPushButton::clicked, this, [this] { BtnDetailsClick(); });

  // Once the controls exist, so that their captions are translated too.
  try {
    unit.TranslateComponent(this);
  } catch (const ELanguageError&) {
    // As above: English stays.
  }
}

// Defined here because the unique_ptr needs the complete TExifInfo to delete it, and the header
// only declares that class.
TfmExifInfo::~TfmExifInfo() = default;

void TfmExifInfo::Fill(const QStringList& AList)
{
  FExifInfo = std::make_unique<TExifInfo>(AList);
  LvExfProperties->clear();
  for (const QString& line : FExifInfo->Lines()) {
    const qsizetype equals = line.indexOf(u'=');
    auto* item = new QTreeWidgetItem(LvExfProperties);
    item->setText(0, line.left(equals));
    item->setText(1, line.mid(equals + 1));
  }
  // The captions decide the first column; the values take the rest.
  LvExfProperties->resizeColumnToContents(0);
}

void TfmExifInfo::Execute(const QString& AFileName, const QStringList& AList)
{
  FFileName = AFileName;
  FExifLines = AList;
  Fill(AList);
  // Tested on each run, since ShowListing is public and may have been replaced or emptied after
  // construction.
  BtnDetails->setEnabled(bool(ShowListing));
  exec();
  // The parsed values live for one run only; the name and lines stay until the next Execute.
  FExifInfo.reset();
}

void TfmExifInfo::BtnDetailsClick()
{
  if (!ShowListing)
    return;
  // A copy: the listing may outlive a change of the window's lines.
  const QStringList lines = FExifLines;
  ShowListing(QFileInfo(FFileName).fileName(), ExifListingLines(lines));
}
