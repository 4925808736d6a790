/*
 * Defines the music explorer's translatable strings and the table describing them, both generated
 * from one list of name and text pairs. Each pair becomes a global QString preset to the English
 * text, and a table row that ties a key to that global. MP3ExplorerTexts hands the rows out in
 * list order, so a string and its row cannot drift apart.
 */
#include "music/music_explorer_texts.h"

// The text must stay a single macro argument: long messages are split into adjacent literals
// without a comma between them, and the compiler joins them. A new entry also needs its extern
// line in the header before other files can use it. Keep each %s, which marks where a file name or
// path belongs.
#define PICROVA_MP3_EXPLORER_TEXTS(X)                                                   \
  X(slngMP3Volume, "Volume")                                                            \
  X(slngMP3Playlists, "Playlists")                                                      \
  X(slngMP3Browse, "Browse for folder...")                                              \
  X(slngMP3FullExpand, "Full Expand")                                                   \
  X(slngMP3FullCollapse, "Full Collapse")                                               \
  X(slngMP3Find, "Find...")                                                             \
  X(slngMP3Play, "Play")                                                                \
  X(slngMP3PlayDel, "Remove from playlist")                                             \
  X(slngMP3PlayDelAll, "Remove all")                                                    \
  X(slngMP3SelectAll, "Select all")                                                     \
  X(slngMP3EditTag, "Edit tag...")                                                      \
  X(slngMP3PlayLoad, "Load Playlist...")                                                \
  X(slngMP3PlaySave, "Save Playlist as...")                                             \
  X(slngMP3PlayExport, "Playlist to clipboard")                                         \
  X(slngMP3Shuffle, "Shuffle mode")                                                     \
  X(slngMP3Repeat, "Auto Repeat mode")                                                  \
  X(slngMP3Add, "Add to playlist")                                                      \
  X(slngMP3FileDel, "&Delete")                                                          \
  X(slngMP3FileDelHint, "Delete")                                                       \
  X(slngMP3InGenreHint, "Locate in Genre tree")                                         \
  X(slngMP3InArtistHint, "Locate in Artist tree")                                       \
  X(slngMP3InAlbumHint, "Locate in Album tree")                                         \
  X(slngMP3LocateIn, "Locate in tree")                                                  \
  X(slngMP3FilterM3U, "M3U Playlist")                                                   \
  X(slngMP3FilterAnsi, "M3U Playlist (ANSI)")                                           \
  X(slngMP3FilterUnicode, "M3U Playlist (Unicode)")                                     \
  X(slngMP3SaveError, "The playlist %s could not be written.")                          \
  X(slngMP3SaveAnsiError,                                                               \
    "The playlist %s was not written: the ANSI code page cannot hold the path\r%s\r"    \
    "Save it as Unicode instead.")                                                      \
  X(slngMP3PlayListError, "The playlist %s could not be read.")                         \
  X(slngMP3TagError,                                                                    \
    "Error updating Tag on %s\rAnother application might be accessing this file or "   \
    "file is write protected (read only).")                                             \
  X(slngMP3TagRefused,                                                                  \
    "The tag of %s was left as it is: this program cannot read all of the tags the "   \
    "file holds, and a new tag would lose what it cannot read.")                        \
  X(slngMp3TagUpdating, "Please wait, while updating MP3 tags...")

// X(slngMP3Play, "Play") becomes QString slngMP3Play = QStringLiteral("Play"); with external
// linkage, matching the extern line in the header.
#define PICROVA_DEFINE_TEXT(name, text) QString name = QStringLiteral(text);
PICROVA_MP3_EXPLORER_TEXTS(PICROVA_DEFINE_TEXT)
#undef PICROVA_DEFINE_TEXT

namespace {

// The key is an asterisk plus the variable's exact spelling, so slngMP3Play gives u"*slngMP3Play",
// and renaming a variable changes its key. The empty u"" in front turns the whole joined text into
// a UTF-16 literal.
#define PICROVA_TEXT_ROW(name, text) {u"*" #name, &name, u"" text},
// Rows point at the live variables, while the third column keeps the English text even after a
// variable is given another value.
const TTextVariable kExplorerTexts[] = {PICROVA_MP3_EXPLORER_TEXTS(PICROVA_TEXT_ROW)};
#undef PICROVA_TEXT_ROW

}  // namespace

// The span is a view of a static array, so nothing is copied and it stays valid until the program
// ends.
std::span<const TTextVariable> MP3ExplorerTexts()
{
  return kExplorerTexts;
}
