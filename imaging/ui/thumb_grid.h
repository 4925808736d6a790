#pragma once
// TThumbGrid: the thumbnail grid on screen. Framed thumbnails (or a glyph
// for a sound file) with their names in rows, a vertical scroll bar only;
// focus and multi-selection by mouse and keys, the drag of the selected
// files, the hint of the entry under the pointer, and single cells repainted
// as builders deliver. Layout and rules are the widget-free pieces of
// thumb_grid_layout and thumb_grid_selection; this class paints and routes.
#include "imaging/thumbs/jpg_buffer.h"
#include "imaging/ui/thumb_grid_layout.h"
#include "imaging/ui/thumb_grid_selection.h"
#include "imaging/ui/thumb_window_ex.h"

#include <QPixmap>
#include <QPoint>

#include <array>
#include <functional>
#include <set>
#include <utility>
#include <vector>

class TThumbGrid : public TThumbWindowEx {
  Q_OBJECT

public:
  using TOnSelectEvent = std::function<void(QObject* Sender, PBmpFileEntry NewEntry, int NewIndex)>;
  using TNotifyEvent = std::function<void(TThumbGrid* Sender)>;

  explicit TThumbGrid(QWidget* parent = nullptr);
  ~TThumbGrid() override;

  // Stops the builders, writes the folders' cache files back (with
  // progress) and empties the grid.
  void Clear(const TProgressEventCancel& ASaveProgress = {});
  void SetThumbWidthHeight(int AThumbWidth, int AThumbHeight);

  // The entry whose frame holds the client point, nullptr when none.
  [[nodiscard]] PBmpFileEntry FindEntryAt(int X, int Y);
  void SortList(TSortBy SortBy, bool SortForward);
  void UpdateSortOrderFrom(const TBmpFileList& AFileList);
  // -1 scrolls the focused entry into view.
  void ScrollIntoVisibleRange(int AIndex = -1);
  void SelectItem(int Index, bool IsSelected);
  void SetFocusedIndex(int Value);
  // The focused entry, nullptr when none.
  [[nodiscard]] PBmpFileEntry Selected() const;

  void SetOnSelectItem(TOnSelectEvent value) { FOnSelectItem = std::move(value); }
  // A double click with the left button, after the press selected its entry.
  void SetOnDblClick(TNotifyEvent value) { FOnDblClick = std::move(value); }

  // The layout for the current size and scroll position.
  const TThumbGridLayout& Layout();
  // The cell of an entry in viewport coordinates.
  [[nodiscard]] QRect CellRect(int Index);
  // The hint text as shown, line breaks in place of "\r".
  [[nodiscard]] QString HintText(int Index) const;
  std::pair<int, int> CellsOnScreen() override;
  int ScreenCapacity() override;

protected:
  void RepaintEntry(int Index) override;
  void ThumbnailsArrived() override;
  // Starts the drag of the selected files; tests stand in its way.
  virtual void StartDrag();

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool viewportEvent(QEvent* event) override;

private:
  void UpdateLayout();
  void PaintCell(QPainter& painter, int Index, const QRect& Cell);
  void RepaintSelected();
  void Press(QMouseEvent* event, bool DoubleClick);
  void ReportSelectItem(int Index);
  const QPixmap& SoundGlyph(TBmpFileType AType);

  TThumbGridLayout FLayout;
  TThumbGridSelection FSelection;
  TOnSelectEvent FOnSelectItem;
  TNotifyEvent FOnDblClick;
  // Each drawn at its first paint.
  std::array<QPixmap, kBmpFileTypeCount> FBmpSounds;
  std::array<bool, kBmpFileTypeCount> FBmpSoundsDrawn{};
  // Cells last painted without their thumbnail, which was still being read;
  // repainted when it arrives.
  std::set<int> FPendingCells;
  // The pending thumbnails a paint met, to be read first.
  std::vector<TJPGEntry*> FWanted;
  QString FLastHintFile;
  QPoint FMousePoint;
  int FWheelRemainder = 0;
  bool FNoPaint = false;
  // The scroll bar is being shown or hidden at once (UpdateLayout).
  bool FLayingOut = false;
  bool FMouseDown = false;
  bool FDragging = false;
};
