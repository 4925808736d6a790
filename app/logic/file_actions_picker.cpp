// The picker apart from the rest of the file actions: its header and the
// recent-folder list's each name an event type of their own.
#include "app/logic/file_actions.h"

#include "core/controls/control_helpers.h"

int PopupPickItem(const QStringList& AItems, int AX, int AY)
{
  TPopupPicker picker;
  for (int i = 0; i < AItems.size(); ++i)
    picker.AddItem(i, AItems.at(i), false);
  return picker.Popup(AX, AY) ? picker.SelectedID : -1;
}
