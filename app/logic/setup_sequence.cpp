/*
 * Holds the setup's page order and what its pages read and write, without any widgets.
 * RunSetupSequence shows pages until NextSetupPage gives none; it stores nothing itself, and the
 * choices are written by the separate functions for layout, file types and shortcuts. Settings and
 * associations are reached through the store and association objects passed in. File types and
 * shortcuts travel as bit masks, where bit i of the file types is the entry i of SetupFileTypes.
 * ApplyStartupSetup ties the setup to the program's start through its hooks.
 */
#include "app/logic/setup_sequence.h"

#include "app/logic/shell_integration.h"
#include "core/files/file_associate.h"
#include "core/files/shell_helpers.h"
#include "core/system/user_registry.h"


#include <array>

namespace {

const QString kActivePageIndex = QStringLiteral("ActivePageIndex");
const QString kDisplayMode = QStringLiteral("DisplayMode");

// The display modes the layout page writes.
constexpr std::int32_t kDefaultLayoutMode = 1;
constexpr std::int32_t kFlippedThumbsMode = 3;

}  // namespace

// ---- the sequence

std::optional<TSetupPage> NextSetupPage(TSetupPage APage, TW2KUserSelection AAnswer)
{
  // An empty result ends the sequence, both for Cancel and after the last page; the caller tells
  // the two apart by the answer, not by the page.
  switch (APage) {
  case TSetupPage::Language:
    // The language page has no Back: anything but Cancel goes on.
    if (AAnswer == usCancel)
      return std::nullopt;
    return TSetupPage::Layout;
  case TSetupPage::Layout:
    if (AAnswer == usCancel)
      return std::nullopt;
    return AAnswer == usBack ? TSetupPage::Language : TSetupPage::FileAssos;
  case TSetupPage::FileAssos:
    if (AAnswer == usCancel)
      return std::nullopt;
    return AAnswer == usBack ? TSetupPage::Layout : TSetupPage::Desktop;
  case TSetupPage::Desktop:
    if (AAnswer == usBack)
      return TSetupPage::FileAssos;
    // The last page: Cancel and going on both end the sequence here.
    return std::nullopt;
  }
  // Reached only by a value outside the enumeration.
  return std::nullopt;
}

TW2KUserSelection RunSetupSequence(const std::function<TW2KUserSelection(TSetupPage)>& AShowPage)
{
  std::optional<TSetupPage> page = TSetupPage::Language;
  TW2KUserSelection answer = usCancel;
  while (page) {
    answer = AShowPage(*page);
    page = NextSetupPage(*page, answer);
  }
  // The answer given on the page that ended the sequence, so a Cancel on any page comes out as
  // usCancel. The initial value is always overwritten, since the first page is always shown.
  return answer;
}

// ---- the store

TAppSetupStore::TAppSetupStore(QString AApplication)
    : FApplication(AApplication.isEmpty() ? ApplicationTitle() : std::move(AApplication))
{
}

std::int32_t TAppSetupStore::ReadInteger(const QString& AName, std::int32_t ADefault) const
{
  return ReadAppRegInteger(FApplication, AName, ADefault);
}

void TAppSetupStore::WriteInteger(const QString& AName, std::int32_t AValue)
{
  // A store that cannot be written keeps the old layout; the setup goes on.
  if (!WriteAppRegInteger(FApplication, AName, AValue))
    qWarning("Setup: \"%s\" not written", qPrintable(AName));
}

// ---- the layout page

TSetupLayout PreselectLayout(const TSetupStore& AStore)
{
  // Only ActivePageIndex is read: a missing value counts as 0 and preselects slFlippedThumbs,
  // whatever DisplayMode holds.
  return AStore.ReadInteger(kActivePageIndex, 0) != 0 ? slMusicExplorer : slFlippedThumbs;
}

void WriteLayout(TSetupStore& AStore, TSetupLayout ALayout)
{
  if (ALayout == slMusicExplorer) {
    // DisplayMode is left alone, so the mode stored before survives this choice.
    AStore.WriteInteger(kActivePageIndex, 1);
    return;
  }
  AStore.WriteInteger(kActivePageIndex, 0);
  AStore.WriteInteger(kDisplayMode, ALayout == slFlippedThumbs ? kFlippedThumbsMode : kDefaultLayoutMode);
}

// ---- the file-association page

std::span<const TSetupFileType> SetupFileTypes()
{
  // The position in this table is the bit in the masks of RegisteredFileTypes and
  // RegisterFileTypes, so both sides of a mask must use the same order. CheckedFrom alone decides
  // whether a box starts ticked, while Extensions lists what a ticked box registers: the JPG box
  // looks up ".jpg" but registers three extensions. The table is static, so the returned span
  // stays valid.
  static const std::array<TSetupFileType, 4> types = {{
      {QStringLiteral("BMP: Windows Bitmaps"), QStringLiteral(".bmp"), {QStringLiteral(".bmp")}},
      {QStringLiteral("JPG: Images"), QStringLiteral(".jpg"),
       {QStringLiteral(".jpg"), QStringLiteral(".jpe"), QStringLiteral(".jpeg")}},
      {QStringLiteral("PNG: Portable network graphic images"), QStringLiteral(".png"),
       {QStringLiteral(".png")}},
      // Registered in lower case and looked up in upper case: the model's
      // key names compare ignoring case, so the box finds it.
      {QStringLiteral("TIF: Tagged image file format images"), QStringLiteral(".TIF"),
       {QStringLiteral(".tif")}},
  }};
  return types;
}

