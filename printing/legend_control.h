#pragma once
// TLegendControl: a legend of entries, each a small graph symbol with a
// text, flowing from the left and from the right edge in rows, optionally
// under a header line.
#include "core/controls/basic_control.h"
#include "core/controls/graph_styles.h"
#include "core/text/text_metrics.h"
#include "printing/draw_styles.h"

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

class TFieldEvaluator;

enum TMathSymbol { msNone, msGreaterEqual, msLowerEqual };

// The text written before every entry's text for the math symbol.
QString MathSymbolText(TMathSymbol symbol);

struct TLegendInfo {
  bool FIsRight = false;
  void* FEvObject = nullptr;
  int FGrIndex = -1;
};

// Where the rows of a legend put the header and the entries.
struct TLegendEntryPlace {
  int Row = 0;
  qreal X = 0;  // the start of the entry's symbol area
};
struct TLegendLayout {
  int Rows = 0;
  qreal Top = 0;  // of the first row
  qreal HeaderX = 0;
  QList<TLegendEntryPlace> Places;  // one per entry, in entry order
  QSize Size;                       // what the legend asks for
};
struct TLegendMeasures {
  qreal SymbolWidth = 0;
  qreal SymbolDist = 0;
  qreal LeftDist = 0;
  qreal TextHeight = 0;
};
TLegendMeasures LegendMeasures(const TTextMetrics& metrics);
// Lays the entries (their evaluated texts and sides) into rows in rect.
// A legend aligned to the left or right of its parent is centred vertically;
// one aligned to the right lets its right entries flow from the left too.
TLegendLayout LayoutLegend(const TTextMetrics& metrics, const QString& header,
                           const QStringList& texts, const QList<bool>& isRight,
                           TMathSymbol mathSymbol, float frameTopLines, float frameBotLines,
                           const QRect& rect, bool centredVertically, bool rightAligned);

class TLegendControl : public TBasicControl {
  Q_OBJECT
public:
  explicit TLegendControl(QWidget* parent = nullptr);

  void Assign(const TLegendControl* source);
  void Clear();
  void AddLeft(const QString& line, void* evObject = nullptr);
  void AddRight(const QString& line, void* evObject = nullptr);
  int Count() const { return int(FLines.size()); }
  // Entries count from 1; empty outside.
  QString GetLegend(int index) const;
  void SetLegend(int index, const QString& text);
  TGraphStyle* GetGraphStyle(int index) { return FGraphStyles.GraphStyle(index); }
  void SetGraphStyle(int index, const TGraphStyle* style);
  const TLegendInfo& Info(int index) const { return FInfos.at(index - 1); }

  float FrameTopLines() const { return FFrameTopLines; }
  void SetFrameTopLines(float value);
  float FrameBotLines() const { return FFrameBotLines; }
  void SetFrameBotLines(float value);
  TFieldEvaluator* FieldEvaluator() const { return FEvaluator; }
  void SetFieldEvaluator(TFieldEvaluator* value);
  TMathSymbol MathSymbol() const { return FMathSymbol; }
  void SetMathSymbol(TMathSymbol value);
  const QString& Header() const { return FHeader; }
  void SetHeader(const QString& value);
  TDrawStyles& DrawStyle() { return FDrawStyle; }

  // The measures of the last layout.
  qreal SymbolWidth() const { return FSymbolWidth; }

  bool GetAlignExtents(QSize& size) override;
  void DoPaint() override;

protected:
  virtual const TTextMetrics& LegendMetrics();

private:
  void Add(const QString& line, void* evObject, bool isRight);
  QStringList EvaluatedTexts();
  TLegendLayout Layout(const TTextMetrics& metrics);
  void Changed();

  QStringList FLines;
  QList<TLegendInfo> FInfos;
  TGraphStyleList FGraphStyles;
  TDrawStyles FDrawStyle;
  qreal FSymbolWidth = 30;
  qreal FTextHeight = 0;
  qreal FSymbolDist = 0;
  qreal FLeftDist = 0;
  float FFrameTopLines = 0;
  float FFrameBotLines = 0;
  TFieldEvaluator* FEvaluator = nullptr;
  TMathSymbol FMathSymbol = msNone;
  QString FHeader;
  std::optional<TFontTextMetrics> FFallbackMetrics;
};
