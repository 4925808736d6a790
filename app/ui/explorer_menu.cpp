#include "app/ui/explorer_menu.h"

#include <QFileInfo>
#include <QIcon>
#include <QMenu>

void FillExplorerMenu(QMenu* AMenu, const std::vector<TExplorerMenuItem>& AItems)
{
  for (std::size_t i = 0; i < AItems.size(); ++i) {
    const TExplorerMenuItem& item = AItems[i];
    if (item.Verb.isEmpty()) {
      AMenu->addSeparator();
      continue;
    }
    QAction* action = AMenu->addAction(item.Caption);
    action->setData(int(i));
    action->setEnabled(item.Enabled);
    if (!item.Icon.isEmpty())
      action->setIcon(QFileInfo(item.Icon).isAbsolute() ? QIcon(item.Icon) : QIcon::fromTheme(item.Icon));
  }
}
