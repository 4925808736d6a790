#include "app/tools/spreadsheet_export.h"

#include "app/logic/sheet_names.h"
#include "core/controls/message_dlg.h"
#include "core/files/shell_helpers.h"
#include "core/system/startup_services.h"
#include "core/system/user_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <set>
#include <tuple>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The workbook writer's routines, looked up when the first workbook is
// written: a start of the program does not load the library.
#define PICROVA_XLSX_ROUTINES(X) \
  X(format_set_bg_color) \
  X(format_set_bold) \
  X(format_set_bottom) \
  X(format_set_font_name) \
  X(format_set_font_size) \
  X(format_set_left) \
  X(format_set_num_format) \
  X(format_set_pattern) \
  X(format_set_right) \
  X(format_set_text_wrap) \
  X(format_set_top) \
  X(lxw_strerror) \
  X(workbook_add_format) \
  X(workbook_add_worksheet) \
  X(workbook_close) \
  X(workbook_new) \
  X(worksheet_activate) \
  X(worksheet_fit_to_pages) \
  X(worksheet_freeze_panes) \
  X(worksheet_merge_range) \
  X(worksheet_set_column) \
  X(worksheet_set_landscape) \
  X(worksheet_set_margins) \
  X(worksheet_set_selection) \
  X(worksheet_write_blank) \
  X(worksheet_write_boolean) \
  X(worksheet_write_number) \
  X(worksheet_write_string)

struct TXlsxRoutines {
#define PICROVA_XLSX_POINTER(name) decltype(&::name) name = nullptr;
  PICROVA_XLSX_ROUTINES(PICROVA_XLSX_POINTER)
#undef PICROVA_XLSX_POINTER
};

