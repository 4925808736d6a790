/*
 * Shows the lines of a text file as list lines and copies the listing to a file, the clipboard or
 * the printer. The index range comes from the reader: 0 to 0 while nothing is open, 1 to the line
 * count once there are lines. UpdateLineIndex moves that range as the count changes, and
 * FOnlineScroll, dropped on scrolling away and restored at the end, decides whether the view
 * follows. The outputs fetch through the list's own two line methods, the first line by number and
 * the rest in sequence, so they carry the same line numbers and expanded tabs.
 */
#include "printing/lister_text.h"

#include "core/files/file_helpers.h"
#include "core/controls/input_dialogs.h"
#include "core/controls/message_dlg.h"
#include "core/controls/target_info.h"
#include "core/text/text_codec.h"
#include "core/controls/wait_form.h"
#include "printing/message_format.h"
#include "printing/print_preview.h"
#include "printing/printer_backend.h"
#include "printing/report.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QStorageInfo>

#include <new>

// ---- plain functions

QString ExpandListerTabs(const QString& text)
{
  if (!text.contains(QLatin1Char('\t')))
    return text;
  QString out;
  out.reserve(text.size() + 16);
  for (const QChar c : text) {
    if (c != QLatin1Char('\t')) {
      out += c;
      continue;
    }
    // The tab's own 1-based position in the text built so far.
    const qsizetype p = out.size() + 1;
    // With "ab" before it the tab stands at position 3 and becomes 5 spaces, so the next character
    // lands at position 8. At position 8 the remainder is 0 and a full 8 spaces go in.
    const qsizetype spaces = p % 8 == 0 ? 8 : 8 - p % 8;
    out += QString(spaces, QLatin1Char(' '));
  }
  return out;
}

QString ListerLineText(const QString& text, int lineNo, bool lineNumbers)
{
  if (!lineNumbers)
    return ExpandListerTabs(text);
  return ExpandListerTabs(QStringLiteral("%1: %2").arg(lineNo, 4, 10, QLatin1Char('0')).arg(text));
}

// Each limit still belongs to the milder answer: 10000 lines are copied at once, 10001 to 50000
// ask, 50001 are refused.
TClipboardCheck ClipboardLineCheck(int lines)
{
  if (lines > kClipboardMaxLines)
    return TClipboardCheck::ccRefuse;
  if (lines > kClipboardAskLines)
    return TClipboardCheck::ccAsk;
  return TClipboardCheck::ccCopy;
}

QString FormatCount(std::int64_t value)
{
  // The C locale leaves the separators out unless told otherwise.
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
  return locale.toString(qlonglong(value));
}

// The step to MB comes at 1000 KB, not 1024, so 1,024,000 bytes read as 1.0 MB. The text ends with
// the bracket that kClipProgress opens.
QString ClipboardSizeText(std::int64_t bytes)
{
  const double kb = double(bytes) / 1024.0;
  if (kb < 1000.0)
    return QLocale().toString(kb, 'f', 0) + QStringLiteral(" KB).");
  return QLocale().toString(kb / 1024.0, 'f', 1) + QStringLiteral(" MB).");
}

// freeSpace is a single reading, so the bytes written since are subtracted here. From 20971520
// free bytes a copy may write 10485760 and stops beyond that; a reading of 0 counts as unknown and
// switches the test off.
bool FreeSpaceTooLow(std::int64_t freeSpace, std::int64_t fileSize)
{
  return freeSpace > 0 && freeSpace - fileSize < kMinFreeDiskSpace;
}

bool PrintNeedsConfirmation(int maxPage, int minPrintPage, int maxPrintPage)
{
  return maxPage > 1 && maxPrintPage - minPrintPage + 1 > kPrintAskPages;
}

TListerSeams DefaultListerSeams()
{
  TListerSeams seams;
  seams.SaveTextFile = [](const QString& caption, QString& fileName) {
    return ExecuteSaveTextFileDlg(caption, QString(), QString(), fileName);
  };
  seams.SelectOption = [](const QString& caption, const QString& prompt,
                          const QStringList& options, int& index) {
    return SelectOptionDlg(caption, prompt, options, index);
  };
  seams.SetClipboardText = [](const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
      clipboard->setText(text);
  };
  seams.FreeSpace = [](const QString& fileName) -> std::int64_t {
    const QStorageInfo storage(QFileInfo(fileName).absolutePath());
    return storage.isValid() ? storage.bytesAvailable() : 0;
  };
  return seams;
}

// ---- TListerTextFile

TListerTextFile::TListerTextFile(QWidget* parent)
    : TListControl(parent), FTextReader(std::make_unique<TTextReader>())
{
  SetMinIndex(0);
  SetMaxIndex(0);
}

