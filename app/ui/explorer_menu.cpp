/*
 * Appends the given entries to a menu in list order and ties each action back to its entry by
 * index.
 */
#include "app/ui/explorer_menu.h"

#include "core/files/file_icon_provider.h"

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
    // The index counts separators too: with one at 1, the entry after it carries 2 and addresses
    // AItems directly.
    action->setData(int(i));
    action->setEnabled(item.Enabled);
    if (!item.Icon.isEmpty())
      action->setIcon(QFileInfo(item.Icon).isAbsolute()
                          ? QIcon(item.Icon)
                          : TFileIconProvider::Shared().ThemeIcon(item.Icon));
  }
}