TXlsxRoutines LoadXlsxRoutines()
{
  try {
    void* module = LoadDelayedLibrary(QStringLiteral(PICROVA_XLSXWRITER_SONAME));
    TXlsxRoutines routines;
#define PICROVA_XLSX_LOOKUP(name) \
  routines.name = reinterpret_cast<decltype(&::name)>(GetDelayedProc(module, #name));
    PICROVA_XLSX_ROUTINES(PICROVA_XLSX_LOOKUP)
#undef PICROVA_XLSX_LOOKUP
    return routines;
  } catch (const EDelayLoadError& e) {
    throw EExcelError(std::string("The workbook writer could not be loaded: ") + e.what());
  }
}

// A failed load is tried again at the next workbook.
const TXlsxRoutines& Xlsx()
{
  static const TXlsxRoutines routines = LoadXlsxRoutines();
  return routines;
}

// The workbook's limits: rows, columns, characters of one cell, width.
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
constexpr qsizetype kMaxCellChars = 32767;
constexpr double kMaxColumnWidth = 255;
constexpr qsizetype kMaxSheetName = 31;

// The spreadsheet's default palette of 56 colours, by colour index.
constexpr std::array<lxw_color_t, 56> kPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

void CheckCell(int row, int col)
{
  if (row < 1 || row > kMaxRows || col < 1 || col > kMaxCols)
    throw EExcelError("Cell outside the worksheet: row " + std::to_string(row) + ", column " +
                      std::to_string(col) + ".");
}

void CheckRange(const TExcelRange& r)
{
  CheckCell(r.Row1, r.Col1);
  CheckCell(r.Row2, r.Col2);
  if (r.Row2 < r.Row1 || r.Col2 < r.Col1)
    throw EExcelError("Empty cell range.");
}

bool Overlap(const TExcelRange& a, const TExcelRange& b)
{
  return a.Row1 <= b.Row2 && b.Row1 <= a.Row2 && a.Col1 <= b.Col2 && b.Col1 <= a.Col2;
}

void Merge(TExcelFormat& into, const TExcelFormat& f)
{
  if (f.Bold)
    into.Bold = f.Bold;
  if (f.FontSize)
    into.FontSize = f.FontSize;
  if (f.NumberFormat)
    into.NumberFormat = f.NumberFormat;
  if (f.InteriorColorIndex)
    into.InteriorColorIndex = f.InteriorColorIndex;
  if (f.WrapText)
    into.WrapText = f.WrapText;
}

void CheckFormat(const TExcelFormat& f)
{
  if (f.InteriorColorIndex && (*f.InteriorColorIndex < 1 || *f.InteriorColorIndex > 56))
    throw EExcelError("Colour index outside the palette.");
  if (f.FontSize && !(*f.FontSize >= 1 && *f.FontSize <= 409))
    throw EExcelError("Font size outside 1 to 409 points.");
}

bool IsNumber(const QVariant& v)
{
  switch (v.typeId()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Double:
  case QMetaType::Float:
  case QMetaType::Short:
  case QMetaType::UShort:
    return true;
  default:
    return false;
  }
}

// A cell holds at most 32,767 characters, counted as code points.
QString CellText(const QVariant& v)
{
  QString text = v.toString();
  qsizetype chars = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (chars == kMaxCellChars) {
      text.truncate(i);
      break;
    }
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      ++i;
    ++chars;
  }
  return text;
}

// How a number shows under a format code such as "0.00000000".
QString NumberText(double value, const std::optional<QString>& code)
{
  if (code) {
    const qsizetype dot = code->indexOf(u'.');
    if (dot >= 0) {
      int decimals = 0;
      for (qsizetype i = dot + 1; i < code->size() && (*code)[i] == u'0'; ++i)
        ++decimals;
      return QString::number(value, 'f', decimals);
    }
  }
  return QString::number(value, 'g', 15);
}

std::uint8_t BorderStyle(TExcelBorder b)
{
  switch (b) {
  case TExcelBorder::Thin: return LXW_BORDER_THIN;
  case TExcelBorder::Medium: return LXW_BORDER_MEDIUM;
  case TExcelBorder::None: break;
  }
  return LXW_BORDER_NONE;
}

void Check(lxw_error err)
{
  if (err != LXW_NO_ERROR)
    throw EExcelError(Xlsx().lxw_strerror(err));
}

struct TBorders {
  TExcelBorder Top = TExcelBorder::None;
  TExcelBorder Bottom = TExcelBorder::None;
  TExcelBorder Left = TExcelBorder::None;
  TExcelBorder Right = TExcelBorder::None;
};

// One library format per distinct look: the cell formats a sheet uses.
class TFormatCache {
 public:
  TFormatCache(lxw_workbook* book, QString font, double defaultSize)
      : FBook(book), FFont(std::move(font)), FDefaultSize(defaultSize)
  {
  }

  lxw_format* Get(const TExcelFormat& f, const TBorders& b)
  {
    const auto key = std::make_tuple(f.Bold.value_or(false), f.FontSize.value_or(FDefaultSize),
                                     f.NumberFormat.value_or(QString()),
                                     f.InteriorColorIndex.value_or(0), f.WrapText.value_or(false),
                                     int(b.Top), int(b.Bottom), int(b.Left), int(b.Right));
    if (const auto it = FFormats.find(key); it != FFormats.end())
      return it->second;
    lxw_format* format = Xlsx().workbook_add_format(FBook);
    if (!format)
      throw EExcelError("Out of memory for a cell format.");
    if (!FFont.isEmpty())
      Xlsx().format_set_font_name(format, FFont.toUtf8().constData());
    Xlsx().format_set_font_size(format, std::get<1>(key));
    if (std::get<0>(key))
      Xlsx().format_set_bold(format);
    if (!std::get<2>(key).isEmpty())
      Xlsx().format_set_num_format(format, std::get<2>(key).toUtf8().constData());
    if (const int index = std::get<3>(key); index > 0) {
      Xlsx().format_set_pattern(format, LXW_PATTERN_SOLID);
      Xlsx().format_set_bg_color(format, kPalette[std::size_t(index - 1)]);
    }
    if (std::get<4>(key))
      Xlsx().format_set_text_wrap(format);
    Xlsx().format_set_top(format, BorderStyle(b.Top));
    Xlsx().format_set_bottom(format, BorderStyle(b.Bottom));
    Xlsx().format_set_left(format, BorderStyle(b.Left));
    Xlsx().format_set_right(format, BorderStyle(b.Right));
    FFormats.emplace(key, format);
    return format;
  }

 private:
  lxw_workbook* FBook;
  QString FFont;
  double FDefaultSize;
  std::map<std::tuple<bool, double, QString, int, bool, int, int, int, int>, lxw_format*>
      FFormats;
};

// Closes the library's workbook on every path; an unwritten one is still
// closed (and its error dropped) so that its memory goes.
class TWorkbookHandle {
 public:
  explicit TWorkbookHandle(lxw_workbook* book) : FBook(book) {}
  ~TWorkbookHandle()
  {
    if (FBook)
      Xlsx().workbook_close(FBook);
  }
  TWorkbookHandle(const TWorkbookHandle&) = delete;
  TWorkbookHandle& operator=(const TWorkbookHandle&) = delete;
  lxw_workbook* Get() const { return FBook; }
  void Close()
  {
    lxw_workbook* book = std::exchange(FBook, nullptr);
    Check(Xlsx().workbook_close(book));
  }

 private:
  lxw_workbook* FBook;
};

QString DefaultSheetFont()
{
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return QGuiApplication::font().family();
  return QString();
}

}  // namespace

