#pragma once
// The "Program Information" window: the application's name and release, the
// system report, and the support contacts, where a click on the mail address
// composes a support mail with the product and system data.
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QPlainTextEdit;
class QPushButton;
class TLinkLabel;

// The application title without a bracketed suffix: cut before a "[" that a
// "]" follows, blanks trimmed; any other title unchanged.
QString AppNameFromTitle(const QString& title);
// The memo's text: the system report, then the additional text when there is one.
QString AboutMemoText(const QString& systemInfo, const QString& additionalInfo);
// "<title> <version>, Thread: XXXXXXXX" with the number as eight upper-case
// hexadecimal digits.
QString SupportMailSubject(const QString& title, const QString& version, std::uint32_t thread);
// Product, operating system and memory lines, an empty line and the
// placeholder for the user's comment; lines end with CR LF.
QString SupportMailBody(const QString& title, const QString& version, const QString& osVersion,
                        const QString& memory);

// Composes a mail in the desktop's mail program; true when it was handed on.
using TSupportMailSender =
    std::function<bool(const QString& address, const QString& subject, const QString& body)>;
// Replaces the sender; an empty one brings back the default, which hands a
// fully percent-encoded mailto URL to xdg-email.
void SetSupportMailSender(TSupportMailSender sender);
// Replaces where each mail's thread number comes from; an empty one brings
// back the default, a fresh random number per mail.
using TSupportMailNumbers = std::function<std::uint32_t()>;
void SetSupportMailNumbers(TSupportMailNumbers numbers);
// Composes the support mail for the application title to the address.
bool SendSupportMail(const QString& address, const QString& title);

// A label whose text is drawn embossed: white one pixel right and down, grey
// one pixel left and up, then in its own colour.
class TLbEmbossed : public QLabel {
  Q_OBJECT
 public:
  explicit TLbEmbossed(QWidget* parent = nullptr);
  [[nodiscard]] bool Embossed() const { return FEmbossed; }
  void SetEmbossed(bool embossed);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool FEmbossed = true;
};

// The application group: the title and the release line.
class TGrpApplication : public QGroupBox {
  Q_OBJECT
 public:
  explicit TGrpApplication(QWidget* parent = nullptr);
  [[nodiscard]] QString AppName() const { return FLbTitle->text(); }
  void SetAppName(const QString& name) { FLbTitle->setText(name); }
  [[nodiscard]] TLbEmbossed* TitleLabel() const { return FLbTitle; }
  [[nodiscard]] TLbEmbossed* ReleaseLabel() const { return FLbRelease; }

 private:
  TLbEmbossed* FLbTitle;
  TLbEmbossed* FLbRelease;
};

// The header: a red and a blue bar with the header picture at the top right.
class TPnHeaderRB : public QWidget {
  Q_OBJECT
 public:
  explicit TPnHeaderRB(QWidget* parent = nullptr);
  void SetIndents(int left = 8, int top = 8, int right = 8);
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceParts();

  QLabel* FRedBar;
  QLabel* FBlueBar;
  QLabel* FPicture;
  int FLeft = 8;
  int FTop = 8;
  int FRight = 8;
};

class TfmInfo2 : public QDialog {
  Q_OBJECT
 public:
  explicit TfmInfo2(QWidget* owner = nullptr);

  void SetAppName(const QString& name) { FGrpApplication->SetAppName(name); }
  // The close button's text, before the window is shown.
  void SetBtnCloseText(const QString& text);

  [[nodiscard]] QPlainTextEdit* Memo() const { return FMemo; }
  [[nodiscard]] TLinkLabel* MailLabel() const { return FLbMail; }
  [[nodiscard]] TLinkLabel* WebLabel() const { return FLbWeb; }
  [[nodiscard]] QPushButton* CloseButton() const { return FBtnClose; }
  [[nodiscard]] TGrpApplication* ApplicationGroup() const { return FGrpApplication; }
  [[nodiscard]] QGroupBox* InfoGroup() const { return FGrpInfo; }
  [[nodiscard]] QLabel* NoticePanel() const { return FNotice; }

 protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TPnHeaderRB* FHeader;
  TGrpApplication* FGrpApplication;
  QGroupBox* FGrpSupport;
  QGroupBox* FGrpInfo;
  QPlainTextEdit* FMemo;
  TLinkLabel* FLbMail;
  TLinkLabel* FLbWeb;
  QLabel* FNotice;
  QPushButton* FBtnClose;
  QString FBtnCloseText;
  bool FShownOnce = false;
};

// Shows the window for the application title, modally, and frees it.
void ShowAboutBox();
