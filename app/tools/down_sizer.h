#pragma once
// TDownSizer: reduced JPEG copies of image files, each fitting one box,
// beside the originals or in another folder, under the wait window. A picture
// fits when its larger side is within the box's larger side: a fitting JPEG
// is copied as it is, any other fitting picture is written as JPEG at its
// size, a larger one is shrunk to fit the box first. Unloadable files and
// failed shrinks are skipped; a failed copy or save ends the run; Cancel ends
// it before the next step. The downsizer shows no message of its own.
#include "app/logic/down_size_rules.h"

#include <QString>
#include <QStringList>

#include <memory>

class TfmWait;
class TTimeLeft;

// The unit's translatable texts, English until a language is applied.
extern QString slngDownSizing;
extern QString slngLoadingImg;   // "%s": the file's name
extern QString slngResizingImg;  // "%s": the file's name
extern QString slngOther;        // two "%s" and two links: width and height
extern QString slngNewMaxWidth;
extern QString slngNewMaxHeight;
// Registers them with the unit "fmdnsize" (its start-up step; repeating it
// is harmless).
void RegisterDownSizeTexts();

// The user box from the settings (DownSizeWidth, DownSizeHeight), bounded.
TDownSizeBox LoadDownSizeUserBox();
// Stores both values, bounded; false when the settings could not be written.
bool StoreDownSizeUserBox(TDownSizeBox box);

class TDownSizer {
 public:
  // Each copy goes into its source's folder.
  static void QuickDownSize(const QStringList& AFileNameList, TDownSizeOpt ADownSize);
  // Copies go to TargetPath when it names an existing folder, else beside
  // their sources; the full name of every file written is appended to OutList,
  // and with LeftOut every source of which no copy was made (not an image,
  // failed, or not reached after a cancel).
  static void QuickDownSizeEx(const QStringList& AFileNameList, QStringList& OutList,
                              TDownSizeOpt ADownSize, const QString& TargetPath,
                              QStringList* LeftOut = nullptr);

 private:
  TDownSizer();
  ~TDownSizer();
  void DownSizeFiles(const QStringList& files, QStringList* outList, TDownSizeOpt opt,
                     QStringList* leftOut = nullptr);
  // False when the user cancelled.
  bool Progress(double percent, const QString& status);

  std::unique_ptr<TfmWait> FWaitForm;
  int FCount = 0;
  int FIndex = 0;
  QString FFileName;
  QString FTargetPath;
  std::unique_ptr<TTimeLeft> FTimeLeft;
};