TListerTextFile::~TListerTextFile() = default;

void TListerTextFile::SetLineNumbers(bool on)
{
  if (FLineNumbers == on)
    return;
  FLineNumbers = on;
  Reset();
}

// The follow flags have to be set before UpdateLineIndex, which reads FOnlineScroll. Following
// needs UseExtIdx; without it AutoScroll has no effect.
bool TListerTextFile::OpenFile(const QString& AFileName, bool UseExtIdx, bool AutoScroll)
{
  CloseFile();
  const bool ok = FTextReader->OpenFile(AFileName, UseExtIdx);
  FAutoScroll = UseExtIdx && AutoScroll;
  FOnlineScroll = FAutoScroll;
  if (!ok) {
    CloseFile();
    return false;
  }
  UpdateLineIndex();
  if (FAutoScroll)
    ScrollToEnd();
  return true;
}

// UpdateLineIndex also runs after a failure: if the reader is then no longer open, it empties the
// list.
bool TListerTextFile::ReOpenFile()
{
  const bool ok = FTextReader->ReOpenFile();
  UpdateLineIndex();
  if (ok && FAutoScroll)
    ScrollToEnd();
  return ok;
}

void TListerTextFile::CloseFile()
{
  FTextReader->CloseFile();
  SetMinIndex(0);
  SetMaxIndex(0);
  Reset();
  update();
}

void TListerTextFile::CloseFileDelete()
{
  FTextReader->CloseFileDelete();
  CloseFile();
}

void TListerTextFile::ShowOpenError(const QString& AFileName)
{
  ShowMessageDlg(listertext::kOpenError + AFileName, mtError, mbOK, 0);
}

void TListerTextFile::UpdateLineIndex()
{
  if (!FTextReader->IsFileOpen()) {
    if (MaxIndex() != 0)
      CloseFile();
    return;
  }
  FTextReader->UpdateIndexedStreamFile();
  const int n = FTextReader->LineCount();
  if (n <= 0)
    return;
  SetMinIndex(1);
  // An unchanged count ends here, so repeated calls neither repaint nor raise OnLineIdxUpdate.
  if (n == MaxIndex())
    return;
  const int previous = MaxIndex();
  SetMaxIndex(n);
  // The count before the change decides: with 30 visible lines, going from 20 to 25 fills empty
  // rows and needs a repaint, while going from 500 to 520 leaves the view alone unless it follows
  // the end.
  if (previous < NoOfVisibleLines() || FOnlineScroll) {
    ModifyAndInvalidate();
    if (FOnlineScroll)
      ScrollToEnd();
  }
  if (OnLineIdxUpdate)
    OnLineIdxUpdate(this);
}

// After a failed read the text can still carry a number prefix, so callers must go by the result,
// not by an empty line.
bool TListerTextFile::GetFirstListLine(int index, QString& line, TColor& color)
{
  line.clear();
  if (!FTextReader->IsFileOpen())
    return false;
  const bool ok = FTextReader->GetFirstLine(index, color, line);
  line = ListerLineText(line, index, FLineNumbers);
  return ok;
}

bool TListerTextFile::GetNextListLine(int index, QString& line, TColor& color)
{
  line.clear();
  if (!FTextReader->IsFileOpen())
    return false;
  // A paint between two fetches (outputs process events) moves the reader;
  // then the line is looked up by its number again.
  const bool ok = FTextReader->LineIndex() == index - 1
                      ? FTextReader->GetNextLine(color, line)
                      : FTextReader->GetFirstLine(index, color, line);
  line = ListerLineText(line, index, FLineNumbers);
  return ok;
}

// Following resumes at the end of the list, but only while auto-scrolling is switched on.
void TListerTextFile::ScrolledToEnd()
{
  FOnlineScroll = FAutoScroll;
  TListControl::ScrolledToEnd();
}

// Scrolling away stops the following, so new lines no longer move the view; FAutoScroll stays set
// for the return to the end.
void TListerTextFile::Scrolled()
{
  FOnlineScroll = false;
  TListControl::Scrolled();
}

// ---- TListerTextFileEx

TListerTextFileEx::TListerTextFileEx(QWidget* parent) : TListerTextFile(parent) {}

void TListerTextFileEx::SetupAsLog()
{
  SetOffScreen(true);
  InfoEnabled = true;
  WantWhite = true;
  SetListStyles(ListStyles() | lstIndex | lstMark);
  FPrintFileName = true;
}

