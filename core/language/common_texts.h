#pragma once
// The program-wide translatable texts that every window shares (button
// captions and hints, dialog captions, time units, list headings), plus the
// about box's own four. They are plain mutable strings that start with their
// English text; the language manager registers them under the unit "general"
// from the tables below and overwrites them when a language is applied.
#include <QString>
#include <QStringView>

#include <span>

extern QString slngDefAboutCap;
extern QString slngDefAboutHnt;
extern QString slngDefAddCap;
extern QString slngDefAddHnt;
extern QString slngDefDeleteCap;
extern QString slngDefDeleteHnt;
extern QString slngDefRemoveCap;
extern QString slngDefRemoveHnt;
extern QString slngDefCloseCap;
extern QString slngDefCloseHnt;
extern QString slngDefCopyCap;
extern QString slngDefCopyHnt;
extern QString slngDefPasteCap;
extern QString slngDefPasteHnt;
extern QString slngDefPrintCap;
extern QString slngDefPrintHnt;
extern QString slngDefEditCap;
extern QString slngDefEditHnt;
extern QString slngDefPropertiesCap;
extern QString slngDefPropertiesHnt;
extern QString slngDefSaveCap;
extern QString slngDefSaveHnt;
extern QString slngDefNextCap;
extern QString slngDefBackCap;
extern QString slngDefContinueCap;
extern QString slngDefContinueHnt;
extern QString slngDefFinishCap;
extern QString slngDefFinishHnt;
extern QString slngDefBrowseCap;
extern QString slngDefBrowseHnt;
extern QString slngDefMoveUpCap;
extern QString slngDefMoveUpHnt;
extern QString slngDefMoveDnCap;
extern QString slngDefMoveDnHnt;
extern QString slngDefFileNameEmpty;
extern QString slngDefNoEntry;
extern QString slngDefError;
extern QString slngDefWarning;
extern QString slngDefInformation;
extern QString slngDefConfirmation;
extern QString slngDefOkCap;
extern QString slngDefOkHnt;
extern QString slngdefOptionsCap;
extern QString slngdefOptionsHnt;
extern QString slngDefCancelCap;
extern QString slngDefCancelHnt;
extern QString slngDefLogFileCap;
extern QString slngDefLogFileHnt;
extern QString slngDefAbort;
extern QString slngDefRetry;
extern QString slngDefIgnore;
extern QString slngDefYes;
extern QString slngDefNo;
extern QString slngDefAll;
extern QString slngDefNoToAll;
extern QString slngDefYesToAll;
extern QString slngDefBtnHelp;
extern QString slngDefConfirmCancel;
extern QString slngDefMessageHide;
extern QString slngDefProcessingFile;
extern QString slngDefWaitStartup;
extern QString slngDefTimeLeft;
extern QString slngDefYear;
extern QString slngDefYears;
extern QString slngDefMonth;
extern QString slngDefMonths;
extern QString slngDefDay;
extern QString slngDefDays;
extern QString slngDefHour;
extern QString slngDefHours;
extern QString slngDefMinute;
extern QString slngDefMinutes;
extern QString slngDefSecond;
extern QString slngDefSeconds;
extern QString slngDefFile;
extern QString slngDefFiles;
extern QString slngDefFileName;
extern QString slngDefSize;
extern QString slngDefLocation;
extern QString slngDefFolder;
extern QString slngDefFolders;
extern QString slngDefProperty;
extern QString slngDefProperties;
extern QString slngDefValue;
extern QString slngDefValues;
extern QString slngDefName;
extern QString slngDefCaption;
extern QString slngDefTitle;
extern QString slngDefComment;
extern QString slngDefReportCap;

// The about box's texts; they live under "general" too.
extern QString slngFminfoCaption;
extern QString slngFminfoApplication;
extern QString slngFminfoSupport;
extern QString slngFminfoInfo;

// One registered text: its language item name ("*" and the variable's name),
// the variable that receives the translation, and the English text.
struct TTextVariable {
  QStringView itemName;
  QString* variable;
  QStringView englishText;
};

inline constexpr QStringView kGeneralUnitId = u"general";

// The 90 common texts in their registration order.
std::span<const TTextVariable> CommonTexts();
// The about box's four texts.
std::span<const TTextVariable> FminfoTexts();
// Puts the English text back into every variable of both tables.
void RestoreEnglishTexts();

// Whether the language support is on: message dialogs then take their caption
// and button texts from the texts above, otherwise the platform's own. Off
// until the language manager switches it on.
bool LanguageSupportEnabled();
void SetLanguageSupportEnabled(bool enabled);
