#include "app/ui/action_bitmaps.h"

#include <QtGlobal>

static void InitResource()
{
  Q_INIT_RESOURCE(action_bitmaps);
}

void InitActionBitmaps()
{
  // The resource object sits in a static library; without a reference the
  // linker drops it.
  static const bool done = [] {
    InitResource();
    return true;
  }();
  (void)done;
}
