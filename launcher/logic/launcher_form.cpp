/*
 * Builds the launcher's window in one pass of its constructor and then reacts to its buttons, link
 * and mouse. The controls come first, because the settings fill in the button captions and the
 * title picture goes into the image label. The program path and parameters read from the ini are
 * kept in fields until Start uses them. A picture that fails to load does not stop construction;
 * the result is kept in a flag for the caller to ask. Dragging is shared by the three mouse
 * handlers through a flag and an offset set on each press.
 */
#include "launcher/logic/launcher_form.h"

#include "core/ini_file.h"
#include "core/link_label.h"
#include "core/controls/message_dlg.h"
#include "core/system/product_settings.h"
#include "core/files/shell_helpers.h"
#include "imaging/jpeg/jpeg_image.h"
#include "launcher/logic/launcher_messages.h"
#include "launcher/logic/launcher_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <exception>

namespace {

QString MakerLinkHtml()
{
  // Both values go in with a single arg call, so a percent sequence inside the address is not
  // taken for the second placeholder. Escaping keeps quotes and angle brackets from ending the
  // attribute or the tag.
  return QStringLiteral("<a href=\"%1\" style=\"color:navy; text-decoration:underline\">%2</a>")
      .arg(QString::fromUtf8(kMakerLink.Address).toHtmlEscaped(),
           QString::fromUtf8(kMakerLink.Text).toHtmlEscaped());
}

}  // namespace

