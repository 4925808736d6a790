/*
 * Builds the program information window and the support mail that its address link composes. The
 * constructor creates the groups and fills them from the version and system texts; the first show
 * then corrects the height and centres the window, because real positions exist only once the
 * layout has run. A click on the mail link goes through SendSupportMail, which gathers subject and
 * body and passes them to a replaceable sender or to the desktop's mail program. The sender and
 * the source of thread numbers are shared by the whole process and looked up at each mail.
 */
#include "core/controls/about_box.h"

#include "core/language/common_texts.h"
#include "core/controls/draw_helpers.h"
#include "core/link_label.h"
#include "core/controls/program_cursors.h"
#include "core/files/shell_helpers.h"
#include "core/system/version_info.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const QColor kMaroon(128, 0, 0);
const QColor kBarBlue(0, 51, 102);
const QString kMakerName = QStringLiteral("Orvane Group");
const QString kMakerLine = QStringLiteral("Photo and music software");
const QString kNotice = QStringLiteral("Thank you for choosing software by Orvane Group.");

QFont PropFont(int pixels, bool bold, bool italic = false)
{
  QFont font(GetPropFontName());
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

void SetColors(QWidget* widget, const QColor& text, const QColor& background = QColor())
{
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, text);
  // Without a valid background only the text colour changes. Auto fill is needed because a plain
  // child widget does not paint its Window colour by itself.
  if (background.isValid()) {
    palette.setColor(QPalette::Window, background);
    widget->setAutoFillBackground(true);
  }
  widget->setPalette(palette);
}

QString LinkHtml(const QString& href, const QString& text)
{
  // Both parts are escaped, so a quote or an ampersand in an address can neither end the attribute
  // nor start an entity.
  return QStringLiteral("<a href=\"%1\" style=\"color:#0000ff; text-decoration:underline\">%2</a>")
      .arg(href.toHtmlEscaped(), text.toHtmlEscaped());
}

TSupportMailSender& MailSender()
{
  // Starts as an empty function, which SendSupportMail takes as the request for the default
  // sender.
  static TSupportMailSender sender;
  return sender;
}

TSupportMailNumbers& MailNumbers()
{
  static TSupportMailNumbers numbers;
  return numbers;
}

}  // namespace

// ---- texts

QString AppNameFromTitle(const QString& title)
{
  // The closing bracket is searched only after the opening one: "Name [x]" gives "Name", while
  // "Name ]x[" stays whole.
  const qsizetype open = title.indexOf(QLatin1Char('['));
  if (open < 0 || title.indexOf(QLatin1Char(']'), open + 1) < 0)
    return title;
  return title.left(open).trimmed();
}

QString AboutMemoText(const QString& systemInfo, const QString& additionalInfo)
{
  QString text = systemInfo;
  if (!additionalInfo.isEmpty())
    text += QStringLiteral("\r\n") + additionalInfo;
  return text;
}

QString SupportMailSubject(const QString& title, const QString& version, std::uint32_t thread)
{
  // The number is padded and upper-cased before it is inserted, so 0xBEEF becomes 0000BEEF and the
  // title keeps its case. One arg call fills all three places in a single pass, so a "%2" inside a
  // title is not replaced.
  return QStringLiteral("%1 %2, Thread: %3")
      .arg(title, version, QStringLiteral("%1").arg(thread, 8, 16, QLatin1Char('0')).toUpper());
}

QString SupportMailBody(const QString& title, const QString& version, const QString& osVersion,
                        const QString& memory)
{
  const QString crlf = QStringLiteral("\r\n");
  return QStringLiteral("Product: ") + title + QLatin1Char(' ') + version + crlf +
         QStringLiteral("Operating System: ") + osVersion + crlf + QStringLiteral("Memory: ") +
         memory + crlf + crlf + QStringLiteral("<Replace this text with your comment.>");
}

void SetSupportMailSender(TSupportMailSender sender)
{
  MailSender() = std::move(sender);
}

void SetSupportMailNumbers(TSupportMailNumbers numbers)
{
  MailNumbers() = std::move(numbers);
}

bool SendSupportMail(const QString& address, const QString& title)
{
  const QString version = ovinfo::GetVersionText(false);
  // The first call fetches the stored function and the second runs it, so a replaced source is
  // asked once per mail.
  const QString subject =
      SupportMailSubject(title, version,
                         MailNumbers() ? MailNumbers()() : QRandomGenerator::global()->generate());
  const QString body = SupportMailBody(title, version, ovinfo::GetOSVersionText(),
                                       ovinfo::GetMemoryStatusText());
  return MailSender() ? MailSender()(address, subject, body)
                      : SendMailTo(address, subject, body);
}

// ---- TLbEmbossed

TLbEmbossed::TLbEmbossed(QWidget* parent) : QLabel(parent)
{
  // The embossed paint draws text() as it stands, so the plain format keeps the ordinary QLabel
  // paint from reading markup in the same text.
  setTextFormat(Qt::PlainText);
}

