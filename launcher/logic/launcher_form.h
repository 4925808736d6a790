#pragma once
// The launcher's one window: borderless and on top of the others, with the
// title picture, the link to the maker and two buttons; Start opens the
// program that "tollwick.ini" names with its parameters, then the window
// closes.
#include <QCoreApplication>
#include <QPoint>
#include <QString>
#include <QWidget>

class QLabel;
class QMouseEvent;
class QPushButton;
class TLinkLabel;

// The application title, which names the one-instance lock.
inline constexpr char kLauncherTitle[] = "Tollwick";
// The launcher's restore socket in the runtime folder: its program, then
// the window's class.
inline constexpr char kLauncherChannel[] = "tollwick-TMainFormTollw";
inline constexpr char kLauncherCaption[] = "Orvane Program Starter";
// The side of the square the title picture is fitted into.
inline constexpr int kTitleImageSide = 300;

class TMainFormTollw : public QWidget {
  Q_OBJECT
 public:
  // AFolder is the launcher's own folder: the ini file, the title picture
  // and a relative program path are found there.
  explicit TMainFormTollw(const QString& AFolder = QCoreApplication::applicationDirPath(),
                          QWidget* AParent = nullptr);

  // False when the title picture could not be shown: the message has been
  // given, and the program ends without the window.
  [[nodiscard]] bool TitleImageLoaded() const { return FTitleImageLoaded; }
  [[nodiscard]] const QString& PicrovaPath() const { return FPicrovaPath; }
  [[nodiscard]] const QString& PicrovaParams() const { return FPicrovaParams; }

  void BtnStartClick();
  void BtnCloseClick();
  // A mouse button pressed on the window or its picture: the window moves
  // with the mouse, as if its caption were dragged.
  void FormMouseDown(const QPoint& AGlobalPos);
  void Label1Click();

  // A second start asks for this: shown normally, raised and active, with
  // a message it shows in front.
  void RestoreAndBringToFront();

  QLabel* Image = nullptr;
  TLinkLabel* Label1 = nullptr;
  QPushButton* BtnStart = nullptr;
  QPushButton* BtnClose = nullptr;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void BuildControls();
  void ReadSettings();
  bool LoadTitleImage();

  QString FFolder;
  QString FPicrovaPath;
  QString FPicrovaParams;
  bool FTitleImageLoaded = false;
  // Set while the window follows the mouse itself, where no window manager
  // takes the move.
  bool FMovingItself = false;
  QPoint FMoveOffset;
};
