/*
 * Checks where an activated link of a TLinkLabel ends up: with the shared opener, or with the
 * label's own handler, which then keeps the opener from being called.
 */
#include "core/link_label.h"

#include <gtest/gtest.h>

namespace {

TEST(LinkLabel, LinksGoToTheProgramsOpener)
{
  QList<QUrl> opened;
  SetLinkOpener([&](const QUrl& url) {
    opened << url;
    return true;
  });
  TLinkLabel label("The <b>BMP</b> format, see <a href=\"https://example.org/bmp\">here</a>.");
  EXPECT_EQ(label.textFormat(), Qt::RichText);
  EXPECT_FALSE(label.openExternalLinks());
  emit label.linkActivated("https://example.org/bmp");
  EXPECT_EQ(opened, QList<QUrl>({QUrl("https://example.org/bmp")}));
  // The opener captures the local list by reference, so it is cleared before that list goes out of
  // scope.
  SetLinkOpener({});
}

TEST(LinkLabel, AHandlerOfItsOwnTakesTheLink)
{
  int opened = 0;
  SetLinkOpener([&](const QUrl&) {
    ++opened;
    return true;
  });
  QStringList links;
  TLinkLabel label("<a href=\"mailto:a@b.c\">a@b.c</a>");
  label.SetOnLinkClick([&](const QString& link) { links << link; });
  emit label.linkActivated("mailto:a@b.c");
  EXPECT_EQ(links, QStringList({"mailto:a@b.c"}));
  EXPECT_EQ(opened, 0);
  SetLinkOpener({});
}

}  // namespace
