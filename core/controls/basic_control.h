#pragma once
// TBasicControl: the base of every control that the program draws itself
// and that looks the same on the screen, a printer, the print preview and a
// bitmap. It paints through the current target (its own screen target, or
// the one handed in for printing), optionally into an off-screen image that
// is only copied while the control is unchanged. TFocusControl adds focus
// and help.
//
// Like their platform originals the controls start disabled; a subclass
// that takes mouse or keyboard input enables itself.
#include "core/controls/color.h"
#include "core/controls/draw_helpers.h"
#include "core/controls/graph_styles.h"
#include "core/controls/target_info.h"

#include <QImage>
#include <QWidget>

#include <functional>

class TBasicControl : public QWidget {
  Q_OBJECT
public:
  using TPaintEvent = std::function<void(TBasicControl* sender)>;

  explicit TBasicControl(QWidget* parent = nullptr);
  ~TBasicControl() override;

  // ---- the drawn-control operations, overridable in this order
  virtual TPixelFormat GetOffScreenPixelFormat() const;
  virtual void PaintBackground();
  virtual void SetScreenTarget();
  virtual void FontChanged();
  virtual void Ctl3DChanged();
  virtual void SetOffScreen(bool value);
  virtual void SetDoubleMap(bool value);
  virtual void SetBorderStyle(TBorderStyle value);
  virtual void BeginPrint(TTargetInfo* targetInfo);
  virtual void EndPrint();
  virtual void SetupColors();
  virtual void SelectFont(const QFont& font);
  virtual void DoPaint();
  virtual void DoPaintDoubleMap();
  virtual void PrepareOnPaint();
  virtual bool GetAlignExtents(QSize& size);
  virtual void DoPrint(const QRect& outRect);

  // Paints the control on the target's canvas within its output rectangle.
  void Print(TTargetInfo* targetInfo);
  void InternalPaint();
  bool CanSkipPaint() const;
  void ModifyAndInvalidate();
  bool Modified() const { return FModified; }
  void SetModified(bool value);

  void Paint3DRect(TBorderStyle borderStyle, const QRect& rect);
  void PaintRect(TColor color, const QRect& rect);
  int PenWidth300(int inch1_300) const;
  void RotatedTextOut(qreal x, qreal y, const QString& text, float angle);
  void SetPaintTool(const TPaintTool& paintTool, bool penOnly);
  void SetPaintTool(const TPaintTool* paintTool, bool penOnly);
  void CenterTextOut(const QString& text);
  void CheckSetFocus();
  // The client rectangle less the border.
  QRect AdjustClientRect(const QRect& rect) const;
  bool CanAutoSize(int& newWidth, int& newHeight);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  void RequestAlign();
  bool ParentBackground() const { return FParentBackground; }
  void SetParentBackground(bool value);

  // ---- the current target
  TTargetInfo* TargetInfo() const { return FTargetInfo; }
  TTargetInfo* ScreenTarget() { return &FScreenTarget; }
  TCanvas* Canvas() const { return FTargetInfo->Canvas; }
  TTargetDisplay TargetDisplay() const { return FTargetInfo->TargetDisplay; }
  int PixelsPerInch() const { return FTargetInfo->PixelsPerInch; }
  bool IsMonochrome() const { return FTargetInfo->IsMonochrome; }
  // Height plus descent of the current font.
  qreal TextHeight() const;
  // Height of the current font alone.
  qreal TextHeightList() const { return FTargetInfo->TextHeight; }
  qreal TextWidth() const { return FTargetInfo->TextWidth; }
  QRect OutRect() const { return FTargetInfo->OutRect; }

  // ---- state
  bool OffScreen() const { return FOffScreen; }
  bool DoubleMap() const { return FDoubleMap; }
  bool PaintSkipped() const { return FPaintSkipped; }
  bool Painting() const { return FPainting; }
  bool Printing() const { return FPrinting; }
  bool EraseBkgnd() const { return FEraseBkgnd; }
  void SetEraseBkgnd(bool value);
  bool EraseOnce() const { return FEraseOnce; }
  void SetEraseOnce(bool value);
  bool PaintBkgnd() const { return FPaintBkgnd; }
  void SetPaintBkgnd(bool value);
  bool Ctl3D() const { return FCtl3D; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  // The control's colour (its palette's window colour).
  TColor Color() const;
  void SetColor(TColor value);
  const QImage& OffScreenBitmap() const { return FOffScreenBitmap; }

  bool ShowFocus = false;
  bool OffscreenFocus = false;
  bool Printable = true;
  TColor FocusColor;
  TBkgndColorType BkgndColor;

  // Set by SetupColors for each paint.
  TColor colBackGround = color::clWhite;
  TColor colWorkSpace = color::clWhite;
  TColor colDotLine = color::clBlack;
  TColor colAxis = color::clBlack;
  TColor colAxisTicks = color::clBlack;
  TColor colAxisText = color::clBlack;
  TColor colAxis3DFront = color::clBlack;
  TColor colAxis3DRear = color::clBlack;

  TPaintEvent OnPaint;
  TPaintEvent OnPaintDoubleMap;

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void SetCtl3D(bool value);

private:
  void EnsureOffScreenBitmap();
  void FreeBitmaps();
  void CopyBitmapToWindow();
  void UpdateOpaque();
  void UpdateClientMargins();
  void AdjustSize();

  TTargetInfo FScreenTarget;
  TTargetInfo* FTargetInfo;
  TCanvas FCanvas;           // the widget's painter while painting
  TCanvas FBitmapCanvas;     // on the off-screen bitmap
  TCanvas FDoubleMapCanvas;  // on the double-map bitmap
  QImage FOffScreenBitmap;
  QImage FDoubleMapBitmap;
  bool FBitmapValid = false;

  bool FOffScreen = false;
  bool FDoubleMap = false;
  bool FModified = true;
  bool FModifiedWhilePainting = false;
  bool FModifiedBeforePrint = false;
  bool FPaintSkipped = false;
  bool FEraseBkgnd = false;
  bool FEraseOnce = false;
  bool FPaintBkgnd = true;
  bool FPainting = false;
  bool FPrinting = false;
  bool FParentBackground = false;
  bool FDoubleBuffered = false;
  bool FAutoSize = false;
  bool FCtl3D = false;
  bool FDestroying = false;
  TBorderStyle FBorderStyle = TBorderStyle::bsRaised;
};

class TFocusControl : public TBasicControl {
  Q_OBJECT
public:
  explicit TFocusControl(QWidget* parent = nullptr);

  // Help of the parent when it is a focus control; false otherwise.
  virtual bool DoHelp();

protected:
  void mousePressEvent(QMouseEvent* event) override;
};
