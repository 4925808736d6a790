// An icon cache over any bytes, as the program reads one of the user's or
// the system's to tell whether the loaders trust it: every folder index a
// name lists is a listed folder, and the content written out again by the
// program's own writer reads back the same.
#include "app/logic/icon_theme_cache.h"
#include "fuzz/fuzz_target.h"

#include <cstdlib>

PICROVA_FUZZ_TARGET(bytes)
{
  const std::optional<TIconThemeContent> content = ReadIconThemeCache(bytes);
  if (!content)
    return;
  for (const auto& [name, folders] : content->Icons)
    for (const auto& [folder, flags] : folders)
      if (folder < 0 || std::size_t(folder) >= content->Folders.size())
        std::abort();
  // A name or folder with a zero byte in it cannot be written back.
  for (const QByteArray& folder : content->Folders)
    if (folder.contains('\0'))
      std::abort();
  const QByteArray written = IconThemeCacheBytes(*content);
  if (written.isEmpty())
    return;
  const std::optional<TIconThemeContent> again = ReadIconThemeCache(written);
  if (!again || again->Folders != content->Folders || again->Icons != content->Icons)
    std::abort();
}
