// Painting the list control: a viewport of 640 x 480 over 100 and over
// 10,000,000 lines takes the same time, as only the visible lines are
// fetched (the counter "fetches" per paint). Beside it a QListView with
// uniform item sizes over a model of the same count paints the same
// viewport; BM_ListPaintRatio times both in one run and reports the list
// control's time over the view's.
#include "bench/widgets_bench.h"
#include "printing/list_control.h"

#include <benchmark/benchmark.h>

#include <QAbstractListModel>
#include <QApplication>
#include <QImage>
#include <QListView>

#include <chrono>

namespace {

QString LineText(int index)
{
  return QStringLiteral("%1  record of the list with some text to draw").arg(index, 9);
}

class TCountingList : public TListControl {
public:
  using TListControl::TListControl;
  long long fetches = 0;
  bool GetFirstListLine(int index, QString& line, TColor& color) override
  {
    // Forwarding keeps the count in one place, so a line is counted once whichever of the two
    // calls asks for it.
    return GetNextListLine(index, line, color);
  }
  bool GetNextListLine(int index, QString& line, TColor& color) override
  {
    ++fetches;
    line = LineText(index);
    color = 0;
    return true;
  }
};

class TLinesModel : public QAbstractListModel {
public:
  explicit TLinesModel(int count) : FCount(count) {}
  int rowCount(const QModelIndex& parent) const override
  {
    // A valid parent is a row of this flat list, which has no children.
    return parent.isValid() ? 0 : FCount;
  }
  QVariant data(const QModelIndex& index, int role) const override
  {
    if (role != Qt::DisplayRole)
      return {};
    return LineText(index.row() + 1);
  }

private:
  int FCount;
};

// The list is a child of the window, which deletes it; the pointer here owns nothing.
struct TListPainter {
  QWidget window;
  TCountingList* list;
  QImage image{640, 480, QImage::Format_RGB32};
  explicit TListPainter(int count)
  {
    list = new TCountingList(&window);
    list->resize(640, 480);
    list->SetMaxIndex(count);
    // Starts in the middle, at index 50 of 100 or 5,000,000 of 10,000,000, so that a cost growing
    // with the position would show.
    list->ScrollToTopIndex(count / 2);
  }
  void Paint()
  {
    list->ModifyAndInvalidate();
    list->render(&image);
  }
};

// The view does not own its model. Members are destroyed in reverse order, so the model must stay
// declared before the view to outlive it.
struct TViewPainter {
  TLinesModel model;
  QListView view;
  QImage image{640, 480, QImage::Format_RGB32};
  explicit TViewPainter(int count) : model(count)
  {
    // Lets the view take one item's size for all; otherwise its layout would have to ask for the
    // size of each of the 10,000,000 rows.
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(640, 480);
    view.scrollTo(model.index(count / 2, 0), QAbstractItemView::PositionAtTop);
  }
  void Paint()
  {
    view.viewport()->update();
    view.render(&image);
  }
};

void BM_ListControlPaint(benchmark::State& state)
{
  // Qt needs the application object before any widget is constructed, so this check comes ahead of
  // the painter.
  if (!EnsureWidgetsApplication(state))
    return;
  TListPainter painter(int(state.range(0)));
  painter.Paint();
  // The untimed first paint takes the one-time set-up cost. Its fetches are dropped here, as the
  // counter below is divided by the timed iterations alone.
  painter.list->fetches = 0;
  for (auto _ : state)
    painter.Paint();
  state.counters["fetches"] =
      benchmark::Counter(double(painter.list->fetches), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ListControlPaint)->Arg(100)->Arg(10000000)->Unit(benchmark::kMicrosecond);

void BM_ListViewPaint(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  TViewPainter painter(int(state.range(0)));
  painter.Paint();
  for (auto _ : state)
    painter.Paint();
}
BENCHMARK(BM_ListViewPaint)->Arg(100)->Arg(10000000)->Unit(benchmark::kMicrosecond);

void BM_ListPaintRatio(benchmark::State& state)
{
  if (!EnsureWidgetsApplication(state))
    return;
  const int count = int(state.range(0));
  TListPainter ours(count);
  TViewPainter theirs(count);
  ours.Paint();
  theirs.Paint();
  using Clock = std::chrono::steady_clock;
  Clock::duration oursTime{};
  Clock::duration theirsTime{};
  // Both paints run in each iteration, so a change in machine load tends to touch both sums. The
  // benchmark's own time therefore covers the pair, and the counters hold the separate figures.
  for (auto _ : state) {
    const auto a = Clock::now();
    ours.Paint();
    const auto b = Clock::now();
    theirs.Paint();
    const auto c = Clock::now();
    oursTime += b - a;
    theirsTime += c - b;
  }
  const double n = double(state.iterations());
  state.counters["list_control_us"] =
      std::chrono::duration<double, std::micro>(oursTime).count() / n;
  state.counters["list_view_us"] =
      std::chrono::duration<double, std::micro>(theirsTime).count() / n;
  // Both sums are ticks of the same clock, so the unit cancels: 300 over 200 gives 1.5, the list
  // control being slower. The floor of 1 prevents division by zero.
  state.counters["ratio"] = double(oursTime.count()) / double(std::max<long long>(1, theirsTime.count()));
}
BENCHMARK(BM_ListPaintRatio)->Arg(100)->Arg(10000000)->Unit(benchmark::kMicrosecond);

}  // namespace
