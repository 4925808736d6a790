#include "imaging/ui/thumb_grid.h"

#include "core/controls/draw_helpers.h"
#include "imaging/readers/fit_graphic.h"
#include "imaging/thumbs/sound_glyph.h"
#include "imaging/ui/thumb_entry_hint.h"

#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>
#include <qdrawutil.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <mutex>

namespace {

// The grid's own drag threshold: a move of more than this from the press.
constexpr int kDragThreshold = 5;
// Where the platform gives no size for its pointer.
constexpr int kCursorSize = 32;

QString NameWithoutFolder(const QString& path)
{
  return path.mid(path.lastIndexOf(u'/') + 1);
}

}  // namespace

TThumbGrid::TThumbGrid(QWidget* parent)
    : TThumbWindowEx(parent), FSelection(*FFileList, FFocusedIndex, FKeyIndex)
{
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setMouseTracking(false);

  QFont font(GetPropFontName());
  font.setPointSize(8);
  viewport()->setFont(font);

  FSelection.OnRepaintEntry = [this](int index) { RepaintEntry(index); };
  FSelection.OnFocusMoved = [this] {
    if (isVisible())
      viewport()->update();
    else
      UpdateLayout();
  };
  FSelection.OnScrollIntoView = [this](int index) { ScrollIntoVisibleRange(index); };
  FSelection.OnSelectItem = [this](int index) { ReportSelectItem(index); };
}

TThumbGrid::~TThumbGrid() = default;

const QPixmap& TThumbGrid::SoundGlyph(TBmpFileType AType)
{
  // Drawn when a sound file first shows: a folder of pictures needs none.
  const std::size_t type = std::size_t(AType);
  if (!FBmpSoundsDrawn[type]) {
    FBmpSoundsDrawn[type] = true;
    static const char* const kLabels[kBmpFileTypeCount] = {"???", "MP3", "Wav", "Mid", "???"};
    try {
      TBitmap glyph;
      DrawSoundGlyph(QString::fromLatin1(kLabels[type]), glyph);
      FBmpSounds[type] = QPixmap::fromImage(glyph.Image());
    } catch (const EDrawError&) {
      // The cell shows its frame and name without the glyph.
    }
  }
  return FBmpSounds[type];
}

void TThumbGrid::ReportSelectItem(int Index)
{
  if (!FOnSelectItem)
    return;
  if (Index >= 0 && Index < FFileList->Count())
    FOnSelectItem(this, FFileList->Items(Index), Index);
  else
    FOnSelectItem(this, nullptr, -1);
}

const TThumbGridLayout& TThumbGrid::Layout()
{
  UpdateLayout();
  return FLayout;
}

void TThumbGrid::UpdateLayout()
{
  QScrollBar* bar = verticalScrollBar();
  const QSize client = viewport()->size();
  FLayout.Compute(client.width(), client.height(), FThumbWidth, FThumbHeight, FFileList->Count(),
                  bar->value());
  // The bar ends where the last row is fully in view.
  const int maximum =
    std::max(FLayout.ScrollRange() + TThumbGridLayout::FGapTop - client.height(), 0);
  if (bar->maximum() != maximum || bar->pageStep() != client.height()) {
    bar->setRange(0, maximum);
    bar->setPageStep(std::max(client.height(), 1));
    bar->setSingleStep(std::max(FLayout.FImgFrameHeight, 1));
    FLayout.Compute(client.width(), client.height(), FThumbWidth, FThumbHeight,
                    FFileList->Count(), bar->value());
  }
  // The scroll area shows or hides its bar only when a queued call comes,
  // so a grid filled with a large folder was painted once without it,
  // wider, and again when it came, behind whatever work was queued first.
  // The bar comes or goes now, before any paint; its resize lays the grid
  // out again (once: the bar's state is then settled). Never from within a
  // paint of the viewport, which must not resize what it paints: the
  // queued call does it then.
  if (!FLayingOut && isVisible() && (maximum > 0) != bar->isVisibleTo(this) &&
      !viewport()->testAttribute(Qt::WA_WState_InPaintEvent)) {
    FLayingOut = true;
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
    FLayingOut = false;
  }
}

QRect TThumbGrid::CellRect(int Index)
{
  UpdateLayout();
  return FLayout.CellRect(Index);
}