int TListerTextFileEx::ChooseFirstLine()
{
  const int top = TopLineIndex();
  if (top <= 1)
    return 1;
  // The preset 0 selects the first option, the beginning. As a result, 0 can stand for cancelled
  // because the lines of an open file count from 1.
  int choice = 0;
  if (!Seams.SelectOption(listertext::kConfirm, listertext::kSelectStart,
                          {listertext::kStartBeginning, listertext::kStartVisible}, choice))
    return 0;
  return choice == 1 ? top : 1;
}

// The questions come before the file is opened, because opening truncates it: a cancelled dialog
// leaves an existing file as it was.
void TListerTextFileEx::DoCopyTxtFile(QObject*)
{
  QString fileName;
  if (!Seams.SaveTextFile(listertext::kSaveTitle, fileName) || fileName.isEmpty())
    return;
  const int first = ChooseFirstLine();
  if (first <= 0)
    return;
  int encoding = 0;
  if (!Seams.SelectOption(listertext::kConfirm, listertext::kSelectType,
                          {listertext::kSaveAnsi, listertext::kSaveUnicode}, encoding))
    return;
  const bool unicode = encoding == 1;

  QFile out(fileName);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    ShowMessageDlg(listertext::kOpenFileError + fileName, mtError, mbOK, 0);
    return;
  }
  TfmWait wait;
  wait.Show(listertext::kCopyFileCaption, listertext::kWritingTo + fileName);
  wait.SetTime(250);
  const std::int64_t freeSpace = Seams.FreeSpace ? Seams.FreeSpace(fileName) : 0;

  std::int64_t size = 0;
  const auto encode = [unicode](const QString& line) {
    QByteArray bytes = unicode ? line.toUtf8() : StringToAnsi(line);
    bytes += "\r\n";
    return bytes;
  };
  // size counts encoded bytes, including the byte order mark and the legend, since the free-space
  // test needs the real file size. A short write counts as a failure.
  const auto write = [&](const QByteArray& bytes) {
    if (out.write(bytes) != bytes.size())
      return false;
    size += bytes.size();
    return true;
  };

  bool writeError = false;
  bool lowDisk = false;
  int lastWritten = 0;
  if (unicode)
    writeError = !write(QByteArray("\xEF\xBB\xBF", 3));
  QString line;
  TColor color = 0;
  for (int i = 0; !writeError && GetLegendLine(i, line, color); ++i)
    writeError = !write(encode(line));

  const int last = MaxIndex();
  const int total = last - first + 1;
  for (int index = first; !writeError && index <= last; ++index) {
    const bool ok = index == first ? GetFirstListLine(index, line, color)
                                   : GetNextListLine(index, line, color);
    if (!ok)
      break;
    if (!write(encode(line))) {
      writeError = true;
      break;
    }
    lastWritten = index;
    // The last line reports in any case, so the progress ends at 100 percent. The product is taken
    // in 64 bits because done * 100 leaves the int range above 21,474,836 lines.
    if (index == last || wait.TimeOut()) {
      const int done = index - first + 1;
      wait.ProgressStatus(int(std::int64_t(done) * 100 / total),
                          listertext::kFileProgress.arg(FormatCount(done), FormatCount(total),
                                                        FormatByteSize(double(size))),
                          QString());
      wait.SetTime(250);
    }
    if (wait.Cancelled())
      break;
    // Tested after a whole line is written, so lastWritten names a complete line and the closing
    // note can use the reserve.
    if (FreeSpaceTooLow(freeSpace, size)) {
      lowDisk = true;
      break;
    }
  }
  if (lowDisk)
    writeError = !write(listertext::kLowDiskLine.toUtf8());
  // QFile buffers its writes, so a full disk may show only here.
  if (!out.flush())
    writeError = true;
  out.close();
  const bool cancelled = wait.Cancelled();
  wait.Close();
  // A cancelled copy ends without a message, and the file keeps what was written.
  if (cancelled)
    return;
  if (writeError)
    ShowMessageDlg(listertext::kWriteError + fileName, mtError, mbOK, 0);
  else if (lowDisk)
    ShowMessageDlg(FormatMessage(listertext::kLowDisk, {fileName, QString::number(lastWritten)}),
                   mtWarning, mbOK, 0);
  else
    ShowMessageDlg(listertext::kFileDone + fileName, mtInformation, mbOK, 0);
}