// --- TExcelWorksheet --------------------------------------------------------

TExcelWorksheet::TExcelWorksheet(TExcelWorkbook& book, QString name)
    : FBook(book), FName(std::move(name)), FFontName(DefaultSheetFont())
{
}

void TExcelWorksheet::SetName(const QString& name)
{
  if (name.isEmpty() || name.size() > kMaxSheetName)
    throw EExcelError("A sheet name has 1 to 31 characters.");
  for (const QChar c : name)
    if (QStringView(u"[]:*?/\\").contains(c))
      throw EExcelError("A sheet name cannot hold any of []:*?/\\.");
  if (name.startsWith(u'\'') || name.endsWith(u'\''))
    throw EExcelError("A sheet name cannot begin or end with an apostrophe.");
  if (TExcelWorksheet* other = FBook.FindSheet(name); other && other != this)
    throw EExcelError("The workbook already has a sheet of that name.");
  FName = name;
}

void TExcelWorksheet::Activate()
{
  FBook.FActive = this;
}

void TExcelWorksheet::SetFont(const QString& family, double size)
{
  CheckFormat({.FontSize = size});
  FFontName = family;
  FFontSize = size;
}

void TExcelWorksheet::SetCell(int row, int col, const QVariant& value)
{
  CheckCell(row, col);
  if (value.isValid())
    FCells[{row, col}] = value;
  else
    FCells.erase({row, col});
}

QVariant TExcelWorksheet::Cell(int row, int col) const
{
  const auto it = FCells.find({row, col});
  return it == FCells.end() ? QVariant() : it->second;
}

void TExcelWorksheet::SetRangeValues(int row, int col, const QList<QVariantList>& rows)
{
  for (qsizetype r = 0; r < rows.size(); ++r)
    for (qsizetype c = 0; c < rows[r].size(); ++c)
      SetCell(row + int(r), col + int(c), rows[r][c]);
}

void TExcelWorksheet::FormatRange(const TExcelRange& range, const TExcelFormat& format)
{
  CheckRange(range);
  CheckFormat(format);
  FFormats.emplace_back(range, format);
}

void TExcelWorksheet::FormatSheet(const TExcelFormat& format)
{
  CheckFormat(format);
  Merge(FSheetFormat, format);
}

void TExcelWorksheet::SetBorders(const TExcelRange& range, TExcelBorder inside,
                                 TExcelBorder outside)
{
  CheckRange(range);
  FBorders.push_back({range, inside, outside});
}

