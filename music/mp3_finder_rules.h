#pragma once
// The finder's search without its window: the titles, artists or albums of
// the current track list or of the whole index that hold every word typed.
#include "music/mp3_tag_list.h"

#include <QString>

enum class TFindField { Title, Artist, Album };
enum class TFindScope { AllFolders, CurrentFolder };

// Fills `result` from the source of the scope (the part list when there is
// no full list): the records whose field holds every word of the text,
// sorted by title, or every record of the source for an empty text.
void FindMP3(const QString& text, TFindField field, TFindScope scope, const TMP3TagRefList& part,
             const TMP3TagRefList* full, TMP3TagRefList& result);