void TLbEmbossed::SetEmbossed(bool embossed)
{
  FEmbossed = embossed;
  update();
}

void TLbEmbossed::paintEvent(QPaintEvent* event)
{
  if (!FEmbossed) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter p(this);
  p.setFont(font());
  const QRect area = contentsRect();
  const int flags = static_cast<int>(alignment()) | Qt::TextSingleLine;
  // The label's own colour has to come last, as it covers the middle of the two shifted copies and
  // leaves only their edges visible.
  p.setPen(Qt::white);
  p.drawText(area.translated(1, 1), flags, text());
  p.setPen(Qt::gray);
  p.drawText(area.translated(-1, -1), flags, text());
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(area, flags, text());
}

// ---- TGrpApplication

TGrpApplication::TGrpApplication(QWidget* parent) : QGroupBox(slngFminfoApplication, parent)
{
  // The labels take 26 + 27 and the layout margins 4 + 8, which is 65 of the 74 pixels; the rest
  // is left to the group's caption and frame.
  setFixedHeight(74);
  FLbTitle = new TLbEmbossed(this);
  FLbTitle->setFixedHeight(26);
  FLbTitle->setFont(PropFont(27, true, true));
  FLbTitle->setAlignment(Qt::AlignCenter);
  SetColors(FLbTitle, kMaroon);
  FLbRelease = new TLbEmbossed(this);
  FLbRelease->setFixedHeight(27);
  FLbRelease->setFont(PropFont(17, true));
  FLbRelease->setAlignment(Qt::AlignCenter);
  FLbRelease->setText(QStringLiteral("Release: ") + ovinfo::GetVersionText(true));
  SetColors(FLbRelease, kBarBlue);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 4, 0, 8);
  layout->setSpacing(0);
  layout->addWidget(FLbTitle);
  layout->addWidget(FLbRelease);
}

// ---- TPnHeaderRB

TPnHeaderRB::TPnHeaderRB(QWidget* parent) : QWidget(parent)
{
  // The header takes no mouse input, so a press on it drags the window.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  FRedBar = new QLabel(this);
  SetColors(FRedBar, Qt::white, kMaroon);
  FBlueBar = new QLabel(this);
  SetColors(FBlueBar, Qt::white, kBarBlue);
  FBlueBar->setFont(PropFont(17, false));
  FPicture = new QLabel(this);
  InitDialogBitmaps();
  FPicture->setPixmap(QPixmap(BitmapResourcePath(QStringLiteral("fminfo_Header"))));
  FPicture->setAttribute(Qt::WA_TranslucentBackground);
  // Gives the label the picture's size, which sizeHint and PlaceParts read, so it must come before
  // both.
  FPicture->adjustSize();
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  PlaceParts();
}

void TPnHeaderRB::SetIndents(int left, int top, int right)
{
  FLeft = left;
  FTop = top;
  FRight = right;
  PlaceParts();
  // The size hint depends on the indents, so the surrounding layout has to ask for it again.
  updateGeometry();
}

QSize TPnHeaderRB::sizeHint() const
{
  // 44 and 22 are the bar heights used in PlaceParts and must change together with them. With a
  // top indent of 20 the bars need 86 pixels; a picture taller than 66 makes the header higher.
  const int bars = FTop + 44 + 22;
  return QSize(FLeft + FPicture->width() + FRight, std::max(bars, FTop + FPicture->height()));
}

void TPnHeaderRB::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  PlaceParts();
}

void TPnHeaderRB::PlaceParts()
{
  const int redHeight = FTop + 44;
  FRedBar->setGeometry(0, 0, width(), redHeight);
  FBlueBar->setGeometry(0, redHeight, width(), 22);
  // Measured from the right edge, so the picture has to be moved on every resize. It overlaps the
  // bars and is raised above them.
  FPicture->move(width() - FRight - FPicture->width(), FTop);
  FPicture->raise();
}

// ---- TfmInfo2