void TExcelWorksheet::MergeCells(const TExcelRange& range)
{
  CheckRange(range);
  // The file format has no merged block of one cell: a writer refuses it.
  if (range.Row1 == range.Row2 && range.Col1 == range.Col2)
    return;
  for (const TExcelRange& other : FMerged)
    if (Overlap(other, range))
      throw EExcelError("Merged cell blocks cannot overlap.");
  FMerged.push_back(range);
}

TExcelFormat TExcelWorksheet::EffectiveFormat(int row, int col) const
{
  TExcelFormat result = FSheetFormat;
  for (const auto& [range, format] : FFormats)
    if (range.Contains(row, col))
      Merge(result, format);
  return result;
}

void TExcelWorksheet::AutoFitColumns()
{
  const bool measure = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  QFont baseFont(FFontName);
  baseFont.setPointSizeF(FFontSize);
  // A column's width counts characters of the widest digit of the sheet's
  // font, plus the cell's padding of 5 pixels.
  const double digit = measure ? std::max(1.0, QFontMetricsF(baseFont).horizontalAdvance(u'0'))
                               : 1.0;
  std::map<int, double> widths;
  for (const auto& [place, value] : FCells) {
    const auto [row, col] = place;
    if (std::any_of(FMerged.begin(), FMerged.end(),
                    [&](const TExcelRange& m) { return m.Contains(row, col); }))
      continue;
    const TExcelFormat format = EffectiveFormat(row, col);
    const QString text = IsNumber(value) ? NumberText(value.toDouble(), format.NumberFormat)
                                         : CellText(value);
    if (text.isEmpty())
      continue;
    double chars = 0;
    const double size = format.FontSize.value_or(FFontSize);
    if (measure) {
      QFont font(FFontName);
      font.setPointSizeF(size);
      font.setBold(format.Bold.value_or(false));
      const QFontMetricsF metrics(font);
      double widest = 0;
      for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
      chars = (widest + 5) / digit;
    } else {
      qsizetype longest = 0;
      for (const QString& line : text.split(u'\n'))
        longest = std::max(longest, line.size());
      chars = double(longest) * size / FFontSize + 1;
    }
    double& width = widths[col];
    width = std::max(width, std::min(kMaxColumnWidth, std::ceil(chars * 100) / 100));
  }
  for (const auto& [col, width] : widths)
    FColumnWidths[col] = width;
}

std::optional<double> TExcelWorksheet::ColumnWidth(int col) const
{
  const auto it = FColumnWidths.find(col);
  if (it == FColumnWidths.end())
    return std::nullopt;
  return it->second;
}

void TExcelWorksheet::Select(int row, int col)
{
  CheckCell(row, col);
  FSelection = {row, col};
}

void TExcelWorksheet::FreezePanes(int rows, int cols)
{
  if (rows < 0 || rows >= kMaxRows || cols < 0 || cols >= kMaxCols)
    throw EExcelError("Frozen panes outside the worksheet.");
  FFrozen = {rows, cols};
}

// --- TExcelWorkbook ---------------------------------------------------------

TExcelWorkbook::TExcelWorkbook() = default;
TExcelWorkbook::~TExcelWorkbook() = default;

TExcelWorksheet* TExcelWorkbook::AddSheet()
{
  int n = SheetCount() + 1;
  while (FindSheet(QStringLiteral("Sheet%1").arg(n)))
    ++n;
  FSheets.push_back(std::make_unique<TExcelWorksheet>(*this, QStringLiteral("Sheet%1").arg(n)));
  FActive = FSheets.back().get();
  return FActive;
}

TExcelWorksheet* TExcelWorkbook::Sheet(int index) const
{
  if (index < 1 || index > SheetCount())
    return nullptr;
  return FSheets[std::size_t(index - 1)].get();
}

