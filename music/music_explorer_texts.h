#pragma once
// The music explorer's own translatable texts, registered under its unit
// "pnmp3" after the captions of the music lists (see mp3_texts.h): the root
// texts of the music tree, the captions and hints of its actions, its
// messages and the filters of its play list dialogs.
#include "core/language/common_texts.h"

#include <QString>

#include <span>

extern QString slngMP3Volume;
extern QString slngMP3Playlists;
extern QString slngMP3Browse;
extern QString slngMP3FullExpand;
extern QString slngMP3FullCollapse;
extern QString slngMP3Find;
extern QString slngMP3Play;
extern QString slngMP3PlayDel;
extern QString slngMP3PlayDelAll;
extern QString slngMP3SelectAll;
extern QString slngMP3EditTag;
extern QString slngMP3PlayLoad;
extern QString slngMP3PlaySave;
extern QString slngMP3PlayExport;
extern QString slngMP3Shuffle;
extern QString slngMP3Repeat;
extern QString slngMP3Add;
extern QString slngMP3FileDel;
extern QString slngMP3FileDelHint;
extern QString slngMP3InGenreHint;
extern QString slngMP3InArtistHint;
extern QString slngMP3InAlbumHint;
extern QString slngMP3LocateIn;
extern QString slngMP3FilterM3U;
extern QString slngMP3FilterAnsi;
extern QString slngMP3FilterUnicode;
extern QString slngMP3SaveError;
extern QString slngMP3SaveAnsiError;
extern QString slngMP3PlayListError;
extern QString slngMP3TagError;
extern QString slngMP3TagRefused;
extern QString slngMp3TagUpdating;

// The texts above in their registration order.
std::span<const TTextVariable> MP3ExplorerTexts();
