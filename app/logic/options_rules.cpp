/*
 * Turns what the preferences dialog shows into what the program stores, and back. A typed text
 * goes through FieldNumber, then through the conversion of its field, which limits the number
 * before it is cast and leaves the final range to the same Correct and Clamp functions that the
 * preferences file uses. The file type part builds rows from the known extensions and later walks
 * them, registering or unregistering each through TSetupAssociations until the user cancels or a
 * registration fails.
 */
#include "app/logic/options_rules.h"

#include "app/logic/preferences.h"
#include "core/controls/message_dlg.h"
#include "imaging/thumbs/folder_scan.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Rounded to the nearest integer, halves to the even one, within [lo, hi]
// before the rounding so that no huge number overflows.
std::int64_t RoundWithin(double value, double lo, double hi)
{
  // nearbyint follows the current rounding mode, by default halves to even: 100.5 gives 100 and
  // 101.5 gives 102.
  return static_cast<std::int64_t>(std::nearbyint(std::clamp(value, lo, hi)));
}

// A double holds both limits exactly, so a value clamped to them still fits the cast to 32 bits.
constexpr double kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr double kInt32Max = std::numeric_limits<std::int32_t>::max();

}  // namespace

// ---- thumbnail sizes

QString ThumbSizeCaption(std::int32_t ASize)
{
  QString caption = QStringLiteral("%1 x %1 pixels").arg(ASize);
  if (ASize == kDefaultThumbSize)
    caption += QStringLiteral(" (default)");
  return caption;
}

int NearestThumbSizeIndex(std::int32_t ASize)
{
  // The strict comparison keeps the earlier size on a tie: 110 is 10 away from both 100 and 120
  // and gives index 3, the 100. The differences are taken in 64 bits, as an extreme ASize would
  // overflow 32.
  int best = 0;
  for (int i = 1; i < int(kThumbSizes.size()); ++i)
    if (std::llabs(std::int64_t(kThumbSizes[i]) - ASize) <
        std::llabs(std::int64_t(kThumbSizes[best]) - ASize))
      best = i;
  return best;
}

// ---- number fields

namespace {

// The locale's decimal separator, no group separators: a field takes back
// what it shows, and its key filter passes no separator of groups.
QLocale FieldLocale()
{
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale;
}

}  // namespace

QString OneDecimalText(double AValue)
{
  return FieldLocale().toString(AValue, 'f', 1);
}

std::optional<double> FieldNumber(const QString& AText)
{
  bool ok = false;
  const double value = FieldLocale().toDouble(AText.trimmed(), &ok);
  // Texts for infinity or "not a number" can parse as well; they are refused here because the
  // clamping in the conversions needs an ordinary number.
  if (!ok || !std::isfinite(value))
    return std::nullopt;
  return value;
}

float CropFactorOfField(double AFactor)
{
  // The rough limit comes before the cast, since a double beyond the range of float has no defined
  // conversion. 250 becomes 100 here and then 10 in CorrectCropFactor.
  return CorrectCropFactor(static_cast<float>(std::clamp(AFactor, 0.0, 100.0)));
}

std::uint32_t CrossFadeMSOfField(double ASeconds)
{
  // 2.5 seconds give 2500; 0.02 seconds give 20, which is raised to 100.
  return static_cast<std::uint32_t>(
      RoundWithin(ASeconds * 1000.0, double(kCrossFadeMinMS), double(kCrossFadeMaxMS)));
}

std::uint32_t SlideShowDelayMSOfField(double ASeconds)
{
  return ClampSlideShowDelay(
      RoundWithin(ASeconds * 1000.0, double(kSlideShowDelayMinMS), double(kSlideShowDelayMaxMS)));
}

std::int32_t ThumbNailPrnSizeOfField(double AMillimetres)
{
  // The first limit only makes the cast to 32 bits possible, the second sets the real range: 36.04
  // mm are 360.4 tenths, stored as 360, while 5 mm are 50 tenths, stored as 100.
  return CorrectThumbNailPrnSize(
      static_cast<std::int32_t>(RoundWithin(AMillimetres * 10.0, kInt32Min, kInt32Max)));
}

