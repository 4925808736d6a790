/*
 * Sends a clicked link to the label's own handler if it has one, otherwise through OpenLink to the
 * program-wide opener, or to the desktop while that is empty.
 */
#include "core/link_label.h"

#include <QDesktopServices>

namespace {

// Built on first use, so an opener can be set even during static initialization.
TLinkOpener& Opener()
{
  static TLinkOpener opener;
  return opener;
}

}  // namespace

void SetLinkOpener(TLinkOpener opener)
{
  Opener() = std::move(opener);
}

bool OpenLink(const QUrl& url)
{
  if (Opener())
    return Opener()(url);
  return QDesktopServices::openUrl(url);
}

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
  setTextFormat(Qt::RichText);
  setWordWrap(true);
  // Links are ours to open, never Qt's: the program decides what a link does.
  setOpenExternalLinks(false);
  setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  setText(text);
  connect(this, &QLabel::linkActivated, this, [this](const QString& link) {
    if (FOnLinkClick)
      FOnLinkClick(link);
    else
      OpenLink(QUrl(link));
  });
}
