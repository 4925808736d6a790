#pragma once
// The rules of the first-run setup, free of its windows: which page follows
// which answer, what the layout page preselects and writes, which file types
// and shortcuts are offered and what their Next does, and the start-up rule
// that runs the setup.
#include "app/logic/first_start.h"
#include "app/logic/wizard_selection.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

// ---- the sequence

enum class TSetupPage { Language, Layout, FileAssos, Desktop };

// The page an answer leads to; none when the setup ends there.
[[nodiscard]] std::optional<TSetupPage> NextSetupPage(TSetupPage APage, TW2KUserSelection AAnswer);

// Shows the pages one after another from the language page, each by
// AShowPage, until one answer ends the setup; that last answer is returned.
TW2KUserSelection RunSetupSequence(const std::function<TW2KUserSelection(TSetupPage)>& AShowPage);

// ---- the settings the setup reads and writes

// The values of the application key that the layout page works on.
class TSetupStore {
 public:
  virtual ~TSetupStore() = default;
  [[nodiscard]] virtual std::int32_t ReadInteger(const QString& AName, std::int32_t ADefault) const = 0;
  virtual void WriteInteger(const QString& AName, std::int32_t AValue) = 0;
};

// The application key of the settings store (an empty name: the title).
class TAppSetupStore : public TSetupStore {
 public:
  explicit TAppSetupStore(QString AApplication = QString());
  [[nodiscard]] std::int32_t ReadInteger(const QString& AName, std::int32_t ADefault) const override;
  void WriteInteger(const QString& AName, std::int32_t AValue) override;

 private:
  QString FApplication;
};

// ---- the layout page

// The layout radio buttons Rad0..Rad2.
enum TSetupLayout { slDefault = 0, slFlippedThumbs = 1, slMusicExplorer = 2 };

// The music explorer when "ActivePageIndex" is not 0, else the flipped
// thumbnails, whatever "DisplayMode" holds.
[[nodiscard]] TSetupLayout PreselectLayout(const TSetupStore& AStore);
// Next: the music explorer sets "ActivePageIndex" 1; the others set it 0
// and "DisplayMode" 1 (default) or 3 (flipped thumbnails).
void WriteLayout(TSetupStore& AStore, TSetupLayout ALayout);

// ---- the file-association page

struct TSetupFileType {
  QString Text;            // the check box
  QString CheckedFrom;     // the extension whose owner checks the box
  QStringList Extensions;  // registered on Next
};
// BMP, JPG, PNG and TIF, in the page's order (bit i is box i).
[[nodiscard]] std::span<const TSetupFileType> SetupFileTypes();

// The desktop's file types as the setup and the preferences need them.
// Extensions are given with their dot.
class TSetupAssociations {
 public:
  virtual ~TSetupAssociations() = default;
  // Whether the program owns the extension.
  [[nodiscard]] virtual bool IsRegistered(const QString& AExtension) = 0;
  // True when the program owns the extension now.
  virtual bool RegisterExtension(const QString& AExtension) = 0;
  // True when the program owned it and gave it back.
  virtual bool UnregisterExtension(const QString& AExtension) = 0;
  // True when every verb of the program was written.
  virtual bool RegisterShellIntegration() = 0;
};

// The association model of core with its desktop mirror, for "orvane.image".
class TDesktopAssociations : public TSetupAssociations {
 public:
  [[nodiscard]] bool IsRegistered(const QString& AExtension) override;
  bool RegisterExtension(const QString& AExtension) override;
  bool UnregisterExtension(const QString& AExtension) override;
  bool RegisterShellIntegration() override;
};

// The boxes checked at the start: bit i when type i's extension is ours.
[[nodiscard]] std::uint32_t RegisteredFileTypes(TSetupAssociations& AAssociations);
// Next: with any box checked, the checked types' extensions and then the
// shell integration once. Unchecked types lose nothing.
void RegisterFileTypes(std::uint32_t AChecked, TSetupAssociations& AAssociations);

// ---- the shortcut page

// The desktop box is bit 0, the Programs box bit 1.
inline constexpr std::uint32_t kShortcutDesktop = 1;
inline constexpr std::uint32_t kShortcutPrograms = 2;

// The boxes checked at the start: each place that holds no shortcut named
// ALinkName yet.
[[nodiscard]] std::uint32_t MissingShortcuts(const QString& ALinkName);
// Next: a shortcut named ALinkName to AProgram (no arguments, no
// description, the program's icon, installed first) in each checked place.
// A place that cannot be written is passed over; the bits of the shortcuts
// written are returned.
std::uint32_t CreateShortcuts(std::uint32_t AChecked, const QString& AProgram,
                              const QString& ALinkName);

// ---- start-up

struct TStartupSetupHooks {
  std::function<void()> WriteUninstallEntry;
  // Runs the setup; true when the user completed it.
  std::function<bool()> RunSetup;
};

// The first-start rule of ApplyFirstStartRule, then the uninstall entry
// where it asks for one, then the setup whenever FSwSetup holds. FSwSetup
// stays only when the user completed the setup.
TFirstStart ApplyStartupSetup(const QString& AApplication, bool ASetupSwitch,
                              const TStartupSetupHooks& AHooks);
