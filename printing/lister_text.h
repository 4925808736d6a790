#pragma once
// A list control that shows a text file of the text writer through its
// ".lox" line index, reading only the lines it draws, and follows the file
// while it grows. The extended lister copies a listing to a file, to the
// clipboard or to the printer.
#include "printing/list_control.h"
#include "printing/print_preview.h"
#include "printing/text_reader.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

// ---- the line text and the output rules, as plain functions

// Every tab replaced from the left by the spaces up to the next multiple of
// 8 (a tab at the 1-based position p becomes 8 - (p mod 8) spaces, 8 when p
// is a multiple of 8).
QString ExpandListerTabs(const QString& text);
// The text a lister shows for line `lineNo`: with line numbers "0001: "
// first, then the tabs expanded.
QString ListerLineText(const QString& text, int lineNo, bool lineNumbers);

// Lines beyond which the clipboard asks, and beyond which it refuses.
inline constexpr int kClipboardAskLines = 10000;
inline constexpr int kClipboardMaxLines = 50000;
enum class TClipboardCheck { ccCopy, ccAsk, ccRefuse };
TClipboardCheck ClipboardLineCheck(int lines);
// "%0.0n KB)." below 1,000 KB, "%0.1n MB)." from there on.
QString ClipboardSizeText(std::int64_t bytes);
// The clipboard data of a line: 2 bytes per character plus 2 for the break.
inline std::int64_t ClipboardLineBytes(const QString& line) { return 2 * std::int64_t(line.size()) + 2; }

// A file copy stops when the free space left would fall below this.
inline constexpr std::int64_t kMinFreeDiskSpace = 10485760;
// With a noted free space above 0: whether writing on would leave too little.
bool FreeSpaceTooLow(std::int64_t freeSpace, std::int64_t fileSize);

// Pages beyond which a print asks first.
inline constexpr int kPrintAskPages = 25;
// Whether a print of the chosen pages asks first: only when the job has more
// than one page and more than 25 are chosen.
bool PrintNeedsConfirmation(int maxPage, int minPrintPage, int maxPrintPage);

// "%0.0n": a whole number with the locale's group separators.
QString FormatCount(std::int64_t value);

namespace listertext {
inline const QString kOpenError = QStringLiteral("File open error: ");
inline const QString kConfirm = QStringLiteral("Confirm");
inline const QString kSelectStart = QStringLiteral("Please select where to start from:");
inline const QString kStartBeginning = QStringLiteral("Start from beginning.");
inline const QString kStartVisible = QStringLiteral("Start with the first visible line in the listing.");
inline const QString kSaveTitle = QStringLiteral("Save Listing as");
inline const QString kSelectType = QStringLiteral("Please select text type to be saved:");
inline const QString kSaveAnsi = QStringLiteral("Save as ANSI text");
inline const QString kSaveUnicode = QStringLiteral("Save as Unicode text");
inline const QString kCopyFileCaption = QStringLiteral("Copy Text to File");
inline const QString kWritingTo = QStringLiteral("Writing to ");
inline const QString kFileProgress = QStringLiteral("Processing line %1 of %2 (File size: %3)");
inline const QString kWriteError = QStringLiteral("Error writing file: \r");
inline const QString kLowDisk =
    QStringLiteral("Running out of Disk Space.\r\rFile '%s' will be closed at line: %d");
inline const QString kLowDiskLine =
    QStringLiteral("Listing aborted due to insufficient free disk space.\r\n");
inline const QString kFileDone = QStringLiteral("Listing has been successfully written to file: \r");
inline const QString kOpenFileError = QStringLiteral("Error opening file: ");
inline const QString kClipTooLong =
    QStringLiteral("Listing too long to be copied to clipboard. Use 'Copy to File' instead.");
inline const QString kClipAsk = QStringLiteral(
    "Are you sure you want to copy %1 lines to clipboard?\rIt is highly recommended to use 'Copy "
    "to File' instead because as memory resources might get too low and the system might get "
    "instable.");
inline const QString kClipCaption = QStringLiteral("Copy Text to Clipboard");
inline const QString kClipHeader = QStringLiteral("Copying to Clipboard...");
inline const QString kClipProgress = QStringLiteral("Processing line %1 of %2 (Clipboard data: ");
inline const QString kClipDone =
    QStringLiteral("Listing has been copied to clipboard.\rBe sure to clear the clipboard after use.");
inline const QString kPrintAsk = QStringLiteral("Are you sure you want to start a print job with ");
inline const QString kPrintAskEnd = QStringLiteral(" pages?");
}  // namespace listertext

