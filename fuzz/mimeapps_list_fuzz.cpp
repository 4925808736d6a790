// The reader of the desktop's list of default applications, as the
// associations rewrite it: a file it reads is written back byte for byte,
// and a key it sets reads back as set while the other groups stay. Then the
// lookup of a type's applications, with the input as a list and as a
// folder's cache: every id comes once, and only ids the lookup was told are
// installed.
#include "fuzz/fuzz_target.h"
#include "platform/desktop_entries.h"
#include "platform/mime_applications.h"

#include <QSet>

#include <cstdlib>

namespace {

void LookUpTypes(const QByteArray& bytes)
{
  desktop::TMimeAssociationSources sources;
  sources.Lists = {desktop::TKeyFile::Parse(bytes), desktop::TKeyFile::Parse("[Added Associations]\nimage/png=b.desktop\n")};
  sources.Caches = {desktop::TKeyFile::Parse(bytes)};
  sources.Entries = {{"entry.desktop", {"image/png", "text/plain"}}};
  QStringList types{"image/png"};
  for (const char* group : {desktop::kDefaultApplications, desktop::kAddedAssociations,
                            desktop::kRemovedAssociations, desktop::kMimeCacheGroup})
    for (const QByteArray& key : sources.Lists.front().Keys(group))
      if (types.size() < 8)
        types << QString::fromUtf8(key);
  // An id with an "x" in it is taken as not installed.
  const auto installed = [](const QString& id) { return !id.contains(u'x'); };
  for (qsizetype first = 0; first < types.size(); ++first) {
    const QStringList ids = desktop::ResolveApplicationIds(sources, types.mid(first), installed);
    const QSet<QString> unique(ids.begin(), ids.end());
    if (unique.size() != ids.size())
      std::abort();
    for (const QString& id : ids)
      if (!installed(id) || id.isEmpty())
        std::abort();
  }
}

}  // namespace

PICROVA_FUZZ_TARGET(bytes)
{
  desktop::TKeyFile list = desktop::TKeyFile::Parse(bytes);
  if (list.Serialize() != bytes)
    std::abort();
  const QByteArray group = desktop::kDefaultApplications;
  for (const QByteArray& key : list.Keys(group))
    (void)list.Value(group, key);
  const QByteArray added = list.Serialize();
  const auto before = list.RawValue(desktop::kAddedAssociations, "image/jpeg");
  list.SetRawValue(group, "image/jpeg", "orvane.image.desktop");
  list.RemoveKey(group, "image/png");
  const desktop::TKeyFile again = desktop::TKeyFile::Parse(list.Serialize());
  if (again.RawValue(group, "image/jpeg") != QByteArray("orvane.image.desktop") ||
      again.RawValue(group, "image/png") ||
      again.RawValue(desktop::kAddedAssociations, "image/jpeg") != before)
    std::abort();
  (void)added;
  LookUpTypes(bytes);
}