void TListerTextFileEx::DoCopyTxtClipbrd(QObject*)
{
  const int first = ChooseFirstLine();
  if (first <= 0)
    return;
  const int last = MaxIndex();
  // Only list lines count against the limits; the legend lines come on top.
  const int n = last - first + 1;
  switch (ClipboardLineCheck(n)) {
  case TClipboardCheck::ccRefuse:
    ShowMessageDlg(listertext::kClipTooLong, mtError, mbOK, 0);
    return;
  case TClipboardCheck::ccAsk:
    if (ShowMessageDlg(listertext::kClipAsk.arg(FormatCount(n)), mtWarning,
                       mbYes | mbNo | mbCancel, 0) != mrYes)
      return;
    break;
  case TClipboardCheck::ccCopy:
    break;
  }
  TfmWait wait;
  wait.Show(listertext::kClipCaption, listertext::kClipHeader);
  wait.SetTime(250);
  QStringList lines;
  std::int64_t bytes = 0;
  QString line;
  TColor color = 0;
  // Collecting up to 50000 lines can exhaust the memory. The handler releases them before it opens
  // the message, which needs memory itself.
  try {
    for (int i = 0; GetLegendLine(i, line, color); ++i) {
      lines << line;
      bytes += ClipboardLineBytes(line);
    }
    for (int index = first; index <= last; ++index) {
      const bool ok = index == first ? GetFirstListLine(index, line, color)
                                     : GetNextListLine(index, line, color);
      if (!ok)
        break;
      lines << line;
      // An 80-character line counts as 162 bytes. The last line is counted with a break too,
      // though the joined text has none there.
      bytes += ClipboardLineBytes(line);
      if (index == last || wait.TimeOut()) {
        const int done = index - first + 1;
        wait.ProgressStatus(int(std::int64_t(done) * 100 / n),
                            listertext::kClipProgress.arg(FormatCount(done), FormatCount(n)) +
                                ClipboardSizeText(bytes),
                            QString());
        wait.SetTime(250);
      }
      if (wait.Cancelled())
        break;
    }
  } catch (const std::bad_alloc&) {
    lines.clear();
    wait.Close();
    ShowMessageDlg(listertext::kClipTooLong, mtError, mbOK, 0);
    return;
  }
  const bool cancelled = wait.Cancelled();
  wait.Close();
  // Leaving before SetClipboardText keeps the clipboard's earlier content.
  if (cancelled)
    return;
  Seams.SetClipboardText(lines.join(QStringLiteral("\r\n")));
  lines.clear();
  ShowMessageDlg(listertext::kClipDone, mtInformation, mbOK, 0);
}

void TListerTextFileEx::DoCopyTxtPrinter(QObject*)
{
  const int first = ChooseFirstLine();
  if (first > 0)
    PrintFrom(first);
}

void TListerTextFileEx::CallPrint()
{
  PrintFrom(1);
}

// One paint function serves preview and print, so both lay out the same pages. It reads
// FPrintLineStart through this, so the field must be set before Execute.
void TListerTextFileEx::PrintFrom(int firstLine)
{
  FPrintLineStart = firstLine;
  TPreviewDialog dialog(nullptr, Seams.Printer);
  dialog.UseViewportPreview = true;
  const auto paint = [this](TPreviewDialog* sender, TTargetInfo* target) {
    TRptReport report;
    report.Footer()->SetBorderWidth(rptbEdgeTop, rptbwMed);
    if (FPrintFileName)
      report.Footer()->Left()->Caption = FileName();
    report.PrintListing(
        target, TopLines().size(), FPrintLineStart, MaxIndex(),
        [this](int index, QString& line, TColor& color) { return GetLegendLine(index, line, color); },
        [this](int index, QString& line, TColor& color) { return GetFirstListLine(index, line, color); },
        [this](int index, QString& line, TColor& color) { return GetNextListLine(index, line, color); });
    // The page count is known only after the report has been laid out. The current page is then
    // pulled back if it lies past the new end.
    if (TPrintPageRecord* pages = sender->PrintPages()) {
      pages->MaxPage = report.NumPages();
      if (pages->CurrentPage > pages->MaxPage)
        pages->CurrentPage = pages->MaxPage;
    }
  };
  const auto print = [paint](TPreviewDialog* sender, TTargetInfo* target) {
    const TPrintPageRecord* pages = sender->PrintPages();
    // Asked before BeginDoc, so any answer but Yes leaves no job started. Pages 1 to 25 print
    // without a question, 1 to 26 ask.
    if (pages && PrintNeedsConfirmation(pages->MaxPage, target->MinPrintPage, target->MaxPrintPage)) {
      const int n = target->MaxPrintPage - target->MinPrintPage + 1;
      if (ShowMessageDlg(listertext::kPrintAsk + FormatCount(n) + listertext::kPrintAskEnd,
                         mtConfirmation, mbYes | mbNo | mbCancel, 0) != mrYes)
        return;
    }
    sender->Printer().BeginDoc(QGuiApplication::applicationDisplayName() +
                               QStringLiteral(": Listing"));
    paint(sender, target);
    sender->Printer().EndDoc();
  };
  dialog.Execute(print, paint, {}, Seams.PrintMode);
}