std::int32_t ThumbNailPrnOffsetOfField(double AMillimetres)
{
  return CorrectThumbNailPrnOffset(
      static_cast<std::int32_t>(RoundWithin(AMillimetres * 10.0, kInt32Min, kInt32Max)));
}

// ---- pages

QString OptionsHelpTopic(int APageIndex)
{
  switch (APageIndex) {
  case int(TOptionsPage::General): return QStringLiteral("picrova/preferences/PrefGeneral");
  case int(TOptionsPage::Display): return QStringLiteral("picrova/Preferences/PrefDisplay");
  case int(TOptionsPage::More): return QStringLiteral("picrova/Preferences/PrefMore");
  case int(TOptionsPage::Thumbnails): return QStringLiteral("picrova/Preferences/PrefThumbnails");
  case int(TOptionsPage::FileAssos): return QStringLiteral("picrova/Preferences/PrefFileAssos");
  default: return QString();
  }
}

QString NoHelpText()
{
  return QStringLiteral("Sorry, no help available for this topic.");
}

// ---- file associations

QStringList AssociationExtensions()
{
  QStringList extensions;
  GetGraphicExtensions(extensions);
  extensions.removeIf(
      [](const QString& e) { return e.compare(QLatin1String("ico"), Qt::CaseInsensitive) == 0; });
  return extensions;
}

std::vector<TAssociationRow> AssociationRows(const QStringList& AExtensions,
                                             TSetupAssociations& AAssociations)
{
  std::vector<TAssociationRow> rows;
  rows.reserve(std::size_t(AExtensions.size()));
  // The associations are asked with the leading dot, while the row keeps the bare extension;
  // RegisterCheckedExtensions adds the dot again.
  for (const QString& extension : AExtensions)
    rows.push_back({extension, GetGraphicDescription(extension),
                    AAssociations.IsRegistered(u'.' + extension)});
  return rows;
}

QString AssociationConfirmText(const TAssociationRow& ARow)
{
  return QStringLiteral("Please confirm:\rAre you sure ou want to associate all files with extension\r") +
         u'.' + ARow.Extension + QStringLiteral(" (") + ARow.Description + QStringLiteral(")") +
         u'\r' + QStringLiteral("to Orvane Picrova?");
}

QString AssociationFailedText()
{
  return QStringLiteral(
      "Could not register file formats.\rPlease check your user rights to modify the settings file");
}

TAssociationWalk RegisterCheckedExtensions(const std::vector<TAssociationRow>& ARows,
                                           TSetupAssociations& AAssociations)
{
  TAssociationWalk walk;
  bool yesToAll = false;
  for (const TAssociationRow& row : ARows) {
    const QString extension = u'.' + row.Extension;
    // Unchecked rows are unregistered without a question, and only those for which the call
    // returns true are counted.
    if (!row.Checked) {
      if (AAssociations.UnregisterExtension(extension))
        ++walk.Unregistered;
      continue;
    }
    if (!yesToAll) {
      const int answer = ShowMessageDlg(AssociationConfirmText(row), mtConfirmation,
                                        mbYes | mbNo | mbCancel | mbYesToAll, 0);
      if (answer == mrNo)
        continue;
      if (answer == mrYesToAll)
        yesToAll = true;
      else if (answer != mrYes) {
        // Any answer but Yes, No and Yes to All counts as Cancel. Rows already handled stay as
        // they are, and the rows after this one are neither registered nor unregistered.
        walk.Cancelled = true;
        break;
      }
    }
    if (!AAssociations.RegisterExtension(extension)) {
      ShowMessageDlg(AssociationFailedText(), mtError, mbOK, 0);
      walk.Failed = true;
      break;
    }
    ++walk.Registered;
  }
  // Runs after a cancelled or failed walk too, if an earlier row was registered: Yes, No, Cancel
  // on three checked rows leaves Registered at 1 and still gets here. A failure is only logged and
  // does not set Failed.
  if (walk.Registered > 0 && !AAssociations.RegisterShellIntegration())
    qWarning("Preferences: the shell integration is incomplete");
  return walk;
}
