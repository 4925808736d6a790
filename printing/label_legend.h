#pragma once
// TLabelLegend: a drawn label whose caption (with its macros evaluated) sits
// inside a frame of blank space, word-wrapped or turned by 90 or 270
// degrees, and that reports the size it needs so that aligned layouts and
// prints give it exactly that room. It stays disabled, so that mouse input
// reaches its parent.
#include "core/controls/basic_control.h"
#include "core/controls/draw_helpers.h"
#include "core/text/text_metrics.h"

#include <QLocale>
#include <QRect>
#include <QString>

#include <optional>

class TFieldEvaluator;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextOrientation { toRot_0, toRot_90, toRot_180, toRot_270 };

// The number format with "." as decimal separator that labels write
// numbers with.
const QLocale& LabelNumberFormat();

// The metrics of the control's font on its current target; measured on the
// screen, in fallback, when the target has no canvas.
const TTextMetrics& ControlFontMetrics(TBasicControl& control,
                                       std::optional<TFontTextMetrics>& fallback);

struct TLabelFrames {
  float LeftChars = 1;   // in average character widths
  float RightChars = 1;
  float TopLines = 0;    // in text heights
  float BotLines = 0;
};

// Where a label's text goes in a rectangle, or how much room it needs.
struct TLabelTextLayout {
  QRect Rect;                // the measured rectangle, frames included
  QList<TTextPiece> Pieces;  // cells' top-left corners (turned about them)
  float Angle = 0;           // of every piece, counter-clockwise
};
TLabelTextLayout LayoutLabelText(const TTextMetrics& metrics, const QString& text,
                                 const TLabelFrames& frames, TAlignment alignment,
                                 TTextOrientation orientation, const QString& addOnLeft,
                                 const QString& addOnRight, const QRect& rect);

class TLabelLegend : public TBasicControl {
  Q_OBJECT
public:
  explicit TLabelLegend(QWidget* parent = nullptr);

  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  const QString& Text() const { return FCaption; }
  void SetText(const QString& value) { SetCaption(value); }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  TTextOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTextOrientation value);
  const TLabelFrames& Frames() const { return FFrames; }
  void SetFrameLeftChars(float value);
  void SetFrameRightChars(float value);
  void SetFrameTopLines(float value);
  void SetFrameBotLines(float value);
  TFieldEvaluator* FieldEvaluator() const { return FEvaluator; }
  void SetFieldEvaluator(TFieldEvaluator* value);
  const QString& AddOnTextLeft() const { return FAddOnTextLeft; }
  void SetAddOnTextLeft(const QString& value);
  const QString& AddOnTextRight() const { return FAddOnTextRight; }
  void SetAddOnTextRight(const QString& value);

  void Assign(const TLabelLegend* source);
  // The caption with its macros replaced (as it is without an evaluator).
  QString EvaluatedCaption();

  bool GetAlignExtents(QSize& size) override;
  // The same measured on a print target.
  bool GetPrintAlignExtents(TTargetInfo* printTargetInfo, QSize& size);
  void DoPaint() override;

protected:
  // The metrics of the control's font on the current target.
  virtual const TTextMetrics& LabelMetrics();

private:
  void Changed();

  QString FCaption;
  TAlignment FAlignment = taLeftJustify;
  TTextOrientation FOrientation = toRot_0;
  TLabelFrames FFrames;
  TFieldEvaluator* FEvaluator = nullptr;
  QString FAddOnTextLeft;
  QString FAddOnTextRight;
  std::optional<TFontTextMetrics> FFallbackMetrics;
};
