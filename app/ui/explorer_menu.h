#pragma once
// The files' context menu as a person sees it: the entries of TExplorerPopup
// as menu actions, each carrying its entry's index, the applications with
// their icons.
#include "app/logic/explorer_popup.h"

#include <vector>

class QMenu;

void FillExplorerMenu(QMenu* AMenu, const std::vector<TExplorerMenuItem>& AItems);
