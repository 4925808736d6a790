/*
 * Pins down the tables of common texts, where a row ties an item name to a global QString variable
 * and its English text. The names and their order are compared with a separate list, and further
 * checks cover the variables, selected English wordings and the relation between captions and
 * hints. The variables are shared by the whole process, so tests that depend on their contents
 * call RestoreEnglishTexts first, and the one that translates them calls it afterwards. The
 * language support switch is global as well and is put back to off.
 */
#include "core/language/common_texts.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

namespace {

// Written out independently of the table: a row moved, renamed or re-cased
// in the table breaks the language files and the translations.
const QStringList kExpectedItemNames = {
    "*slngDefAboutCap", "*slngDefAboutHnt", "*slngDefAddCap", "*slngDefAddHnt",
    "*slngDefDeleteCap", "*slngDefDeleteHnt", "*slngDefRemoveCap", "*slngDefRemoveHnt",
    "*slngDefCloseCap", "*slngDefCloseHnt", "*slngDefCopyCap", "*slngDefCopyHnt",
    "*slngDefPasteCap", "*slngDefPasteHnt", "*slngDefPrintCap", "*slngDefPrintHnt",
    "*slngDefEditCap", "*slngDefEditHnt", "*slngDefPropertiesCap", "*slngDefPropertiesHnt",
    "*slngDefSaveCap", "*slngDefSaveHnt", "*slngDefNextCap", "*slngDefBackCap",
    "*slngDefContinueCap", "*slngDefContinueHnt", "*slngDefFinishCap", "*slngDefFinishHnt",
    "*slngDefBrowseCap", "*slngDefBrowseHnt", "*slngDefMoveUpCap", "*slngDefMoveUpHnt",
    "*slngDefMoveDnCap", "*slngDefMoveDnHnt", "*slngDefFileNameEmpty", "*slngDefNoEntry",
    "*slngDefError", "*slngDefWarning", "*slngDefInformation", "*slngDefConfirmation",
    "*slngDefOkCap", "*slngDefOkHnt", "*slngdefOptionsCap", "*slngdefOptionsHnt",
    "*slngDefCancelCap", "*slngDefCancelHnt", "*slngDefLogFileCap", "*slngDefLogFileHnt",
    "*slngDefAbort", "*slngDefRetry", "*slngDefIgnore", "*slngDefYes", "*slngDefNo",
    "*slngDefAll", "*slngDefNoToAll", "*slngDefYesToAll", "*slngDefBtnHelp",
    "*slngDefConfirmCancel", "*slngDefMessageHide", "*slngDefProcessingFile",
    "*slngDefWaitStartup", "*slngDefTimeLeft", "*slngDefYear", "*slngDefYears",
    "*slngDefMonth", "*slngDefMonths", "*slngDefDay", "*slngDefDays", "*slngDefHour",
    "*slngDefHours", "*slngDefMinute", "*slngDefMinutes", "*slngDefSecond",
    "*slngDefSeconds", "*slngDefFile", "*slngDefFiles", "*slngDefFileName", "*slngDefSize",
    "*slngDefLocation", "*slngDefFolder", "*slngDefFolders", "*slngDefProperty",
    "*slngDefProperties", "*slngDefValue", "*slngDefValues", "*slngDefName",
    "*slngDefCaption", "*slngDefTitle", "*slngDefComment", "*slngDefReportCap"};

// Copies the names out in table order, so that one list comparison covers spelling, case and
// position together.
QStringList ItemNames(std::span<const TTextVariable> table)
{
  QStringList names;
  for (const auto& row : table)
    names << row.itemName.toString();
  return names;
}

TEST(CommonTexts, ItemNamesInRegistrationOrderAndExactCase)
{
  // Guards the expected list itself: an entry lost here by accident stops the test before the
  // comparison with the table.
  ASSERT_EQ(kExpectedItemNames.size(), 90);
  EXPECT_EQ(ItemNames(CommonTexts()), kExpectedItemNames);
}

TEST(CommonTexts, FminfoTextsAreTheFourOfTheAboutBox)
{
  EXPECT_EQ(ItemNames(FminfoTexts()),
            QStringList({"*slngFminfoCaption", "*slngFminfoApplication", "*slngFminfoSupport",
                         "*slngFminfoInfo"}));
  // These two are read without a restore beforehand, so they rely on any test that changes them
  // putting the English back, as the translation test below does.
  EXPECT_EQ(slngFminfoCaption, "Program Information");
  EXPECT_EQ(slngFminfoInfo, "Additional Information:");
}

TEST(CommonTexts, EveryRowHasItsOwnVariableHoldingTheEnglishText)
{
  RestoreEnglishTexts();
  // Holds addresses, not texts, and spans both tables. Two rows sharing a variable would overwrite
  // each other's translation, while two rows with equal English wording are fine.
  QSet<const QString*> seen;
  for (const auto& table : {CommonTexts(), FminfoTexts()}) {
    for (const auto& row : table) {
      SCOPED_TRACE(row.itemName.toString().toStdString());
      EXPECT_FALSE(row.englishText.isEmpty());
      EXPECT_EQ(*row.variable, row.englishText);
      EXPECT_FALSE(seen.contains(row.variable));
      seen.insert(row.variable);
    }
  }
}

struct DefaultCase {
  const char* name;
  // A pointer, so the comparison reads the live variable rather than a copy taken when the row was
  // built.
  const QString* variable;
  const char* text;
};

TEST(CommonTexts, EnglishDefaultsOfTheTextsOthersRelyOn)
{
  RestoreEnglishTexts();
  const DefaultCase cases[] = {
      {"TimeLeft", &slngDefTimeLeft, "Time left: %s"},
      {"Year", &slngDefYear, "year"},
      {"Seconds", &slngDefSeconds, "seconds"},
      {"Cancel", &slngDefCancelCap, "&Cancel"},
      {"Confirmation", &slngDefConfirmation, "Confirm"},
      {"ConfirmCancel", &slngDefConfirmCancel,
       "Are you sure you want to abort current operation?"},
      {"MessageHide", &slngDefMessageHide, "Don't show this message again."},
      {"ProcessingFile", &slngDefProcessingFile, "Processing file '%s'..."},
      {"Next", &slngDefNextCap, "&Next >"},
      {"Back", &slngDefBackCap, "< &Back"},
      {"Options", &slngdefOptionsCap, "&Options..."},
      {"FileNameEmpty", &slngDefFileNameEmpty, "<none>"},
      {"FileName", &slngDefFileName, "Filename"},
      {"Close", &slngDefCloseCap, "C&lose"},
      {"CloseHint", &slngDefCloseHnt, "Close"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(*c.variable, QString::fromUtf8(c.text)) << c.name;
}

TEST(CommonTexts, HintsAreTheirCaptionWithoutTheHotKeyMarker)
{
  const auto table = CommonTexts();
  // Writing the bound as i + 1 keeps table[i + 1] in range and avoids the unsigned wrap that
  // size() - 1 would give for an empty table.
  for (std::size_t i = 0; i + 1 < table.size(); ++i) {
    const QString name = table[i].itemName.toString();
    if (!name.endsWith("Cap"))
      continue;
    const QString hint = name.chopped(3) + "Hnt";
    // Not all captions have a hint: *slngDefNextCap is followed by *slngDefBackCap, so that pair
    // is skipped. A hint counts only when it is the very next row.
    if (table[i + 1].itemName != hint)
      continue;
    QString expected = table[i].englishText.toString();
    // For example, "C&lose" becomes "Close", which must equal the text of *slngDefCloseHnt.
    expected.remove('&');
    EXPECT_EQ(table[i + 1].englishText, expected) << hint.toStdString();
  }
}

TEST(CommonTexts, RestoreEnglishTextsUndoesATranslation)
{
  // One variable from each table, so a restore that covered a single table would fail here.
  slngDefYes = "Ja";
  slngFminfoSupport = "Kundendienst:";
  RestoreEnglishTexts();
  EXPECT_EQ(slngDefYes, "Yes");
  EXPECT_EQ(slngFminfoSupport, "Customer Support:");
}

TEST(CommonTexts, LanguageSupportStartsOff)
{
  // Holds only while no earlier test in the same process has left the switch on, which is why this
  // test turns it off again at the end.
  EXPECT_FALSE(LanguageSupportEnabled());
  SetLanguageSupportEnabled(true);
  EXPECT_TRUE(LanguageSupportEnabled());
  SetLanguageSupportEnabled(false);
}

}  // namespace
