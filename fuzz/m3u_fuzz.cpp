// The M3U reader on arbitrary bytes as the play list of a fixed folder.
#include "fuzz/fuzz_target.h"
#include "music/m3u_playlist.h"

PICROVA_FUZZ_TARGET(bytes)
{
  QStringList files;
  ParseM3UPlayList(bytes, QStringLiteral("/music/lists"), files);
}
