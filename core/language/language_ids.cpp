/*
 * Maps the program's three-letter language IDs to Qt locales and derives the shown names from
 * them. LanguageIdToLocale is the one lookup: GetLanguageNames takes its names from the locale
 * found there, and GetLanguageDisplayName formats them. Nothing is cached, so each call searches
 * the table again.
 */
#include "core/language/language_ids.h"

namespace {

// Qt names no language by the platform's three-letter abbreviations, so each
// ID is tied to the locale it stands for, in the order of kLanguageIds.
constexpr std::array<QStringView, kLanguageIds.size()> kLocaleNames = {
    u"en_US", u"de_DE", u"it_IT", u"fr_FR", u"pt_PT", u"es_ES", u"sv_SE",
    u"da_DK", u"nl_NL", u"fi_FI", u"pl_PL", u"hu_HU", u"cs_CZ", u"hr_HR",
    u"sr_Latn_RS", u"sr_Cyrl_RS", u"sl_SI", u"tr_TR", u"el_GR", u"ru_RU", u"ar_SA",
    u"zh_TW", u"zh_CN", u"ja_JP", u"vi_VN", u"ko_KR", u"ro_RO"};

}  // namespace

QStringList LanguageIdList()
{
  QStringList ids;
  for (const QStringView id : kLanguageIds)
    ids.append(id.toString());
  return ids;
}

std::optional<QLocale> LanguageIdToLocale(const QString& ID)
{
  // The position ties the two tables together: "sve" matches kLanguageIds[6], and kLocaleNames[6]
  // is sv_SE.
  for (std::size_t i = 0; i < kLanguageIds.size(); ++i)
    if (ID.compare(kLanguageIds[i], Qt::CaseInsensitive) == 0)
      return QLocale(kLocaleNames[i].toString());
  return std::nullopt;
}

TLanguageNames GetLanguageNames(const QString& ID)
{
  TLanguageNames names;
  const std::optional<QLocale> locale = LanguageIdToLocale(ID);
  if (!locale)
    return names;
  names.Native = locale->nativeLanguageName();
  // Indexing [0] needs a character, so an empty name is left alone.
  if (!names.Native.isEmpty())
    names.Native[0] = names.Native[0].toUpper();
  // Depends on the language alone, so SRL and SRB share the English name "Serbian".
  names.English = QLocale::languageToString(locale->language());
  names.Localized = names.English;
  return names;
}

QString GetLanguageDisplayName(const QString& ID, bool IncludeExt)
{
  if (ID.isEmpty())
    return QStringLiteral("n/a");
  const TLanguageNames names = GetLanguageNames(ID);
  if (IncludeExt)
    return QStringLiteral("%1 (%2: %3)").arg(names.Native, names.Localized, names.English);
  return QStringLiteral("%1 (%2)").arg(names.Native, names.English);
}
