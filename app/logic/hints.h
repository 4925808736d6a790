#pragma once
// The program's hint timing: a hint shows after a pause of 500 ms and hides
// after 5000 ms, and the hint of a command with a shortcut names the
// shortcut.
#include <QKeySequence>
#include <QObject>
#include <QProxyStyle>
#include <QString>

inline constexpr int kHintPauseMs = 500;
inline constexpr int kHintHidePauseMs = 5000;

// "Open (Ctrl+O)"; the text alone without a shortcut.
QString HintWithShortcut(const QString& hint, const QKeySequence& shortcut);

// Answers the hint pause.
class THintStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
};

// Installed on the application: shows every hint for the hide pause, with
// the shortcut of a tool button's command appended; none at all while hints
// are switched off.
class THintFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override;

  void SetHintsShown(bool shown) { FShown = shown; }
  [[nodiscard]] bool HintsShown() const { return FShown; }

 private:
  bool FShown = true;
};
