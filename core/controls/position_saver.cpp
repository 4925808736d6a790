/*
 * Keeps window and control bounds as integers in the settings store, each ID under a key of its
 * own. A form is saved with the bounds it has outside the maximized state; on loading these pass
 * through RestoredFormRect against the present screens, and only then is the maximized state
 * applied. The overloads with flags handle a control inside its parent, so no desktop fitting
 * takes place. Every save or load opens the store anew, and the only state shared between savers
 * is the flag that limits the rights warning.
 */
#include "core/controls/position_saver.h"

#include "core/controls/message_dlg.h"
#include "core/system/user_registry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdint>

namespace {

// Saving and loading share these names, and they are part of the stored data: a changed name makes
// values saved earlier read as missing.
const QString kPositionKey = QStringLiteral("Position");
const QString kMainID = QStringLiteral("Main");
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kMaximized = QStringLiteral("Maximized");

bool gRightsWarningShown = false;

// A value written by hand with another type reads as missing.
std::int32_t ReadIntegerOr(const TUserRegistry& reg, const QString& name, std::int32_t def)
{
  // The exception ends here, so one unreadable value costs only itself. An unreadable Width with
  // default 0, for example, makes the form keep its own rectangle while Maximized still applies.
  try {
    return reg.DefReadInteger(name, def);
  } catch (const ERegistryException&) {
    return def;
  }
}

// Opens the position key for writing; false when the store cannot be
// written or the key not made.
bool OpenForWriting(TUserRegistry& reg, const QString& key)
{
  // The position key is opened relative to the application key, so the order matters, and a failed
  // first step skips the second.
  return reg.OpenApplicationKey(true) && reg.OpenKey(key, true);
}

bool OpenForReading(TUserRegistry& reg, const QString& key)
{
  // The key is looked up before it is opened, since having none is the normal case before the
  // first save. Both loaders then leave the widget as it is.
  return reg.OpenApplicationKey(false) && reg.KeyExists(key) && reg.OpenKey(key, false);
}

// A form the user cannot resize keeps its own size.
bool IsSizeable(const QWidget* form)
{
  // setFixedSize makes both limits equal. A form fixed in one direction only still differs in the
  // other and counts as sizeable.
  return form->minimumSize() != form->maximumSize() &&
         !form->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

}  // namespace

// With the title "App", "\App\Sub\Form" is split into the path "\App\Sub\" and the name "Form".
// The path shrinks to "App\Sub\", then "Sub\", then "Sub", and the result is "Sub\Position-Form".
QString PositionKeyName(const QString& AID, const QString& AAppTitle)
{
  if (AID.isEmpty())
    return kPositionKey;
  const qsizetype slash = AID.lastIndexOf(u'\\');
  if (slash < 0)
    return kPositionKey + u'-' + AID;
  // The key path is below the application key already.
  QString path = AID.left(slash + 1);
  const QString name = AID.mid(slash + 1);
  // Leading backslashes go first, as the title is only recognised at the very start of the path.
  while (path.startsWith(u'\\'))
    path.remove(0, 1);
  // The backslash belongs to the prefix so that the title "App" does not match a folder "Apples".
  // The path still has its own last backslash here, so "App\Form" loses its whole path and gives
  // "Position-Form".
  const QString appPrefix = AAppTitle + u'\\';
  if (!AAppTitle.isEmpty() && path.startsWith(appPrefix, Qt::CaseInsensitive))
    path.remove(0, appPrefix.size());
  while (path.endsWith(u'\\'))
    path.chop(1);
  // An ID that ends in a backslash has no name: "Sub\" gives "Sub\Position".
  const QString key = name.isEmpty() ? kPositionKey : kPositionKey + u'-' + name;
  return path.isEmpty() ? key : path + u'\\' + key;
}

QRect DesktopRect(const QList<QRect>& AScreens)
{
  // A null rectangle adds nothing to a union, so the first screen becomes the start value. Without
  // screens the result stays null, and RestoredFormRect then skips the fitting.
  QRect desktop;
  for (const QRect& screen : AScreens)
    desktop = desktop.united(screen);
  return desktop;
}

QRect FitRectToDesktop(const QRect& AStored, const QRect& ADesktop)
{
  // Plain edges with an exclusive right and bottom, so that a rectangle of
  // the desktop's own size fits exactly.
  int left = AStored.x();
  int top = AStored.y();
  const int width = AStored.width();
  const int height = AStored.height();
  const int dLeft = ADesktop.x();
  const int dTop = ADesktop.y();
  const int dRight = dLeft + ADesktop.width();
  const int dBottom = dTop + ADesktop.height();
  // On a desktop of 1920 x 1080 at 0,0, a window 400 wide at x 1800 would end at 2200, so it moves
  // to 1520 at full size. One 2000 wide at x 0 is moved to -80 by the right edge check and then
  // cut to 0..1920.
  if (left < dLeft)
    left = dLeft;
  if (top < dTop)
    top = dTop;
  if (left + width > dRight)
    left = dRight - width;
  if (top + height > dBottom)
    top = dBottom - height;
  const int right = std::min(left + width, dRight);
  const int bottom = std::min(top + height, dBottom);
  left = std::max(left, dLeft);
  top = std::max(top, dTop);
  // A negative stored height would give a bottom above the top; the size is held at 0 instead.
  return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

QRect RestoredFormRect(const QRect& AStored, const QRect& ADesktop, bool ASizeable,
                       const QSize& ACurrentSize)
{
  // The loader reads a missing width as 0, which ends here. The null rectangle tells it not to
  // touch the geometry.
  if (AStored.width() <= 0)
    return QRect();
  QRect rect = ADesktop.isEmpty() ? AStored : FitRectToDesktop(AStored, ADesktop);
  if (!ASizeable)
    rect.setSize(ACurrentSize);
  return rect;
}

QRect CurrentDesktopRect()
{
  // The screens are asked on each call, so one unplugged since the save no longer counts. The full
  // geometry is used, which includes the space of a taskbar.
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens())
    screens.append(screen->geometry());
  return DesktopRect(screens);
}

TPositionSaver::TPositionSaver(const QString& AID) : FID(AID) {}

QString TPositionSaver::KeyName() const
{
  return PositionKeyName(FID, ApplicationTitle());
}

void TPositionSaver::SaveToRegistry(const QWidget* AForm)
{
  // Braces are needed: with round brackets this line would declare a function.
  TUserRegistry reg{QString()};
  if (!OpenForWriting(reg, KeyName())) {
    WarnNoRegistryRights();
    return;
  }
  // The bounds the window has when it is neither maximized nor minimized,
  // already in screen coordinates.
  const QRect bounds = AForm->normalGeometry().isValid() ? AForm->normalGeometry() : AForm->geometry();
  // The values are written one at a time, so a failure midway leaves the earlier ones in the key.
  try {
    reg.WriteInteger(kMaximized, AForm->isMaximized() ? 1 : 0);
    reg.WriteInteger(kLeft, bounds.x());
    reg.WriteInteger(kTop, bounds.y());
    reg.WriteInteger(kWidth, bounds.width());
    reg.WriteInteger(kHeight, bounds.height());
  } catch (const ERegistryException&) {
    WarnNoRegistryRights();
    return;
  }
  if (!reg.Flush())
    WarnNoRegistryRights();
}

// The geometry is set before the maximized state, so that the window has these bounds to return to
// when the user restores it.
void TPositionSaver::LoadFromRegistry(QWidget* AForm)
{
  TUserRegistry reg{QString()};
  if (!OpenForReading(reg, KeyName()))
    return;
  const QRect stored(ReadIntegerOr(reg, kLeft, 0), ReadIntegerOr(reg, kTop, 0),
                     ReadIntegerOr(reg, kWidth, 0), ReadIntegerOr(reg, kHeight, 0));
  const bool maximized = ReadIntegerOr(reg, kMaximized, 0) != 0;
  const QRect rect = RestoredFormRect(stored, CurrentDesktopRect(), IsSizeable(AForm), AForm->size());
  if (!rect.isNull())
    AForm->setGeometry(rect);
  // showMaximized would also show a form that is still hidden; setting the state bit waits for the
  // form's own show. A stored 0 does not take a maximized form out of that state.
  if (maximized) {
    if (AForm->isVisible())
      AForm->showMaximized();
    else
      AForm->setWindowState(AForm->windowState() | Qt::WindowMaximized);
  }
}

void TPositionSaver::SaveToRegistry(const QWidget* AControl, TPositionSaverFlags AFlags)
{
  TUserRegistry reg{QString()};
  if (!OpenForWriting(reg, KeyName()))
    return;
  const QRect bounds = AControl->geometry();
  try {
    // A value without its flag is not written, so what the key already holds for it stays.
    if (AFlags.testFlag(psLeft))
      reg.WriteInteger(kLeft, bounds.x());
    if (AFlags.testFlag(psTop))
      reg.WriteInteger(kTop, bounds.y());
    if (AFlags.testFlag(psWidth))
      reg.WriteInteger(kWidth, bounds.width());
    if (AFlags.testFlag(psHeight))
      reg.WriteInteger(kHeight, bounds.height());
  } catch (const ERegistryException&) {
    return;
  }
  reg.Flush();
}

void TPositionSaver::LoadFromRegistry(QWidget* AControl, TPositionSaverFlags AFlags)
{
  TUserRegistry reg{QString()};
  if (!OpenForReading(reg, KeyName()))
    return;
  const QRect current = AControl->geometry();
  // With psWidth alone, a stored width of 240 and a control at 10,20 sized 100 x 50, the result is
  // 10,20 sized 240 x 50. The store is not read for the other three.
  const auto read = [&](TPositionSaverFlag flag, const QString& name, int def) {
    return AFlags.testFlag(flag) ? ReadIntegerOr(reg, name, def) : def;
  };
  AControl->setGeometry(read(psLeft, kLeft, current.x()), read(psTop, kTop, current.y()),
                        read(psWidth, kWidth, current.width()),
                        read(psHeight, kHeight, current.height()));
}

void LoadFormPosition(QWidget* AForm, const QString& AID)
{
  TPositionSaver(AID).LoadFromRegistry(AForm);
}

void SaveFormPosition(const QWidget* AForm, const QString& AID)
{
  TPositionSaver(AID).SaveToRegistry(AForm);
}

void LoadMainFormPosition(QWidget* AForm)
{
  LoadFormPosition(AForm, kMainID);
}

void SaveMainFormPosition(const QWidget* AForm)
{
  SaveFormPosition(AForm, kMainID);
}

QString NoRegistryRightsMessage()
{
  const QString file = RegistryStore::RootFilePath(TRegistryRoot::HKEY_CURRENT_USER);
  return QStringLiteral("You do not have the necessary user access rights for write access in %1.\r"
                        "You can continue to use this program but some program settings cannot be "
                        "saved or loaded.\r"
                        "Please contact your system administrator to modify the settings file "
                        "security rights for your user group\r"
                        "as soon as possible.")
      .arg(file);
}

void WarnNoRegistryRights()
{
  if (gRightsWarningShown)
    return;
  // Set before the message is shown, so that a save triggered while it is open does not bring up a
  // second one.
  gRightsWarningShown = true;
  ShowMessageDlg(NoRegistryRightsMessage(), mtWarning, mbOK, 0);
}

void ResetNoRegistryRightsWarning()
{
  gRightsWarningShown = false;
}
