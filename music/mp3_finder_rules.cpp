/*
 * Picks the list to search, then copies it whole for an empty text or leaves the matching to the
 * search of the chosen field, which puts its hits into the result.
 */
#include "music/mp3_finder_rules.h"

void FindMP3(const QString& text, TFindField field, TFindScope scope, const TMP3TagRefList& part,
             const TMP3TagRefList* full, TMP3TagRefList& result)
{
  result.Clear();
  const TMP3TagRefList& source = scope == TFindScope::AllFolders && full ? *full : part;
  if (&source == &result)
    return;
  if (text.isEmpty()) {
    result.FastAssign(source);
    return;
  }
  switch (field) {
  case TFindField::Title:
    source.SearchTitles(text, result);
    return;
  case TFindField::Artist:
    source.SearchArtists(text, result);
    return;
  case TFindField::Album:
    source.SearchAlbums(text, result);
    return;
  }
}
