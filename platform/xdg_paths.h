#pragma once
// The per-user folders of the XDG base directories, read from the environment
// on every call (tests point them at temporary folders), with the standard
// fallbacks below $HOME.
#include <QString>

namespace xdg {

QString HomeDir();
QString ConfigHome();   // $XDG_CONFIG_HOME or ~/.config
QString DataHome();     // $XDG_DATA_HOME or ~/.local/share
QString CacheHome();    // $XDG_CACHE_HOME or ~/.cache
QString StateHome();    // $XDG_STATE_HOME or ~/.local/state
// $XDG_RUNTIME_DIR, or a private folder of our own below the system temporary
// folder when the session has none (made 0700, checked to be ours).
QString RuntimeDir();
// $TMPDIR or /tmp.
QString SystemTempDir();

}  // namespace xdg
