#pragma once
// Keeps a shown window from painting for a while: work that changes the
// window step by step is then painted once, at its end, instead of at every
// step. Only the window's own paints are held; its dialogs paint as ever.
// The hold ends with the object or after its longest time, whichever comes
// first, and the window is then painted whole if a paint was held.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

class TPaintHold : public QObject {
public:
  TPaintHold(QWidget& window, int longestMs);
  ~TPaintHold() override;
  TPaintHold(const TPaintHold&) = delete;
  TPaintHold& operator=(const TPaintHold&) = delete;

  void Release();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QPointer<QWidget> FWindow;
  QPointer<QWindow> FHandle;
  bool FHeld = false;
  bool FExposeHeld = false;
};