void TThumbGrid::Clear(const TProgressEventCancel& ASaveProgress)
{
  TerminateThread();
  // What it has not read yet is read by the write-back, here.
  StopReader();
  FNoPaint = true;
  {
    // A builder told to stop may still be delivering; the cache files are
    // written, the buffer closed and the list emptied in one stretch, so no
    // delivery or paint meets a record whose thumbnail was already freed.
    std::lock_guard<QRecursiveMutex> grid(FLock);
    std::lock_guard<QRecursiveMutex> list(FFileList->ListLock());
    if (FFileList->Count() > 0) {
      FFileList->Buffer().SaveFolderFiles(ASaveProgress);
      FFileList->Buffer().CloseFile();
    }
    FFileList->Clear();
  }
  FFocusedIndex = -1;
  FKeyIndex = -1;
  FLastHintFile.clear();
  FPendingCells.clear();
  verticalScrollBar()->setValue(0);
  FNoPaint = false;
  UpdateLayout();
  viewport()->update();
}

void TThumbGrid::SetThumbWidthHeight(int AThumbWidth, int AThumbHeight)
{
  TThumbWindowEx::SetThumbWidthHeight(AThumbWidth, AThumbHeight);
  UpdateLayout();
  viewport()->update();
}

PBmpFileEntry TThumbGrid::FindEntryAt(int X, int Y)
{
  UpdateLayout();
  const int index = FLayout.IndexAt(QPoint(X, Y));
  return index >= 0 ? FFileList->Items(index) : nullptr;
}

void TThumbGrid::SortList(TSortBy SortBy, bool SortForward)
{
  {
    std::lock_guard<QRecursiveMutex> grid(FLock);
    const PBmpFileEntry focused = Selected();
    FFileList->SortList(SortBy, SortForward);
    // The focus stays with its file, wherever the sort put it.
    if (focused)
      for (int i = 0; i < FFileList->Count(); ++i)
        if (FFileList->Items(i) == focused)
          FFocusedIndex = FKeyIndex = i;
  }
  if (isVisible())
    viewport()->update();
}

void TThumbGrid::UpdateSortOrderFrom(const TBmpFileList& AFileList)
{
  {
    std::lock_guard<QRecursiveMutex> grid(FLock);
    FFileList->UpdateFrom(AFileList);
    if (FFocusedIndex >= FFileList->Count())
      FFocusedIndex = FKeyIndex = -1;
  }
  if (isVisible())
    viewport()->update();
}

void TThumbGrid::ScrollIntoVisibleRange(int AIndex)
{
  UpdateLayout();
  const int index = AIndex < 0 ? FFocusedIndex : AIndex;
  const std::optional<int> top = ThumbGridTopRowFor(index, FLayout.FCount, FLayout.FCols,
                                                    FLayout.FTopRow, FLayout.FVisibleRowCount);
  if (top)
    verticalScrollBar()->setValue(*top * FLayout.FImgFrameHeight);
}

void TThumbGrid::SelectItem(int Index, bool IsSelected)
{
  FSelection.SelectItem(Index, IsSelected);
}

void TThumbGrid::SetFocusedIndex(int Value)
{
  FSelection.SetFocusedIndex(Value);
}

PBmpFileEntry TThumbGrid::Selected() const
{
  return FFocusedIndex >= 0 && FFocusedIndex < FFileList->Count() ? FFileList->Items(FFocusedIndex)
                                                                   : nullptr;
}

void TThumbGrid::RepaintEntry(int Index)
{
  if (Index < 0 || Index >= FFileList->Count())
    return;
  UpdateLayout();
  const QRect cell = FLayout.CellRect(Index);
  if (cell.intersects(viewport()->rect()))
    viewport()->update(cell);
}

std::pair<int, int> TThumbGrid::CellsOnScreen()
{
  UpdateLayout();
  const int first = FLayout.FirstVisibleIndex();
  int count = 0;
  for (int i = first; i < FLayout.FCount && FLayout.CellRect(i).top() < viewport()->height(); ++i)
    ++count;
  return {first, count};
}

int TThumbGrid::ScreenCapacity()
{
  UpdateLayout();
  // With the row cut at the bottom.
  return FLayout.FCols * (FLayout.FVisibleRowCount + 1);
}

void TThumbGrid::ThumbnailsArrived()
{
  if (!isVisible())
    return;
  // Only the cells that waited for their thumbnail: the others are drawn.
  const std::lock_guard<QRecursiveMutex> list(FFileList->ListLock());
  for (auto it = FPendingCells.begin(); it != FPendingCells.end();) {
    const TJPGEntry* thumbnail =
      *it < FFileList->Count() ? FFileList->Items(*it)->JPGEntry : nullptr;
    if (thumbnail && FFileList->Buffer().EntryAwaited(thumbnail)) {
      ++it;
      continue;
    }
    // Arrived, or dropped: a builder makes that one and repaints it.
    if (thumbnail)
      RepaintEntry(*it);
    it = FPendingCells.erase(it);
  }
}

