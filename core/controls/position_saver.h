#pragma once
// Window positions in the settings store: TPositionSaver keeps the bounds of a
// form (with its maximized state) or chosen bounds of a control under a
// position key of the application key; the free functions do it in one call.
// The key names and the fitting of a stored rectangle to the desktop are
// plain functions.
#include <QFlags>
#include <QList>
#include <QRect>
#include <QString>

class QWidget;

enum TPositionSaverFlag {
  psLeft = 0x1,
  psTop = 0x2,
  psWidth = 0x4,
  psHeight = 0x8,
};
Q_DECLARE_FLAGS(TPositionSaverFlags, TPositionSaverFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPositionSaverFlags)

// The key below the application key that holds the position of ID:
// "Position-<ID>"; for "Sub\Form" the part before the last "\" goes in front
// ("Sub\Position-Form"), without a leading "<application title>\" (case
// ignored); "Position" for an empty ID.
QString PositionKeyName(const QString& AID, const QString& AAppTitle);

// The bounding rectangle of the screens.
QRect DesktopRect(const QList<QRect>& AScreens);
// The stored rectangle moved right, down, left or up until it lies inside
// the desktop, then clipped to it.
QRect FitRectToDesktop(const QRect& AStored, const QRect& ADesktop);
// What a form takes from a stored rectangle: the fitted rectangle, with the
// form's current size when it is not sizeable. A null rectangle for a width
// that is not positive: nothing to restore but the maximized state.
QRect RestoredFormRect(const QRect& AStored, const QRect& ADesktop, bool ASizeable,
                       const QSize& ACurrentSize);

// The union of the geometries of the screens there are now.
QRect CurrentDesktopRect();

class TPositionSaver {
public:
  explicit TPositionSaver(const QString& AID);

  [[nodiscard]] const QString& ID() const { return FID; }
  [[nodiscard]] QString KeyName() const;

  // A form: "Maximized" and its restored bounds in screen coordinates. A
  // store that cannot be written is reported once per run.
  void SaveToRegistry(const QWidget* AForm);
  // A form: the stored bounds fitted to the desktop, then the maximized
  // state. Nothing without a position key.
  void LoadFromRegistry(QWidget* AForm);
  // A control: only the flagged bounds, relative to its parent; a store that
  // cannot be written is passed over silently.
  void SaveToRegistry(const QWidget* AControl, TPositionSaverFlags AFlags);
  // A control: the flagged values, the current bounds standing in for the
  // missing ones, applied together.
  void LoadFromRegistry(QWidget* AControl, TPositionSaverFlags AFlags);

private:
  QString FID;
};

void LoadFormPosition(QWidget* AForm, const QString& AID);
void SaveFormPosition(const QWidget* AForm, const QString& AID);
// The main window's position, under the ID "Main".
void LoadMainFormPosition(QWidget* AForm);
void SaveMainFormPosition(const QWidget* AForm);

// The first call of a run tells the user, as a warning, that settings cannot
// be saved; later calls do nothing.
void WarnNoRegistryRights();
// The warning's text, naming the settings file.
QString NoRegistryRightsMessage();
// For tests: the next call warns again.
void ResetNoRegistryRightsWarning();
