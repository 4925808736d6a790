#pragma once
// Which program and build is running and on which system: the product name,
// the build date with the release and version texts made from it, the
// version number and support addresses set at start-up, and a short report
// of the operating system, memory, processor cores and locales.
//
// Linux programs carry no version resource: the product name is the
// application's name (QCoreApplication::applicationName) unless set. The
// system report reads /etc/os-release (PRETTY_NAME), uname(2),
// /proc/meminfo, the system locale of /etc/default/locale or
// /etc/locale.conf, and the user's locale from the environment.
#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <memory>

namespace ovinfo {

struct TBuildDate {
  std::uint16_t Year = 0;
  std::uint8_t Month = 0;
  std::uint8_t Day = 0;
};

// The date this unit was compiled, unless set.
TBuildDate GetBuildDate();
void SetBuildDate(int year, int month, int day);
// "2020.0427.1"; without the century "20.0427.1"; "R2020.0427.1".
QString GetBuildDateText();
QString GetBuildDateShort();
QString GetReleaseText();

// Read once (from the application's name) and cached; SetProductName
// replaces it.
QString GetProductName();
void SetProductName(const QString& name);
// Name (the product name when empty), a space and the release text.
QString GetProductRelease(const QString& Name);

void SetVersionNumber(const QString& Text);
QString GetVersionNumber();
void SetSupportMailAddress(const QString& Text);
QString GetSupportMailAddress();
void SetSupportWebAddress(const QString& Text);
QString GetSupportWebAddress();
void SetUpdateWebAddress(const QString& Text);
QString GetUpdateWebAddress();
// Without a version number the release text; else "V5.72 (Build: 20.0427.1)"
// with the build, "V5.72" without.
QString GetVersionText(bool WithBuild);

// "Debian GNU/Linux 12 (bookworm) (Version 6.1 Build 0, 64-bit)": the
// distribution's name, then the kernel's major and minor version and its
// patch level as the build number.
QString SystemOSVersionText();
// "15,872.4 MB, 23% in use." in the user's number format; "<na>." when
// the system does not tell.
QString SystemMemoryStatusText();

// Where the reports (support mail, program information) take the system's
// name and its memory from. The memory in use changes from one reading to
// the next, so a check of a report puts in a source of fixed texts.
class TSystemStatusSource {
public:
  virtual ~TSystemStatusSource() = default;
  [[nodiscard]] virtual QString OSVersionText() const = 0;
  [[nodiscard]] virtual QString MemoryStatusText() const = 0;
};
// Installs the source (none: the live figures above); returns the one before.
std::shared_ptr<const TSystemStatusSource> SetSystemStatusSource(
    std::shared_ptr<const TSystemStatusSource> source);
// The installed source's texts, else the live figures.
QString GetOSVersionText();
QString GetMemoryStatusText();
int GetProcessorCount();
// The four report lines, joined by CR LF.
QString GetSystemInfoText();

// A provider of an additional information text; none is registered unless
// someone sets one.
class TAdditionalInfoProvider {
public:
  virtual ~TAdditionalInfoProvider() = default;
  [[nodiscard]] virtual QString GetInfoText() const = 0;
};
void SetAdditionalInfoProvider(std::unique_ptr<TAdditionalInfoProvider> provider);
// The provider's text trimmed, empty without a provider.
QString GetAdditionalInfoText();
bool HasAdditionalInfoText();

// The pieces of the report from their sources, for any input.
QString OsReleasePrettyName(const QByteArray& osRelease);
QString OSVersionTextFrom(const QString& systemName, const QString& kernelRelease,
                          const QString& machine);
QString MemoryStatusTextFrom(const QByteArray& meminfo, const QLocale& locale);
QString LocaleLineText(const QLocale& system, const QLocale& user);

}  // namespace ovinfo
