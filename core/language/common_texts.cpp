/*
 * Defines the shared interface texts as global QString variables, together with tables that
 * describe them. Each text is listed once in a macro list, and every list is expanded twice: first
 * into the variables, then into rows holding the item name, the variable's address and the English
 * text. Code that walks the tables can thus change the variables through those addresses, and
 * RestoreEnglishTexts uses the same rows to put the English back. The language support flag is
 * separate state and changes no text by itself.
 */
#include "core/language/common_texts.h"

#include <atomic>

// Name and English text of every common text, in registration order. The
// item name is the variable's own name, so the case of the two spelled with a
// lower-case "def" carries over exactly.
#define PICROVA_COMMON_TEXTS(X) \
  X(slngDefAboutCap, "&About...") \
  X(slngDefAboutHnt, "About...") \
  X(slngDefAddCap, "&Add...") \
  X(slngDefAddHnt, "Add...") \
  X(slngDefDeleteCap, "&Delete") \
  X(slngDefDeleteHnt, "Delete") \
  X(slngDefRemoveCap, "&Remove") \
  X(slngDefRemoveHnt, "Remove") \
  X(slngDefCloseCap, "C&lose") \
  X(slngDefCloseHnt, "Close") \
  X(slngDefCopyCap, "&Copy") \
  X(slngDefCopyHnt, "Copy") \
  X(slngDefPasteCap, "&Paste") \
  X(slngDefPasteHnt, "Paste") \
  X(slngDefPrintCap, "&Print...") \
  X(slngDefPrintHnt, "Print...") \
  X(slngDefEditCap, "&Edit") \
  X(slngDefEditHnt, "Edit") \
  X(slngDefPropertiesCap, "&Properties...") \
  X(slngDefPropertiesHnt, "Properties...") \
  X(slngDefSaveCap, "&Save") \
  X(slngDefSaveHnt, "Save") \
  X(slngDefNextCap, "&Next >") \
  X(slngDefBackCap, "< &Back") \
  X(slngDefContinueCap, "Con&tinue") \
  X(slngDefContinueHnt, "Continue") \
  X(slngDefFinishCap, "&Finish") \
  X(slngDefFinishHnt, "Finish") \
  X(slngDefBrowseCap, "&Browse folder...") \
  X(slngDefBrowseHnt, "Browse folder...") \
  X(slngDefMoveUpCap, "Move Up") \
  X(slngDefMoveUpHnt, "Move Up") \
  X(slngDefMoveDnCap, "Move Down") \
  X(slngDefMoveDnHnt, "Move Down") \
  X(slngDefFileNameEmpty, "<none>") \
  X(slngDefNoEntry, "<empty>") \
  X(slngDefError, "Error") \
  X(slngDefWarning, "Warning") \
  X(slngDefInformation, "Information") \
  X(slngDefConfirmation, "Confirm") \
  X(slngDefOkCap, "&OK") \
  X(slngDefOkHnt, "OK") \
  X(slngdefOptionsCap, "&Options...") \
  X(slngdefOptionsHnt, "Options...") \
  X(slngDefCancelCap, "&Cancel") \
  X(slngDefCancelHnt, "Cancel") \
  X(slngDefLogFileCap, "&Log file...") \
  X(slngDefLogFileHnt, "Log file...") \
  X(slngDefAbort, "Abort") \
  X(slngDefRetry, "Retry") \
  X(slngDefIgnore, "Ignore") \
  X(slngDefYes, "Yes") \
  X(slngDefNo, "No") \
  X(slngDefAll, "All") \
  X(slngDefNoToAll, "No to All") \
  X(slngDefYesToAll, "Yes to All") \
  X(slngDefBtnHelp, "&Help") \
  X(slngDefConfirmCancel, "Are you sure you want to abort current operation?") \
  X(slngDefMessageHide, "Don't show this message again.") \
  X(slngDefProcessingFile, "Processing file '%s'...") \
  X(slngDefWaitStartup, "Please wait while loading...") \
  X(slngDefTimeLeft, "Time left: %s") \
  X(slngDefYear, "year") \
  X(slngDefYears, "years") \
  X(slngDefMonth, "month") \
  X(slngDefMonths, "months") \
  X(slngDefDay, "day") \
  X(slngDefDays, "days") \
  X(slngDefHour, "hour") \
  X(slngDefHours, "hours") \
  X(slngDefMinute, "minute") \
  X(slngDefMinutes, "minutes") \
  X(slngDefSecond, "second") \
  X(slngDefSeconds, "seconds") \
  X(slngDefFile, "File") \
  X(slngDefFiles, "Files") \
  X(slngDefFileName, "Filename") \
  X(slngDefSize, "Size") \
  X(slngDefLocation, "Location") \
  X(slngDefFolder, "Folder") \
  X(slngDefFolders, "Folders") \
  X(slngDefProperty, "Property") \
  X(slngDefProperties, "Properties") \
  X(slngDefValue, "Value") \
  X(slngDefValues, "Values") \
  X(slngDefName, "Name") \
  X(slngDefCaption, "Caption") \
  X(slngDefTitle, "Title") \
  X(slngDefComment, "Comment") \
  X(slngDefReportCap, "Report")

