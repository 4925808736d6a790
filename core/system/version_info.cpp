/*
 * Supplies the product, build and system texts a program can show about itself and the machine.
 * The values a program can set live in one TInfoState, reached through WithState, which holds its
 * lock for the length of one access and hands back a copy. The system texts are read from Linux
 * files and calls at each request, unless an installed TSystemStatusSource answers for the OS and
 * memory lines. Parsing is kept apart from reading: the ...From functions work on text passed to
 * them. GetSystemInfoText joins the machine's figures into one block.
 */
#include "core/system/version_info.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <sys/utsname.h>
#include <unistd.h>

namespace ovinfo {

namespace {

// The lock guards every other field here. It is not recursive, so code run under it must not call
// a function that takes it again.
struct TInfoState {
  std::mutex lock;
  TBuildDate buildDate;
  // Unset until the name is first asked for or set, which keeps "not known yet" apart from a name
  // that is empty.
  std::optional<QString> productName;
  QString versionNumber;
  QString supportMail;
  QString supportWeb;
  QString updateWeb;
  std::unique_ptr<TAdditionalInfoProvider> provider;
  // Shared rather than unique because callers go on using the source after the lock is released.
  std::shared_ptr<const TSystemStatusSource> systemStatus;

  TInfoState()
  {
    // __DATE__ is "Mmm dd yyyy".
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char* date = __DATE__;
    // The offset of the month's name gives its number: "Mar" starts at 6, and 6 / 3 + 1 = 3.
    const char* found = std::strstr(kMonths, std::string(date, 3).c_str());
    buildDate.Month = static_cast<std::uint8_t>(found ? (found - kMonths) / 3 + 1 : 1);
    // A day below 10 is padded with a space, as in "Mar  7 2024"; atoi skips leading blanks and
    // stops at the first character that is no digit.
    buildDate.Day = static_cast<std::uint8_t>(std::atoi(date + 4));
    buildDate.Year = static_cast<std::uint16_t>(std::atoi(date + 7));
  }
};

TInfoState& State()
{
  // Built at the first use, which the language makes safe between threads, so start-up code may
  // call the setters in any order.
  static TInfoState state;
  return state;
}

// Runs f on the program-wide values under their lock.
template <class F>
auto WithState(F&& f)
{
  // The plain auto return type yields a value, never a reference, so nothing guarded escapes the
  // lock.
  TInfoState& state = State();
  std::lock_guard guard(state.lock);
  return f(state);
}

// System files are small; anything past this is not what we look for.
QByteArray ReadSmallFile(const char* path, qint64 limit = 64 * 1024)
{
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  // Reading up to a limit does not depend on the file's size, which is reported as 0 for files
  // under /proc.
  return file.read(limit);
}

// The value of KEY in a file of shell-style assignments (os-release,
// locale.conf): bare, in single quotes, or in double quotes with backslash
// escapes. Empty when the key is missing.
QString ShellValue(const QByteArray& text, const QByteArray& key)
{
  // The loop runs to the end of the text, so the last assignment of a key wins, as it would in a
  // shell.
  QString result;
  for (QByteArray line : text.split('\n')) {
    line = line.trimmed();
    // The '=' right behind the key keeps LANG from matching a LANGUAGE line; the length is tested
    // first so that the index stays in range.
    if (line.isEmpty() || line.startsWith('#') || !line.startsWith(key) ||
        line.size() <= key.size() || line[key.size()] != '=')
      continue;
    const QByteArray raw = line.mid(key.size() + 1).trimmed();
    QByteArray value;
    if (!raw.isEmpty() && (raw.front() == '"' || raw.front() == '\'')) {
      const char quote = raw.front();
      for (qsizetype i = 1; i < raw.size() && raw[i] != quote; ++i) {
        // Only a quote, backslash, dollar sign or backtick loses its backslash; in front of other
        // characters the backslash is kept. Text after the closing quote is dropped.
        if (quote == '"' && raw[i] == '\\' && i + 1 < raw.size() &&
            std::strchr("\"\\$`", raw[i + 1]))
          ++i;
        value += raw[i];
      }
    } else {
      value = raw;
    }
    result = QString::fromUtf8(value);
  }
  return result;
}

// The leading number of a version part ("1-18" gives 1), 0 without one.
int LeadingNumber(const QString& part)
{
  int value = 0;
  for (const QChar c : part) {
    // Stopping above 100000000 keeps the result within int: the largest step gives 100000000 * 10
    // + 9.
    if (!c.isDigit() || value > 100000000)
      break;
    value = value * 10 + c.digitValue();
  }
  return value;
}

QLocale SystemDefaultLocale()
{
  // The first file with a LANG entry decides. The encoding is cut off, so "de_DE.UTF-8" becomes
  // "de_DE"; with no entry at all the C locale is used.
  for (const char* path : {"/etc/default/locale", "/etc/locale.conf"}) {
    const QString lang = ShellValue(ReadSmallFile(path), "LANG");
    if (!lang.isEmpty())
      return QLocale(lang.section(u'.', 0, 0));
  }
  return QLocale::c();
}

}  // namespace

TBuildDate GetBuildDate()
{
  return WithState([&](TInfoState& s) { return s.buildDate; });
}

void SetBuildDate(int year, int month, int day)
{
  // The casts keep just the low 16 or 8 bits, so the caller has to pass a real calendar date.
  WithState([&](TInfoState& s) {
    s.buildDate = {static_cast<std::uint16_t>(year), static_cast<std::uint8_t>(month),
                   static_cast<std::uint8_t>(day)};
  });
}

QString GetBuildDateText()
{
  const TBuildDate d = GetBuildDate();
  // 7 March 2024 gives "2024.0307.1". The year is padded to four digits, which lets
  // GetBuildDateShort drop the century by cutting two characters: "24.0307.1".
  return QStringLiteral("%1.%2%3.%4")
      .arg(d.Year, 4, 10, QLatin1Char('0'))
      .arg(d.Month, 2, 10, QLatin1Char('0'))
      .arg(d.Day, 2, 10, QLatin1Char('0'))
      .arg(1);
}

QString GetBuildDateShort()
{
  return GetBuildDateText().mid(2);
}

QString GetReleaseText()
{
  return u'R' + GetBuildDateText();
}

QString GetProductName()
{
  return WithState([](TInfoState& s) {
    // The first call fixes the answer, even an empty one when there is no application object yet.
    // Later changes of the application name are not seen; SetProductName still replaces it.
    if (!s.productName)
      s.productName =
          QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
    return *s.productName;
  });
}

void SetProductName(const QString& name)
{
  WithState([&](TInfoState& s) { s.productName = name; });
}

QString GetProductRelease(const QString& Name)
{
  return (Name.isEmpty() ? GetProductName() : Name) + u' ' + GetReleaseText();
}

void SetVersionNumber(const QString& Text)
{
  WithState([&](TInfoState& s) { s.versionNumber = Text; });
}

QString GetVersionNumber()
{
  return WithState([&](TInfoState& s) { return s.versionNumber; });
}

void SetSupportMailAddress(const QString& Text)
{
  WithState([&](TInfoState& s) { s.supportMail = Text; });
}

QString GetSupportMailAddress()
{
  return WithState([&](TInfoState& s) { return s.supportMail; });
}

void SetSupportWebAddress(const QString& Text)
{
  WithState([&](TInfoState& s) { s.supportWeb = Text; });
}

QString GetSupportWebAddress()
{
  return WithState([&](TInfoState& s) { return s.supportWeb; });
}

void SetUpdateWebAddress(const QString& Text)
{
  WithState([&](TInfoState& s) { s.updateWeb = Text; });
}

QString GetUpdateWebAddress()
{
  return WithState([&](TInfoState& s) { return s.updateWeb; });
}

QString GetVersionText(bool WithBuild)
{
  const QString number = GetVersionNumber();
  // Without a version number the release text stands in, whatever WithBuild says.
  if (number.isEmpty())
    return GetReleaseText();
  if (WithBuild)
    return QStringLiteral("V%1 (Build: %2)").arg(number, GetBuildDateShort());
  return u'V' + number;
}

QString OsReleasePrettyName(const QByteArray& osRelease)
{
  return ShellValue(osRelease, "PRETTY_NAME");
}

QString OSVersionTextFrom(const QString& systemName, const QString& kernelRelease,
                          const QString& machine)
{
  // "6.1.0-18-amd64" splits into "6", "1" and "0-18-amd64", giving version 6.1 build 0. Missing
  // parts count as 0.
  const QStringList parts = kernelRelease.split(u'.');
  const int major = parts.size() > 0 ? LeadingNumber(parts[0]) : 0;
  const int minor = parts.size() > 1 ? LeadingNumber(parts[1]) : 0;
  const int build = parts.size() > 2 ? LeadingNumber(parts[2]) : 0;
  // Names such as x86_64 and aarch64 contain "64"; s390x is a 64-bit machine whose name does not.
  const bool is64 = machine.contains(QLatin1String("64")) || machine == u"s390x";
  return QStringLiteral("%1 (Version %2.%3 Build %4, %5-bit)")
      .arg(systemName)
      .arg(major)
      .arg(minor)
      .arg(build)
      .arg(is64 ? QStringLiteral("64") : QStringLiteral("32"));
}

// The live figures, read anew each time.
QString SystemOSVersionText()
{
  QString name = OsReleasePrettyName(ReadSmallFile("/etc/os-release"));
  if (name.isEmpty())
    name = OsReleasePrettyName(ReadSmallFile("/usr/lib/os-release"));
  struct utsname u {};
  // If uname fails, the empty release and machine texts come out as version 0.0 build 0, 32-bit.
  const bool haveUname = ::uname(&u) == 0;
  if (name.isEmpty())
    name = haveUname ? QString::fromUtf8(u.sysname) : QStringLiteral("Linux");
  return OSVersionTextFrom(name, haveUname ? QString::fromUtf8(u.release) : QString(),
                           haveUname ? QString::fromUtf8(u.machine) : QString());
}

QString MemoryStatusTextFrom(const QByteArray& meminfo, const QLocale& locale)
{
  std::optional<double> total, available;
  double free = 0, buffers = 0, cached = 0;
  for (const QByteArray& line : meminfo.split('\n')) {
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
      continue;
    const QByteArray key = line.left(colon);
    // From "MemTotal:  819200 kB" this keeps "819200"; lines whose value is not a whole number are
    // skipped.
    QByteArray rest = line.mid(colon + 1).trimmed();
    const qsizetype space = rest.indexOf(' ');
    if (space >= 0)
      rest = rest.left(space);
    bool ok = false;
    const qulonglong kb = rest.toULongLong(&ok);
    if (!ok)
      continue;
    const double value = static_cast<double>(kb);
    if (key == "MemTotal")
      total = value;
    else if (key == "MemAvailable")
      available = value;
    else if (key == "MemFree")
      free = value;
    else if (key == "Buffers")
      buffers = value;
    else if (key == "Cached")
      cached = value;
  }
  if (!total || *total <= 0)
    return QStringLiteral("<na>.");
  // Older kernels report no MemAvailable, so free, buffer and cache memory are added up as an
  // estimate. The clamp keeps the load between 0 and 100.
  const double avail = std::clamp(available.value_or(free + buffers + cached), 0.0, *total);
  // With 819200 kB in total and 614400 available, the load is 25 and the size 800.0 MB.
  const int load = static_cast<int>(std::lround((*total - avail) * 100.0 / *total));
  return QStringLiteral("%1 MB, %2% in use.")
      .arg(locale.toString(*total / 1024.0, 'f', 1))
      .arg(load);
}

QString SystemMemoryStatusText()
{
  return MemoryStatusTextFrom(ReadSmallFile("/proc/meminfo"), QLocale());
}

std::shared_ptr<const TSystemStatusSource> SetSystemStatusSource(
    std::shared_ptr<const TSystemStatusSource> source)
{
  // The previous source goes back to the caller, who can reinstall it later; a null source brings
  // back the system's own figures.
  return WithState([&](TInfoState& s) { return std::exchange(s.systemStatus, std::move(source)); });
}

namespace {

// Taken under the lock, asked outside it: a source may take its time.
std::shared_ptr<const TSystemStatusSource> InstalledSystemStatus()
{
  // The returned copy keeps the source alive if another thread replaces it during the call.
  return WithState([](TInfoState& s) { return s.systemStatus; });
}

}  // namespace

QString GetOSVersionText()
{
  const auto source = InstalledSystemStatus();
  return source ? source->OSVersionText() : SystemOSVersionText();
}

QString GetMemoryStatusText()
{
  const auto source = InstalledSystemStatus();
  return source ? source->MemoryStatusText() : SystemMemoryStatusText();
}

int GetProcessorCount()
{
  // Counts the processors online now; sysconf gives -1 on failure, which is reported as 1.
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

QString LocaleLineText(const QLocale& system, const QLocale& user)
{
  // All four texts go in with one arg call, so a percent sign in one of them is not taken for a
  // place marker.
  return QStringLiteral("System/User locale: %1 [%2] / %3 [%4]")
      .arg(QLocale::languageToString(system.language()), system.name(),
           QLocale::languageToString(user.language()), user.name());
}

QString GetSystemInfoText()
{
  // "System" is the machine-wide default from the locale files, "user" the locale Qt finds for
  // this process.
  return QStringList{
      QStringLiteral("OS: ") + GetOSVersionText(),
      QStringLiteral("Memory available to Linux: ") + GetMemoryStatusText(),
      QStringLiteral("CPU-Cores detected: %1").arg(GetProcessorCount()),
      LocaleLineText(SystemDefaultLocale(), QLocale::system()),
  }
      .join(QStringLiteral("\r\n"));
}

void SetAdditionalInfoProvider(std::unique_ptr<TAdditionalInfoProvider> provider)
{
  // The former provider is destroyed here with the lock held, so its destructor must not call
  // functions of this namespace that take it.
  WithState([&](TInfoState& s) { s.provider = std::move(provider); });
}

QString GetAdditionalInfoText()
{
  return WithState([](TInfoState& s) {
    // Runs under the lock, so the provider cannot be replaced during the call, but it must not
    // call back into functions that take the lock, or it waits forever.
    return s.provider ? s.provider->GetInfoText().trimmed() : QString();
  });
}

bool HasAdditionalInfoText()
{
  // Has the provider build its whole text, so this costs as much as fetching it; text of blanks
  // alone counts as none.
  return !GetAdditionalInfoText().isEmpty();
}

}  // namespace ovinfo
