// The reader of the desktop's list of default applications, as the
// associations rewrite it: a file it reads is written back byte for byte,
// and a key it sets reads back as set while the other groups stay.
#include "fuzz/fuzz_target.h"
#include "platform/desktop_entries.h"

#include <cstdlib>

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
}
