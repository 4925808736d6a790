#pragma once
// A label with rich text whose links open through the program's link opener
// (the desktop's handler for the link's scheme unless the program sets
// another), or through a handler of the label's own.
#include <QLabel>
#include <QString>
#include <QUrl>

#include <functional>

using TLinkOpener = std::function<bool(const QUrl& url)>;
// Replaces the program-wide opener; an empty one brings back the desktop's.
void SetLinkOpener(TLinkOpener opener);
bool OpenLink(const QUrl& url);

class TLinkLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TLinkLabel(const QString& text = {}, QWidget* parent = nullptr);

  // A handler of this label's own for its links, in place of OpenLink.
  void SetOnLinkClick(std::function<void(const QString& link)> handler)
  {
    FOnLinkClick = std::move(handler);
  }

 private:
  std::function<void(const QString& link)> FOnLinkClick;
};