TExcelWorksheet* TExcelWorkbook::FindSheet(const QString& name) const
{
  for (const auto& sheet : FSheets)
    if (sheet->Name().compare(name, Qt::CaseInsensitive) == 0)
      return sheet.get();
  return nullptr;
}

QStringList TExcelWorkbook::SheetNames() const
{
  QStringList names;
  for (const auto& sheet : FSheets)
    names << sheet->Name();
  return names;
}

void TExcelWorkbook::SaveAs(const QString& fileName) const
{
  TWorkbookHandle book(Xlsx().workbook_new(QFile::encodeName(fileName).constData()));
  if (!book.Get())
    throw EExcelError("The workbook could not be created.");
  for (const auto& sheetPtr : FSheets) {
    const TExcelWorksheet& sheet = *sheetPtr;
    lxw_worksheet* ws = Xlsx().workbook_add_worksheet(book.Get(), sheet.Name().toUtf8().constData());
    if (!ws)
      throw EExcelError("The worksheet \"" + sheet.Name().toStdString() +
                        "\" could not be added.");
    TFormatCache formats(book.Get(), sheet.FontName(), sheet.FontSize());

    // The cells to write: those with a value and those a range formats.
    std::set<std::pair<int, int>> places;
    int lastCol = 0;
    for (const auto& entry : sheet.FCells) {
      places.insert(entry.first);
      lastCol = std::max(lastCol, entry.first.second);
    }
    const auto addRange = [&](const TExcelRange& r) {
      for (int row = r.Row1; row <= r.Row2; ++row)
        for (int col = r.Col1; col <= r.Col2; ++col)
          places.insert({row, col});
      lastCol = std::max(lastCol, r.Col2);
    };
    for (const auto& entry : sheet.FFormats)
      addRange(entry.first);
    for (const auto& layer : sheet.FBorders)
      addRange(layer.Range);
    for (const TExcelRange& r : sheet.FMerged)
      addRange(r);
    for (const auto& entry : sheet.FColumnWidths)
      lastCol = std::max(lastCol, entry.first);

    // Empty cells take the sheet's look from their column.
    lxw_format* sheetFormat = formats.Get(sheet.FSheetFormat, {});
    for (int col = 1; col <= lastCol; ++col) {
      const std::optional<double> width = sheet.ColumnWidth(col);
      Check(Xlsx().worksheet_set_column(ws, lxw_col_t(col - 1), lxw_col_t(col - 1),
                                 width ? *width : LXW_DEF_COL_WIDTH, sheetFormat));
    }

    const auto cellFormat = [&](int row, int col) {
      TBorders borders;
      for (const auto& layer : sheet.FBorders) {
        const TExcelRange& r = layer.Range;
        if (!r.Contains(row, col))
          continue;
        borders.Top = row == r.Row1 ? layer.Outside : layer.Inside;
        borders.Bottom = row == r.Row2 ? layer.Outside : layer.Inside;
        borders.Left = col == r.Col1 ? layer.Outside : layer.Inside;
        borders.Right = col == r.Col2 ? layer.Outside : layer.Inside;
      }
      return formats.Get(sheet.EffectiveFormat(row, col), borders);
    };
    const auto writeCell = [&](int row, int col) {
      const lxw_row_t r = lxw_row_t(row - 1);
      const lxw_col_t c = lxw_col_t(col - 1);
      lxw_format* format = cellFormat(row, col);
      const QVariant value = sheet.Cell(row, col);
      if (!value.isValid())
        Check(Xlsx().worksheet_write_blank(ws, r, c, format));
      else if (value.typeId() == QMetaType::Bool)
        Check(Xlsx().worksheet_write_boolean(ws, r, c, value.toBool() ? 1 : 0, format));
      else if (IsNumber(value))
        Check(Xlsx().worksheet_write_number(ws, r, c, value.toDouble(), format));
      else
        // A text is a string cell even when it begins with "=": tags and
        // file names are outside input, never formulas.
        Check(Xlsx().worksheet_write_string(ws, r, c, CellText(value).toUtf8().constData(), format));
    };

    for (const TExcelRange& m : sheet.FMerged) {
      Check(Xlsx().worksheet_merge_range(ws, lxw_row_t(m.Row1 - 1), lxw_col_t(m.Col1 - 1),
                                  lxw_row_t(m.Row2 - 1), lxw_col_t(m.Col2 - 1), "",
                                  cellFormat(m.Row1, m.Col1)));
      writeCell(m.Row1, m.Col1);
    }
    for (const auto& [row, col] : places) {
      if (std::any_of(sheet.FMerged.begin(), sheet.FMerged.end(),
                      [&](const TExcelRange& m) { return m.Contains(row, col); }))
        continue;
      writeCell(row, col);
    }

    if (sheet.FFrozen.first > 0 || sheet.FFrozen.second > 0)
      Xlsx().worksheet_freeze_panes(ws, lxw_row_t(sheet.FFrozen.first),
                             lxw_col_t(sheet.FFrozen.second));
    if (sheet.FSelection) {
      const lxw_row_t r = lxw_row_t(sheet.FSelection->first - 1);
      const lxw_col_t c = lxw_col_t(sheet.FSelection->second - 1);
      Xlsx().worksheet_set_selection(ws, r, c, r, c);
    }
    const TExcelPageSetup& page = sheet.FPageSetup;
    if (page.Landscape)
      Xlsx().worksheet_set_landscape(ws);
    if (page.FitToPagesWide > 0 || page.FitToPagesTall > 0)
      Xlsx().worksheet_fit_to_pages(ws, std::uint16_t(std::clamp(page.FitToPagesWide, 0, 32767)),
                             std::uint16_t(std::clamp(page.FitToPagesTall, 0, 32767)));
    Xlsx().worksheet_set_margins(ws, page.LeftMargin / 72, page.RightMargin / 72, page.TopMargin / 72,
                          page.BottomMargin / 72);
    if (&sheet == FActive)
      Xlsx().worksheet_activate(ws);
  }
  book.Close();
}

