// The settings store's file reader. Whatever it accepts must be written back
// into a file that reads as the same tree.
#include "fuzz/fuzz_target.h"
#include "platform/registry_store.h"

#include <cstdlib>

PICROVA_FUZZ_TARGET(bytes)
{
  const regstore::Key root = regstore::ParseStoreFile(bytes);
  const QByteArray written = regstore::SerializeStoreFile(root);
  const regstore::Key again = regstore::ParseStoreFile(written);
  if (!regstore::SameTree(root, again) || regstore::SerializeStoreFile(again) != written)
    std::abort();
}