void TThumbGrid::RepaintSelected()
{
  for (int i = 0; i < FFileList->Count(); ++i)
    if (FFileList->Items(i)->Selected)
      RepaintEntry(i);
}

// ---------------------------------------------------------------- painting

void TThumbGrid::paintEvent(QPaintEvent* event)
{
  if (FNoPaint)
    return;
  UpdateLayout();
  QPainter painter(viewport());
  const QColor background = palette().color(QPalette::Base);
  // Qt paints into a back buffer, so filling first and drawing the cells
  // over it does not flicker.
  painter.fillRect(event->rect(), background);
  const QRegion& region = event->region();
  const int height = viewport()->height();
  for (int i = FLayout.FirstVisibleIndex(); i < FLayout.FCount; ++i) {
    const QRect cell = FLayout.CellRect(i);
    if (cell.top() >= height)
      break;
    if (cell.bottom() < 0 || !region.intersects(cell))
      continue;
    PaintCell(painter, i, cell);
  }
  if (!FWanted.empty()) {
    FFileList->Buffer().PrioritizePending(FWanted);
    FWanted.clear();
  }
}

void TThumbGrid::PaintCell(QPainter& painter, int Index, const QRect& Cell)
{
  const PBmpFileEntry entry = FFileList->Items(Index);
  const QPalette& pal = palette();
  const QRect frame = FLayout.FrameInCell().translated(Cell.topLeft());
  QColor fill = pal.color(QPalette::Base);
  QColor text = pal.color(QPalette::WindowText);
  if (entry->Selected) {
    if (hasFocus()) {
      fill = pal.color(QPalette::Highlight);
      text = pal.color(QPalette::HighlightedText);
    } else {
      fill = Qt::gray;
    }
  }
  painter.save();
  painter.setClipRect(Cell);
  painter.fillRect(frame, fill);

  const QPoint origin = Cell.topLeft() + FLayout.PictureOrigin();
  switch (entry->FileType) {
  case tfbSoundMP3:
  case tfbSoundWAV:
  case tfbSoundMID: {
    const QPixmap& glyph = SoundGlyph(entry->FileType);
    QRect box;
    if (!glyph.isNull() && FitGraphicRectCentered(glyph.width(), glyph.height(), 0, 0,
                                                  FThumbWidth, FThumbHeight, box, false))
      painter.drawPixmap(box.translated(origin), glyph);
    break;
  }
  default: {
    // A builder may be linking a new thumbnail to this record right now.
    std::lock_guard<QRecursiveMutex> list(FFileList->ListLock());
    if (!entry->JPGEntry)
      break;
    // Still being read from the cache file: an empty frame until it comes.
    if (FFileList->Buffer().EntryAwaited(entry->JPGEntry)) {
      FPendingCells.insert(Index);
      FWanted.push_back(entry->JPGEntry);
      break;
    }
    FPendingCells.erase(Index);
    FFileList->Buffer().DrawImage(entry->JPGEntry, painter, origin.x(), origin.y(),
                                  !entry->Selected);
    break;
  }
  }

  qDrawShadeRect(&painter, frame, pal, true, 1);

  const QRect textRect = FLayout.TextRectInCell().translated(Cell.topLeft());
  painter.setFont(viewport()->font());
  painter.setPen(text);
  const QString name = painter.fontMetrics().elidedText(NameWithoutFolder(entry->FileName),
                                                        Qt::ElideRight, textRect.width());
  painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, name);
  painter.restore();
}

void TThumbGrid::resizeEvent(QResizeEvent* event)
{
  TThumbWindowEx::resizeEvent(event);
  UpdateLayout();
}

void TThumbGrid::scrollContentsBy(int, int)
{
  UpdateLayout();
  viewport()->update();
}

// ---------------------------------------------------------------- input

void TThumbGrid::Press(QMouseEvent* event, bool DoubleClick)
{
  if (focusPolicy() & Qt::ClickFocus)
    setFocus(Qt::MouseFocusReason);
  UpdateLayout();
  const int index = FLayout.IndexAt(event->position().toPoint());
  TThumbMouseButton button = TThumbMouseButton::Middle;
  if (event->button() == Qt::LeftButton)
    button = TThumbMouseButton::Left;
  else if (event->button() == Qt::RightButton)
    button = TThumbMouseButton::Right;
  const Qt::KeyboardModifiers mods = event->modifiers();
  FSelection.MousePress(index, button, mods.testFlag(Qt::ShiftModifier),
                        mods.testFlag(Qt::ControlModifier));
  if (button == TThumbMouseButton::Left && !DoubleClick && index >= 0 && !FDragging &&
      FFileList->SelCount() > 0) {
    FMouseDown = true;
    FMousePoint = event->position().toPoint();
  }
}

