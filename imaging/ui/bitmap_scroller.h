#pragma once
// TBitmapScroller: the image view. It shows one bitmap with resolution fitted
// to the control (scale 0) or at a fixed scale with scroll bars, corrected
// for non-square pixels, smoothly stretched, blended where it has alpha, with
// an outlined information line over it, or a centred message without an
// image. It pans by dragging, turns clicks, the wheel and keys into zoom and
// next/previous requests for its owner, and flips, turns and resamples the
// bitmap it holds. The numbers live in scroller_geometry.h; this class
// paints and routes input.
#include "core/text/bd_timer.h"
#include "core/controls/color.h"
#include "imaging/bitmap/bitmap_res.h"
#include "imaging/bitmap/resampler.h"
#include "imaging/ui/scroller_geometry.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QRecursiveMutex>
#include <QStringList>

#include <cstdint>
#include <functional>

class TGraphic;

class TBitmapScroller : public QAbstractScrollArea {
  Q_OBJECT
public:
  using TNotifyEvent = std::function<void(TBitmapScroller* Sender)>;
  // The information line and whether it is drawn turned; false for none.
  using TImageInfoEvent =
      std::function<bool(TBitmapScroller* Sender, QString& strImageInfo, bool& Rotated)>;
  using TOnMouseButtonUp = std::function<void(TBitmapScroller* Sender, Qt::MouseButton Button)>;
  // Key 0 when the view has used the key already.
  using TKeyEvent =
      std::function<void(TBitmapScroller* Sender, int& Key, Qt::KeyboardModifiers Shift)>;

  // Cursor values besides the program's cursors (core/controls/program_cursors.h).
  static constexpr int crDefault = 0;
  static constexpr int crNone = -1;

  explicit TBitmapScroller(QWidget* parent = nullptr);
  ~TBitmapScroller() override;

  // ---- the image
  // Copies the bitmap (its resolution when it has one, else the screen's)
  // and the EXIF lines when given, then applies the current scale.
  void SetBitmap(const TBitmap& ABitmap, const QStringList* AExifs = nullptr);
  void SetBitmapScale(const TBitmap& ABitmap, float NewScale);
  void SetBitmapRes(const TBitmapRes& ABitmap);
  // An icon or a 1-bit picture becomes a bitmap of the screen's kind; any
  // other picture is copied.
  void SetGraphic(const TGraphic& AGraphic);
  // The clipboard's image (empty when it holds none).
  void PasteFromClipboard();

  [[nodiscard]] const TBitmapRes& Bitmap() const { return FBitmap; }
  [[nodiscard]] bool BitmapValid() const { return !FBitmap.Empty(); }
  [[nodiscard]] const QStringList& Exifs() const { return FExifs; }
  [[nodiscard]] bool ExifsValid() const { return BitmapValid() && !FExifs.isEmpty(); }
  // Held while the bitmap is changed or drawn.
  QRecursiveMutex& BitmapLock() const { return FBitmapLock; }

  // ---- scale: 0 fits the image to the control
  [[nodiscard]] float Scale() const { return FScale; }
  void SetScale(float value);
  // The scale of the last paint (the fitted one in fit mode); 0 without image.
  [[nodiscard]] float LastScale() const { return FLastScale; }
  [[nodiscard]] double GetFitScale() const;
  [[nodiscard]] bool FitShrinkOnly() const { return FFitShrinkOnly; }
  void SetFitShrinkOnly(bool value);

  // ---- changing the bitmap; nothing without an image or while Processing
  void FlipHorizontal();
  void FlipVertical();
  void Rotate180();
  void RotateLeft();
  void RotateRight();
  // Paletted and 15/16-bit images are resampled as 24-bit ones.
  void Resample(int NewWidth, int NewHeight, int NewXPelsPerMeter, int NewYPelsPerMeter,
                TResamplingFilter Filter);
  [[nodiscard]] bool Processing() const { return FProcessing; }

