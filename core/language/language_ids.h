#pragma once
// The languages the program carries, by their three-letter IDs in the
// program's order (the reference language "ENU" first), and the names a
// language is shown with.
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

inline constexpr QStringView kReferenceLanguage = u"ENU";

inline constexpr std::array<QStringView, 27> kLanguageIds = {
    u"ENU", u"DEU", u"ITA", u"FRA", u"PTG", u"ESP", u"SVE", u"DAN", u"NLD",
    u"FIN", u"PLK", u"HUN", u"CSY", u"HRV", u"SRL", u"SRB", u"SLV", u"TRK",
    u"ELL", u"RUS", u"ARA", u"CHT", u"CHS", u"JPN", u"VIT", u"KOR", u"ROM"};

// The 27 IDs as a list, in the program's order.
QStringList LanguageIdList();

// The platform locale of a language ID (ignoring case); none for an ID that
// no locale stands for.
std::optional<QLocale> LanguageIdToLocale(const QString& ID);

struct TLanguageNames {
  QString Native;     // in the language itself, first letter upper case
  QString Localized;  // in the user's language (the English name stands in)
  QString English;
};
// Three empty names for an ID that no locale knows.
TLanguageNames GetLanguageNames(const QString& ID);

// "Deutsch (German)", with IncludeExt "Deutsch (German: German)"; "n/a"
// for an empty ID.
QString GetLanguageDisplayName(const QString& ID, bool IncludeExt);