// What the outputs ask the desktop; tests answer them.
struct TListerSeams {
  // The save dialog for text files; false when cancelled.
  std::function<bool(const QString& caption, QString& fileName)> SaveTextFile;
  // The choice among options; false when cancelled.
  std::function<bool(const QString& caption, const QString& prompt, const QStringList& options,
                     int& index)>
      SelectOption;
  std::function<void(const QString& text)> SetClipboardText;
  // Free bytes where the file will lie; 0 or less when unknown.
  std::function<std::int64_t(const QString& fileName)> FreeSpace;
  // The printer of the print preview (the program's when null) and how the
  // preview runs.
  TPrinterBackend* Printer = nullptr;
  TAutoPrintMode PrintMode = apmManual;
};
TListerSeams DefaultListerSeams();

class TListerTextFile : public TListControl {
  Q_OBJECT
public:
  explicit TListerTextFile(QWidget* parent = nullptr);
  ~TListerTextFile() override;

  bool OpenFile(const QString& AFileName, bool UseExtIdx, bool AutoScroll);
  bool ReOpenFile();
  void CloseFile();
  void CloseFileDelete();
  static void ShowOpenError(const QString& AFileName);
  // Takes in the lines the file has gained; follows the end when it should.
  void UpdateLineIndex();

  bool GetFirstListLine(int index, QString& line, TColor& color) override;
  bool GetNextListLine(int index, QString& line, TColor& color) override;
  void ScrolledToEnd() override;
  void Scrolled() override;

  QString FileName() const { return FTextReader->FileName(); }
  int LineCount() const { return FTextReader->IsFileOpen() ? FTextReader->LineCount() : 0; }
  bool IsFileOpen() const { return FTextReader->IsFileOpen(); }
  TTextReader& TextReader() const { return *FTextReader; }
  bool LineNumbers() const { return FLineNumbers; }
  void SetLineNumbers(bool on);
  bool AutoScrollToEnd() const { return FAutoScroll; }
  void SetAutoScrollToEnd(bool on) { FAutoScroll = on; }
  bool OnlineScroll() const { return FOnlineScroll; }

  TListEvent OnLineIdxUpdate;

private:
  std::unique_ptr<TTextReader> FTextReader;
  bool FLineNumbers = false;
  bool FAutoScroll = false;
  bool FOnlineScroll = false;
};

class TListerTextFileEx : public TListerTextFile {
  Q_OBJECT
public:
  explicit TListerTextFileEx(QWidget* parent = nullptr);

  void SetupAsLog();
  void DoCopyTxtFile(QObject* Sender = nullptr);
  void DoCopyTxtClipbrd(QObject* Sender = nullptr);
  void DoCopyTxtPrinter(QObject* Sender = nullptr);
  void CallPrint();

  // The first line of an output: 1 when the view starts there, else the
  // user's choice; 0 when cancelled.
  int ChooseFirstLine();

  int PrintLineStart() const { return FPrintLineStart; }
  bool PrintFileName() const { return FPrintFileName; }
  void SetPrintFileName(bool on) { FPrintFileName = on; }

  TListerSeams Seams = DefaultListerSeams();

private:
  void PrintFrom(int firstLine);

  int FPrintLineStart = 1;
  bool FPrintFileName = false;
};
