#pragma once
// TPageControl: a tab widget that repaints itself on a layout request only
// when its tab bar or its pages moved. Qt's own repaints the whole widget on
// every layout request, and one comes whenever any control on any page
// changes its size hint (a label's new text, a list's new row count): in the
// main window that is every page painted again for each status text shown.
#include <QTabWidget>

class TPageControl : public QTabWidget {
public:
  explicit TPageControl(QWidget* parent = nullptr);

protected:
  bool event(QEvent* event) override;
};