TfmInfo2::TfmInfo2(QWidget* owner) : QDialog(owner), FBtnCloseText(slngDefCloseCap)
{
  // CustomizeWindowHint switches off the default decorations, so only the title, system menu and
  // close button named here are requested.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(slngFminfoCaption);

  FHeader = new TPnHeaderRB(this);
  FHeader->SetIndents(8, 20, 8);
  FGrpApplication = new TGrpApplication(this);

  FGrpSupport = new QGroupBox(slngFminfoSupport, this);
  FGrpSupport->setFixedHeight(76);
  auto* grid = new QGridLayout(FGrpSupport);
  grid->setColumnStretch(1, 1);
  auto* maker = new QLabel(kMakerName, FGrpSupport);
  QFont bold = maker->font();
  bold.setBold(true);
  maker->setFont(bold);
  const QString mail = ovinfo::GetSupportMailAddress();
  const QString web = ovinfo::GetSupportWebAddress();
  FLbMail = new TLinkLabel(LinkHtml(QStringLiteral("mailto:") + mail, mail), FGrpSupport);
  FLbWeb = new TLinkLabel(LinkHtml(web, web), FGrpSupport);
  for (TLinkLabel* link : {FLbMail, FLbWeb}) {
    link->setWordWrap(false);
    link->setCursor(Qt::PointingHandCursor);
  }
  // The lambda ignores the clicked link and uses its own copy of the address, so a click composes
  // the full support mail instead of opening the bare mailto link.
  FLbMail->SetOnLinkClick([mail](const QString&) {
    SendSupportMail(mail, QGuiApplication::applicationDisplayName());
  });
  FLbWeb->SetOnLinkClick([web](const QString&) {
    const QUrl url(web.contains(QStringLiteral("://")) ? web : QStringLiteral("http://") + web);
    OpenLink(url);
  });
  // Filled row by row: the maker, then the two addresses.
  grid->addWidget(maker, 0, 0);
  // An empty label in column 1, the only column that stretches; it pushes the contact columns to
  // the right.
  grid->addWidget(new QLabel(FGrpSupport), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Email:"), FGrpSupport), 0, 2);
  grid->addWidget(FLbMail, 0, 3);
  grid->addWidget(new QLabel(kMakerLine, FGrpSupport), 1, 0);
  grid->addWidget(new QLabel(FGrpSupport), 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Internet: "), FGrpSupport), 1, 2);
  grid->addWidget(FLbWeb, 1, 3);

  FGrpInfo = new QGroupBox(slngFminfoInfo, this);
  FMemo = new QPlainTextEdit(FGrpInfo);
  FMemo->setReadOnly(true);
  FMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette memoPalette = FMemo->palette();
  memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Window));
  FMemo->setPalette(memoPalette);
  FMemo->setPlainText(
      AboutMemoText(ovinfo::GetSystemInfoText(), ovinfo::GetAdditionalInfoText()));
  auto* infoLayout = new QVBoxLayout(FGrpInfo);
  infoLayout->addWidget(FMemo);

  FBtnClose = new QPushButton(FBtnCloseText, this);
  FBtnClose->setFixedSize(120, 25);
  FBtnClose->setDefault(true);
  connect(FBtnClose, &QPushButton::clicked, this, &QDialog::accept);

  FNotice = new QLabel(kNotice, this);
  FNotice->setFixedHeight(21);
  FNotice->setAlignment(Qt::AlignCenter);
  FNotice->setFont(PropFont(13, false));
  SetColors(FNotice, Qt::white, kBarBlue);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(FHeader);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(8, 0, 8, 0);
  body->addWidget(FGrpApplication);
  body->addWidget(FGrpSupport);
  // The other two groups have fixed heights, so the stretch gives extra window height to the memo.
  body->addWidget(FGrpInfo, 1);
  layout->addLayout(body, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FBtnClose);
  buttons->addStretch();
  layout->addLayout(buttons);
  layout->addWidget(FNotice);

  // Taken after every widget is in the layout, otherwise the hint would miss some of them.
  resize(500, sizeHint().height());
  FBtnClose->setFocus();
}

void TfmInfo2::SetBtnCloseText(const QString& text)
{
  FBtnCloseText = text;
  FBtnClose->setText(text);
}

void TfmInfo2::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // Later shows keep the size and place the user gave the window.
  if (FShownOnce)
    return;
  FShownOnce = true;
  // Runs the layout now; the positions read next would otherwise be those from before the show.
  layout()->activate();
  // The memo keeps at least 120 pixels between its group's top and the notice.
  const int room = FNotice->geometry().top() - FGrpInfo->geometry().top();
  // A room of 90 pixels, for example, makes the window 30 higher.
  if (room < 120)
    resize(width(), height() + 120 - room);
  // Uses the corrected height, so the user can make the window at most 50 pixels lower than it
  // first appears.
  setMinimumSize(440, height() - 50);
  if (QScreen* screen = this->screen()) {
    // The frame is centred rather than the client area, so the title bar counts, and the available
    // geometry leaves out panels and docks.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  FBtnClose->setFocus();
}

void TfmInfo2::mousePressEvent(QMouseEvent* event)
{
  // The window system carries out the drag from here on. It needs a native window, which is why
  // the handle is tested first.
  if (event->button() == Qt::LeftButton && windowHandle()) {
    windowHandle()->startSystemMove();
    event->accept();
    return;
  }
  QDialog::mousePressEvent(event);
}

void ShowAboutBox()
{
  TfmInfo2 form;
  // Only the displayed name is shortened; the support mail uses the full display name.
  form.SetAppName(AppNameFromTitle(QGuiApplication::applicationDisplayName()));
  form.exec();
}