// --- TMSExcel ---------------------------------------------------------------

TMSExcel::~TMSExcel()
{
  DropReservedFile();
}

void TMSExcel::DropReservedFile()
{
  if (!FFileName.isEmpty())
    QFile::remove(FFileName);
  FFileName.clear();
  FWorkbook.reset();
}

bool TMSExcel::StartExcel(bool ForceNewInstance, const QString& AFileBase)
{
  Q_UNUSED(ForceNewInstance);
  if (!CloseExcel())
    return false;
  const QString folder = GetSpecialFolderPath(CSIDL_PERSONAL);
  if (folder.isEmpty() || !QDir().mkpath(folder))
    return false;
  for (int n = 1; n < 10000; ++n) {
    const QString name = n == 1 ? AFileBase : QStringLiteral("%1 (%2)").arg(AFileBase).arg(n);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".xlsx"));
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      FFileName = path;
      FWrittenFile.clear();
      return true;
    }
    if (errno != EEXIST)
      return false;
  }
  return false;
}

bool TMSExcel::CloseExcel()
{
  if (FFileName.isEmpty())
    return true;
  if (!FWorkbook) {
    DropReservedFile();
    return true;
  }
  FWriteErrorFile.clear();
  FWriteError.clear();
  try {
    FWorkbook->SaveAs(FFileName);
  } catch (const EExcelError& error) {
    FWriteErrorFile = FFileName;
    FWriteError = QString::fromUtf8(error.what());
    DropReservedFile();
    return false;
  }
  FWrittenFile = FFileName;
  FFileName.clear();
  FWorkbook.reset();
  if (!BringToFront())
    ShowMessageDlg(QStringLiteral("The workbook has been saved as\r\"%1\",\rbut no program "
                                  "could open it.")
                       .arg(FWrittenFile),
                   mtInformation, mbOK, 0);
  return true;
}