void TThumbGrid::mousePressEvent(QMouseEvent* event)
{
  Press(event, false);
}

void TThumbGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
  Press(event, true);
  if (event->button() == Qt::LeftButton && FOnDblClick)
    FOnDblClick(this);  // last: the handler may open another window
}

void TThumbGrid::mouseMoveEvent(QMouseEvent* event)
{
  if (!FMouseDown)
    return;
  const QPoint delta = event->position().toPoint() - FMousePoint;
  if (std::abs(delta.x()) > kDragThreshold || std::abs(delta.y()) > kDragThreshold) {
    FMouseDown = false;
    FDragging = true;
    StartDrag();
    FDragging = false;
  }
}

void TThumbGrid::StartDrag()
{
  QList<QUrl> urls;
  for (int i = 0; i < FFileList->Count(); ++i)
    if (FFileList->Items(i)->Selected)
      urls.append(QUrl::fromLocalFile(FFileList->Items(i)->FileName));
  if (urls.isEmpty())
    return;
  auto* data = new QMimeData;
  data->setUrls(urls);
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
}

void TThumbGrid::mouseReleaseEvent(QMouseEvent* event)
{
  UpdateLayout();
  const int index = FLayout.IndexAt(event->position().toPoint());
  FSelection.MouseRelease(index, FDragging, event->modifiers().testFlag(Qt::ControlModifier));
  FMouseDown = false;
}

void TThumbGrid::wheelEvent(QWheelEvent* event)
{
  if (event->modifiers() != Qt::NoModifier) {
    event->ignore();
    return;
  }
  // One thumbnail height per notch; a fine-grained wheel adds up to notches.
  FWheelRemainder += event->angleDelta().y();
  const int notches = FWheelRemainder / 120;
  FWheelRemainder -= notches * 120;
  if (notches != 0)
    verticalScrollBar()->setValue(verticalScrollBar()->value() - notches * FThumbHeight);
  event->accept();
}

void TThumbGrid::keyPressEvent(QKeyEvent* event)
{
  static constexpr std::pair<int, TThumbGridKey> kKeys[] = {
    {Qt::Key_PageUp, TThumbGridKey::PageUp}, {Qt::Key_PageDown, TThumbGridKey::PageDown},
    {Qt::Key_Home, TThumbGridKey::Home},     {Qt::Key_End, TThumbGridKey::End},
    {Qt::Key_Left, TThumbGridKey::Left},     {Qt::Key_Right, TThumbGridKey::Right},
    {Qt::Key_Up, TThumbGridKey::Up},         {Qt::Key_Down, TThumbGridKey::Down},
  };
  const auto* found = std::find_if(std::begin(kKeys), std::end(kKeys),
                                   [event](const auto& k) { return k.first == event->key(); });
  if (found == std::end(kKeys)) {
    event->ignore();
    return;
  }
  UpdateLayout();
  FSelection.KeyDown(found->second, event->modifiers().testFlag(Qt::ShiftModifier),
                     FLayout.FCols, FLayout.PageRows());
  event->accept();
}

void TThumbGrid::focusInEvent(QFocusEvent* event)
{
  TThumbWindowEx::focusInEvent(event);
  RepaintSelected();
}

void TThumbGrid::focusOutEvent(QFocusEvent* event)
{
  TThumbWindowEx::focusOutEvent(event);
  RepaintSelected();
}

// ---------------------------------------------------------------- hint

QString TThumbGrid::HintText(int Index) const
{
  if (Index < 0 || Index >= FFileList->Count())
    return {};
  QString text = ReadThumbEntryHint(*FFileList->Items(Index));
  return text.replace(u'\r', u'\n');
}

bool TThumbGrid::viewportEvent(QEvent* event)
{
  if (event->type() != QEvent::ToolTip)
    return TThumbWindowEx::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  UpdateLayout();
  const int index = FLayout.IndexAt(help->pos());
  if (index < 0) {
    FLastHintFile.clear();
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  const QRect cell = FLayout.CellRect(index);
  const QString& file = FFileList->Items(index)->FileName;
  if (file == FLastHintFile && QToolTip::isVisible())
    return true;
  FLastHintFile = file;
  // Each line is kept within the client width.
  const QFontMetrics metrics(QToolTip::font());
  const int width = std::max(viewport()->width() - 8, 16);
  QStringList lines = HintText(index).split(u'\n');
  for (QString& line : lines)
    line = metrics.elidedText(line, Qt::ElideRight, width);
  const QPoint corner = cell.bottomRight() - QPoint(kCursorSize, kCursorSize);
  QToolTip::showText(viewport()->mapToGlobal(corner), lines.join(u'\n'), viewport(), cell);
  return true;
}