// The folder is made absolute once, so a later change of the working directory does not affect the
// file lookups.
TMainFormTollw::TMainFormTollw(const QString& AFolder, QWidget* AParent)
    : QWidget(AParent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FFolder(QDir(AFolder).absolutePath())
{
  setWindowTitle(QString::fromUtf8(kLauncherCaption));
  BuildControls();
  ReadSettings();
  FTitleImageLoaded = LoadTitleImage();

  // Fixed only now, since the size hint depends on the button captions that ReadSettings has set.
  setFixedSize(sizeHint());
  if (QScreen* screen = this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  BtnStart->setFocus();
}

void TMainFormTollw::BuildControls()
{
  Image = new QLabel(this);
  Image->setFixedSize(kTitleImageSide, kTitleImageSide);
  Image->setAlignment(Qt::AlignCenter);
  // Presses on the picture are the window's: they move it.
  Image->setAttribute(Qt::WA_TransparentForMouseEvents);

  Label1 = new TLinkLabel(MakerLinkHtml(), this);
  Label1->setWordWrap(false);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setCursor(Qt::PointingHandCursor);
  QPalette palette = Label1->palette();
  palette.setColor(QPalette::Link, QColor(Qt::darkBlue));
  Label1->setPalette(palette);
  // The clicked href is ignored: Label1Click opens the constant address itself.
  Label1->SetOnLinkClick([this](const QString&) { Label1Click(); });

  BtnStart = new QPushButton(this);
  BtnClose = new QPushButton(this);
  connect(BtnStart, &QPushButton::clicked, this, [this] { BtnStartClick(); });
  connect(BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnStart);
  buttons->addStretch(1);
  buttons->addWidget(BtnClose);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(10);
  layout->addWidget(Image, 0, Qt::AlignHCenter);
  layout->addWidget(Label1);
  layout->addLayout(buttons);
}

void TMainFormTollw::ReadSettings()
{
  const QString iniName = QDir(FFolder).filePath(QLatin1String(kLauncherIni));
  // A missing ini is reported but does not end the construction; the settings are still asked for
  // and applied below.
  if (!QFileInfo::exists(iniName))
    ShowMessageDlg(QStringLiteral("Configuration file missing: ") + iniName, mtError, mbOK, 0);
  const TLauncherSettings settings = ReadLauncherSettings(TIniFile(iniName));
  FPicrovaPath = settings.PicrovaPath;
  FPicrovaParams = settings.PicrovaParams;
  BtnStart->setText(settings.BtnStart);
  BtnClose->setText(settings.BtnClose);
}

bool TMainFormTollw::LoadTitleImage()
{
  const QString path = QDir(FFolder).filePath(QLatin1String(kLauncherTitleImage));
  try {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(path);
    const QImage& image = jpeg.Image();
    // Loading without an exception is not enough: a null image would leave the label blank while
    // the method returned true.
    if (image.isNull())
      throw EInvalidGraphic(QStringLiteral("The picture holds no pixels."));
    // The longer side becomes 300: a 600 by 400 picture is shown at 300 by 200, and a 150 by 100
    // one is enlarged to the same size.
    Image->setPixmap(QPixmap::fromImage(image.scaled(kTitleImageSide, kTitleImageSide,
                                                     Qt::KeepAspectRatio,
                                                     Qt::SmoothTransformation)));
    return true;
  } catch (const std::exception& error) {
    // The cause goes to the log only; the message box below names just the path.
    qWarning("Title image %s: %s", qPrintable(path), error.what());
  }
  ShowMessageDlg(QStringLiteral("Title image %1 not found.\nClick 'OK' to close application.").arg(path),
                 mtError, mbOK, 0);
  return false;
}

void TMainFormTollw::BtnStartClick()
{
  // The ini is outside input: the program is started with its parameters
  // as an argument list, never through a shell, in its own folder.
  const QString path = ResolvePicrovaPath(FPicrovaPath, FFolder);
  // A failure is told, so the opener's end is waited for; in one message,
  // with the reason where there is one.
  QString reason;
  if (!ShellOpenFile(this, path, FPicrovaParams, true, TOpenerWait::ForItsEnd, &reason)) {
    QString text = QStringLiteral("Couldn't start\n\"%1\"\nwith parameters\n\"%2\"\nSee online help of "
                                  "Orvane Picrova for more information on tollwick.")
                       .arg(path, FPicrovaParams);
    if (!reason.isEmpty())
      text += QStringLiteral("\n\n") + reason;
    ShowMessageDlg(text, mtError, mbOK, 0);
  }
  // Reached after a failed start too, once the message call has returned.
  close();
}

void TMainFormTollw::BtnCloseClick()
{
  close();
}

void TMainFormTollw::FormMouseDown(const QPoint& AGlobalPos)
{
  // A window manager moves the window itself; without one the request is
  // refused, and the window follows the mouse until the button is let go.
  QWindow* window = windowHandle();
  FMovingItself = !(window && window->startSystemMove());
  // The distance from the frame's corner to the pointer stays constant during a drag. With the
  // frame at (450, 380) and a press at (500, 400) it is (50, 20), so a pointer at (520, 410) puts
  // the frame at (470, 390).
  FMoveOffset = AGlobalPos - frameGeometry().topLeft();
}

void TMainFormTollw::Label1Click()
{
  const QUrl url(QString::fromUtf8(kMakerLink.Address));
  if (!OpenLink(url))
    qWarning("The maker's page %s did not open", qPrintable(url.toString()));
}

void TMainFormTollw::RestoreAndBringToFront()
{
  BringLauncherForward(this);
}

void TMainFormTollw::mousePressEvent(QMouseEvent* event)
{
  FormMouseDown(event->globalPosition().toPoint());
  event->accept();
}

void TMainFormTollw::mouseMoveEvent(QMouseEvent* event)
{
  // Checking the buttons as well keeps the window from following a pointer with no button held,
  // even if the flag is still set.
  if (!FMovingItself || event->buttons() == Qt::NoButton) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  move(event->globalPosition().toPoint() - FMoveOffset);
  event->accept();
}

void TMainFormTollw::mouseReleaseEvent(QMouseEvent* event)
{
  // On a release, buttons() no longer includes the button just let go, so with two held the drag
  // lasts until the second is released.
  if (event->buttons() == Qt::NoButton)
    FMovingItself = false;
  QWidget::mouseReleaseEvent(event);
}