TExcelWorkbook* TMSExcel::AddWorkBook()
{
  if (!Connected() || FWorkbook)
    return nullptr;
  FWorkbook = std::make_unique<TExcelWorkbook>();
  FWorkbook->AddSheet();
  return FWorkbook.get();
}

TExcelWorkbook* TMSExcel::AddWorkBook(const QString& ATemplate)
{
  Q_UNUSED(ATemplate);
  return nullptr;
}

TExcelWorkbook* TMSExcel::OpenDocument(const QString& AFileName)
{
  return OpenDocumentEx(AFileName, false);
}

TExcelWorkbook* TMSExcel::OpenDocumentEx(const QString& AFileName, bool UseIfOpen)
{
  Q_UNUSED(AFileName);
  Q_UNUSED(UseIfOpen);
  return nullptr;
}

TExcelWorksheet* TMSExcel::AddWorkSheet(TExcelWorkbook* AExcelWkBk)
{
  return AExcelWkBk ? AExcelWkBk->AddSheet() : nullptr;
}

TExcelWorksheet* TMSExcel::ActiveWorksheet(TExcelWorkbook* AExcelWkBk) const
{
  return AExcelWkBk ? AExcelWkBk->ActiveSheet() : nullptr;
}

TExcelWorksheet* TMSExcel::GetWorksheet(TExcelWorkbook* AExcelWkBk, int Index) const
{
  return AExcelWkBk ? AExcelWkBk->Sheet(Index) : nullptr;
}

TExcelWorksheet* TMSExcel::GetWorksheet(TExcelWorkbook* AExcelWkBk, const QString& AName,
                                        bool CreateIfMissing)
{
  if (!AExcelWkBk)
    return nullptr;
  if (TExcelWorksheet* sheet = AExcelWkBk->FindSheet(AName))
    return sheet;
  if (!CreateIfMissing)
    return nullptr;
  TExcelWorksheet* sheet = AExcelWkBk->AddSheet();
  sheet->SetName(AName);
  return sheet;
}

QString TMSExcel::CreateUniqueSheetName(TExcelWorkbook* AExcelWkBk, const QString& APrefix,
                                        bool TryThisName) const
{
  return ::CreateUniqueSheetName(AExcelWkBk ? AExcelWkBk->SheetNames() : QStringList(), APrefix,
                                 TryThisName);
}

bool TMSExcel::BringToFront()
{
  if (FWrittenFile.isEmpty() || !QFileInfo(FWrittenFile).isFile())
    return false;
  // No text editor is offered for a workbook: the caller says where it is,
  // so the opener's end is waited for.
  return ShellOpenFile(nullptr, FWrittenFile, QString(), false, TOpenerWait::ForItsEnd);
}

QString TMSExcel::NoExcelErrorText()
{
  QString text = QStringLiteral(
      "MS-Excel 2000 or higher has not been found on this machine or\rcommunication with "
      "MS-Excel could not be established.");
  // The maker's article for older systems is a setting; without one there
  // is no hint.
  const QString article =
      ReadAppRegString(QString(), QStringLiteral("ExcelSupportArticle"), QString());
  if (!article.isEmpty())
    text += QStringLiteral("\r\rOn systems other than US English with Internet Explorer 3 or 4 "
                           "installed, see:\r") +
            article;
  return text + QStringLiteral("\r\rCannot export any data to MS-Excel.");
}

void TMSExcel::ShowNoExcelError()
{
  ShowMessageDlg(NoExcelErrorText(), mtError, mbOK, 0);
}

QString TMSExcel::WriteErrorText(const QString& AFileName, const QString& AReason)
{
  return QStringLiteral("The workbook \"%1\" could not be written:\r%2").arg(AFileName, AReason);
}

void TMSExcel::ShowWriteError(const QString& AFileName, const QString& AReason)
{
  ShowMessageDlg(WriteErrorText(AFileName, AReason), mtError, mbOK, 0);
}