  // ---- look
  [[nodiscard]] bool UseHalfTone() const { return FUseHalfTone; }
  void SetUseHalfTone(bool value);
  [[nodiscard]] TColor Color() const { return FColor; }
  void SetColor(TColor value);
  [[nodiscard]] const QString& UserMessage() const { return FUserMessage; }
  void SetUserMessage(const QString& value);
  [[nodiscard]] int DefaultCursor() const { return FDefaultCursor; }
  void SetDefaultCursor(int value) { FDefaultCursor = value; }
  // Shown on a right click; not owned.
  void SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }
  [[nodiscard]] QMenu* PopupMenu() const { return FPopupMenu; }

  // ---- events
  void SetOnZoomIn(TNotifyEvent e);
  void SetOnZoomOut(TNotifyEvent e);
  void SetOnScaleChanged(TNotifyEvent e) { FOnScaleChanged = std::move(e); }
  void SetOnNextImage(TNotifyEvent e) { FOnNextImage = std::move(e); }
  void SetOnPrevImage(TNotifyEvent e) { FOnPrevImage = std::move(e); }
  void SetOnImageInfo(TImageInfoEvent e);
  void SetOnButtonUp(TOnMouseButtonUp e);
  void SetOnKeyDown(TKeyEvent e) { FOnKeyDown = std::move(e); }
  void SetOnDblClick(TNotifyEvent e) { FOnDblClick = std::move(e); }

  // The overlay font (bold, 8 points) and the message font (bold italic).
  [[nodiscard]] const QFont& ImageInfoFont() const { return FFntImgInfo; }
  [[nodiscard]] const QFont& UserTextFont() const { return FFntUserText; }

protected:
  virtual void DoZoomIn();
  virtual void DoZoomOut();
  virtual void DoNextImage();
  virtual void DoPrevImage();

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
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void Press(QMouseEvent* event, bool doubleClick);
  void UpdateCursor();
  bool ZoomEventsSet() const { return FOnZoomIn && FOnZoomOut; }
  bool HasPopupMenu() const { return FPopupMenu != nullptr; }
  scroller::TScrollFrame Frame() const;
  // Sets the scroll bars for the held ranges and the given positions.
  void UpdateScrollBars(int x, int y);
  bool HorizontalBarShows() const;
  bool VerticalBarShows() const;
  QSize DisplaySize() const;
  // The pixels are new: what was prepared for painting is dropped.
  void BitmapChanged();
  // Runs a change of the bitmap under the lock with Processing set.
  void Transform(const std::function<void(TBitmap&)>& change, bool exchangeResolutions);
  void PaintImage(QPainter& painter, float scale);
  void PaintImageInfo(QPainter& painter);
  void PaintUserMessage(QPainter& painter);
  const QImage& DrawImage();
  const QImage& ScaledImage(QSize size);

  int FDefaultCursor = crDefault;
  TBitmapRes FBitmap;
  float FScale = 1.0f;
  float FLastScale = 0.0f;
  bool FMouseMove = false;
  QPoint FMousePos;
  QPoint FScrollPos;
  TNotifyEvent FOnZoomIn;
  TNotifyEvent FOnZoomOut;
  TNotifyEvent FOnScaleChanged;
  TNotifyEvent FOnNextImage;
  TNotifyEvent FOnPrevImage;
  bool FOnceNoZoom = false;
  bool FDown = false;
  bool FUseHalfTone = true;
  TImageInfoEvent FOnImageInfo;
  QFont FFntImgInfo;
  QFont FFntUserText;
  bool FProcessing = false;
  bool FFitShrinkOnly = false;
  QString FUserMessage;
  TOnMouseButtonUp FOnButtonUp;
  TBdTimer FNoButtonTimer;
  QStringList FExifs;

  TColor FColor;
  TKeyEvent FOnKeyDown;
  TNotifyEvent FOnDblClick;
  QPointer<QMenu> FPopupMenu;
  mutable QRecursiveMutex FBitmapLock;
  // The content's extent on each axis: 0 without scroll bars.
  int FRangeX = 0;
  int FRangeY = 0;
  // Counts presses, so that a release after pumped events knows whether
  // another press came in between.
  std::uint64_t FPressCount = 0;
  // Wheel turns smaller than a notch (touch pads) add up to one.
  int FWheelRest = 0;
  // The bitmap as it is drawn (premultiplied alpha, the transparent colour
  // made clear), and one copy shrunk smoothly to the shown size.
  QImage FDrawImage;
  QImage FScaledImage;
};
