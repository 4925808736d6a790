/*
 * Runs FindMP3 over four records in a full list, two of which also form the shorter list of the
 * current folder. The scope picks the list searched and the field picks the text compared. One
 * result list serves call after call, so every search has to replace the hits of the one before.
 * Titles are compared in order, not just as a set.
 */
#include "music/mp3_finder_rules.h"

#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace {

QStringList Titles(const TMP3TagRefList& list)
{
  QStringList titles;
  for (PMP3Tag tag : list.Items())
    titles.append(tag->Title);
  return titles;
}

class FinderRulesTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    for (const auto& [title, artist, album] :
         {std::tuple{"Yellow Submarine", "Beatles", "Revolver"},
          std::tuple{"Love Me Do", "Beatles", "Please Please Me"},
          std::tuple{"All You Need Is Love", "beatles", "Magical Mystery Tour"},
          std::tuple{"Love Love Love", "Queen", "Unreleased"}}) {
      TMP3Tag tag;
      tag.FileName = QStringLiteral("/m/%1.mp3").arg(title);
      tag.Title = title;
      tag.Artist = artist;
      tag.Album = album;
      full.AddTag(tag);
    }
    // The current folder holds the last two.
    part.Add(full.GetEntry(3));
    // Added against the full list's order, so that source order and title order give different
    // results.
    part.Add(full.GetEntry(2));
  }

  TMP3TagList full;
  TMP3TagRefList part;
  TMP3TagRefList result;
};

TEST_F(FinderRulesTest, SearchesTheScopesSource)
{
  FindMP3("love", TFindField::Title, TFindScope::AllFolders, part, &full, result);
  // Sorted by title; the full list has "Love Me Do" ahead of the other two.
  EXPECT_EQ(Titles(result), QStringList({"All You Need Is Love", "Love Love Love", "Love Me Do"}));
  FindMP3("love", TFindField::Title, TFindScope::CurrentFolder, part, &full, result);
  EXPECT_EQ(Titles(result), QStringList({"All You Need Is Love", "Love Love Love"}));
  // Without a full list there is only the part list.
  FindMP3("love me", TFindField::Title, TFindScope::AllFolders, part, nullptr, result);
  EXPECT_TRUE(Titles(result).isEmpty());
}

TEST_F(FinderRulesTest, SearchesTheCheckedField)
{
  FindMP3("BEATLES", TFindField::Artist, TFindScope::AllFolders, part, &full, result);
  // The third hit is stored as "beatles", so case is ignored on both sides.
  EXPECT_EQ(result.Count(), 3);
  FindMP3("please please", TFindField::Album, TFindScope::AllFolders, part, &full, result);
  EXPECT_EQ(Titles(result), QStringList({"Love Me Do"}));
  FindMP3("love love", TFindField::Title, TFindScope::AllFolders, part, &full, result);
  EXPECT_EQ(Titles(result), QStringList({"Love Love Love"}));
}

TEST_F(FinderRulesTest, AnEmptyTextListsEveryRecordOfTheSource)
{
  FindMP3("", TFindField::Album, TFindScope::CurrentFolder, part, &full, result);
  // An empty text keeps the source's order, where a search would put "All You Need Is Love" first.
  EXPECT_EQ(Titles(result), QStringList({"Love Love Love", "All You Need Is Love"}));
  FindMP3("", TFindField::Title, TFindScope::AllFolders, part, &full, result);
  EXPECT_EQ(result.Count(), 4);
}

}  // namespace
