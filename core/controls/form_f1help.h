#pragma once
// The program-wide help hook (a help topic path to a page of the help folder)
// and the dialog base that opens its topic on F1.
#include <QDialog>
#include <QString>

#include <functional>

// Opens a help topic. Until the program sets one, help requests do nothing.
using THelpHook = std::function<void(const QString& topic)>;
void SetHelpHook(THelpHook hook);
// Hands a topic to the hook; false when there is no hook or no topic.
bool ShowHelpTopic(const QString& topic);
// A numeric help context, handed to the hook as its decimal text.
bool ShowHelpContext(int helpCtx);

class TFormF1Help : public QDialog {
  Q_OBJECT
 public:
  explicit TFormF1Help(QWidget* parent = nullptr);

  [[nodiscard]] QString HelpJump() const { return FHelpJump; }
  void SetHelpJump(const QString& topic) { FHelpJump = topic; }

 protected:
  bool event(QEvent* event) override;

 private:
  QString FHelpJump;
};