// A list of its own, so that FminfoTexts can hand it out apart from the common texts. It passes X
// the same two arguments, which lets the same row macros serve both lists.
#define PICROVA_FMINFO_TEXTS(X)                 \
  X(slngFminfoCaption, "Program Information")   \
  X(slngFminfoApplication, "Application:")      \
  X(slngFminfoSupport, "Customer Support:")     \
  X(slngFminfoInfo, "Additional Information:")

// The text must be a plain string literal, since QStringLiteral needs one. The row for slngDefYes
// becomes a QString slngDefYes holding "Yes".
#define PICROVA_DEFINE_TEXT(name, text) QString name = QStringLiteral(text);
PICROVA_COMMON_TEXTS(PICROVA_DEFINE_TEXT)
PICROVA_FMINFO_TEXTS(PICROVA_DEFINE_TEXT)
#undef PICROVA_DEFINE_TEXT

namespace {

// Adjacent literals merge, so slngDefYes gives the name u"*slngDefYes" and the text u"Yes".
// Renaming a variable therefore renames its item too.
#define PICROVA_TEXT_ROW(name, text) TTextVariable{u"*" #name, &name, u"" text},
// Rows follow the order of the list, so moving a line there moves the item here. Only the rows are
// const; the variables they point to stay writable.
const TTextVariable kCommonTexts[] = {PICROVA_COMMON_TEXTS(PICROVA_TEXT_ROW)};
const TTextVariable kFminfoTexts[] = {PICROVA_FMINFO_TEXTS(PICROVA_TEXT_ROW)};
#undef PICROVA_TEXT_ROW

// Off until SetLanguageSupportEnabled turns it on; atomic, so threads may read and set it without
// a lock.
std::atomic<bool> gLanguageSupport{false};

}  // namespace

std::span<const TTextVariable> CommonTexts()
{
  // The span views a static array, so it stays valid while the program runs and callers need not
  // copy the rows.
  return kCommonTexts;
}

std::span<const TTextVariable> FminfoTexts()
{
  return kFminfoTexts;
}

void RestoreEnglishTexts()
{
  // The braced list copies just the two spans, not the rows. Each variable is overwritten whatever
  // it holds, and as these are plain QStrings, no other thread may be reading them meanwhile.
  for (const auto& table : {CommonTexts(), FminfoTexts()})
    for (const TTextVariable& text : table)
      *text.variable = text.englishText.toString();
}

bool LanguageSupportEnabled()
{
  return gLanguageSupport.load();
}

void SetLanguageSupportEnabled(bool enabled)
{
  gLanguageSupport.store(enabled);
}
