// The page control repaints itself on a layout request only where something
// changed: a page's control with a new size hint leaves the rest of the
// pages unpainted, while a tab bar or pages that move repaint it whole.
#include "core/controls/page_control.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The region each paint of a widget covered, since the last Reset.
class TPaintRecorder : public QObject {
public:
  explicit TPaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
  void Reset() { FRegion = QRegion(); }
  const QRegion& Painted() const { return FRegion; }

protected:
  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() == QEvent::Paint)
      FRegion += static_cast<QPaintEvent*>(event)->region();
    return false;
  }

private:
  QRegion FRegion;
};

// Until nothing is pending: layout requests, then the paints they cause.
void Settle()
{
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

class PageControl : public ::testing::Test {
protected:
  void SetUp() override
  {
    FControl = std::make_unique<TPageControl>();
    FControl->resize(400, 300);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    FLabel = new QLabel(QStringLiteral("short"));
    layout->addWidget(FLabel);
    layout->addStretch();
    FControl->addTab(page, QStringLiteral("First"));
    FControl->addTab(new QWidget, QStringLiteral("Second"));
    FControl->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FControl.get()));
    Settle();
    FRecorder = std::make_unique<TPaintRecorder>(FControl.get());
  }
  std::unique_ptr<TPageControl> FControl;
  QLabel* FLabel = nullptr;
  std::unique_ptr<TPaintRecorder> FRecorder;
};

TEST_F(PageControl, ALabelsNewTextRepaintsTheLabelsPlaceOnly)
{
  FLabel->setText(QStringLiteral("a much longer text than before"));
  Settle();
  const QRect label(FLabel->mapTo(FControl.get(), QPoint(0, 0)), FLabel->size());
  EXPECT_FALSE(FRecorder->Painted().isEmpty());
  EXPECT_TRUE(label.contains(FRecorder->Painted().boundingRect()))
      << "painted " << FRecorder->Painted().boundingRect().width() << "x"
      << FRecorder->Painted().boundingRect().height();
}

TEST_F(PageControl, PagesThatMoveRepaintItWhole)
{
  FControl->tabBar()->hide();
  Settle();
  EXPECT_EQ(FRecorder->Painted().boundingRect(), FControl->rect());
  FRecorder->Reset();
  FControl->tabBar()->show();
  Settle();
  EXPECT_EQ(FRecorder->Painted().boundingRect(), FControl->rect());
}

}  // namespace