bool TDesktopAssociations::IsRegistered(const QString& AExtension)
{
  return TRegFileAssociate().CheckExtensionRegistered(ShellProgramId(), AExtension);
}

bool TDesktopAssociations::RegisterExtension(const QString& AExtension)
{
  return TRegFileAssociate().RegisterExtension(ShellProgramId(), AExtension);
}

bool TDesktopAssociations::UnregisterExtension(const QString& AExtension)
{
  return TRegFileAssociate().UnregisterExtension(ShellProgramId(), AExtension);
}

bool TDesktopAssociations::RegisterShellIntegration()
{
  // The leading "::" picks the free function; without it the method would call itself without end.
  return ::RegisterShellIntegration();
}

std::uint32_t RegisteredFileTypes(TSetupAssociations& AAssociations)
{
  // With only the BMP and PNG types registered, bits 0 and 2 are set and the result is 5.
  std::uint32_t bits = 0;
  const std::span<const TSetupFileType> types = SetupFileTypes();
  for (std::size_t i = 0; i < types.size(); ++i)
    if (AAssociations.IsRegistered(types[i].CheckedFrom))
      bits |= std::uint32_t(1) << i;
  return bits;
}

void RegisterFileTypes(std::uint32_t AChecked, TSetupAssociations& AAssociations)
{
  const std::span<const TSetupFileType> types = SetupFileTypes();
  bool any = false;
  for (std::size_t i = 0; i < types.size(); ++i) {
    // A clear bit only skips the type: an association that exists already is not removed. A mask
    // of 2 registers ".jpg", ".jpe" and ".jpeg" and nothing else.
    if (!(AChecked & (std::uint32_t(1) << i)))
      continue;
    any = true;
    // Failures are not shown here; the association model has logged them.
    for (const QString& extension : types[i].Extensions)
      if (!AAssociations.RegisterExtension(extension))
        qWarning("Setup: %s not associated", qPrintable(extension));
  }
  // Done once after all types, and not at all when no box was ticked. It also runs when some
  // extensions failed, because the flag records the ticks and not the successes.
  if (any && !AAssociations.RegisterShellIntegration())
    qWarning("Setup: the shell integration is incomplete");
}

// ---- the shortcut page

std::uint32_t MissingShortcuts(const QString& ALinkName)
{
  // A set bit means the shortcut is not there yet, the opposite sense of the mask CreateShortcuts
  // returns.
  std::uint32_t bits = 0;
  if (!ShellLinkExists(kDesktopLinkKind, ALinkName))
    bits |= kShortcutDesktop;
  if (!ShellLinkExists(kProgramsLinkKind, ALinkName))
    bits |= kShortcutPrograms;
  return bits;
}

std::uint32_t CreateShortcuts(std::uint32_t AChecked, const QString& AProgram, const QString& ALinkName)
{
  // Collects only what was really written: a bit is added after CreateShellLink has returned, so a
  // link that throws stays out of the result.
  std::uint32_t written = 0;
  // The shortcuts show the program's icon, which must be there first.
  if ((AChecked & (kShortcutDesktop | kShortcutPrograms)) && !InstallProgramIcon())
    qWarning("Setup: the program's icon is incomplete");
  for (const auto& [bit, kind] : {std::pair{kShortcutDesktop, kDesktopLinkKind},
                                  std::pair{kShortcutPrograms, kProgramsLinkKind}}) {
    if (!(AChecked & bit))
      continue;
    try {
      CreateShellLink(kind, AProgram, QString(), QString(), ALinkName, ProgramIconName());
      written |= bit;
    } catch (const EShellLinkError& e) {
      // The setup reports no shortcut failure; the other place is still tried.
      qWarning("Setup: %s", e.what());
    }
  }
  return written;
}

// ---- start-up

TFirstStart ApplyStartupSetup(const QString& AApplication, bool ASetupSwitch,
                              const TStartupSetupHooks& AHooks)
{
  TFirstStart first = ApplyFirstStartRule(AApplication, ASetupSwitch);
  // The hook is optional. It is called before the setup runs, so the entry does not depend on how
  // the user leaves the pages.
  if (first.WriteUninstallEntry() && AHooks.WriteUninstallEntry)
    AHooks.WriteUninstallEntry();
  // From here FSwSetup no longer says that a setup is wanted but what RunSetup returned. It is
  // true only when the setup was wanted and the hook returned true; a missing hook gives false.
  if (first.FSwSetup)
    first.FSwSetup = AHooks.RunSetup && AHooks.RunSetup();
  return first;
}
