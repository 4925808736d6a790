// The language file loader: a unit from outside (plain or, as in the
// program's resources, compressed; the first byte chooses), then the
// lookups with references, saving and the export of its constants.
#include "core/language/language_export.h"
#include "core/language/language_unit.h"
#include "core/files/streams.h"
#include "fuzz/fuzz_target.h"

#include <QBuffer>

PICROVA_FUZZ_TARGET(bytes)
{
  if (bytes.isEmpty())
    return;
  const bool decompress = (bytes[0] & 1) != 0;
  TLanguage unit;
  unit.SetOptimizeRunLng((bytes[0] & 2) != 0);
  TRawByteStringStream stream(bytes.mid(1));
  if (!unit.LoadFromStream(stream, decompress))
    return;
  unit.SortItems();
  for (int i = 0; i < unit.ItemCount(); ++i) {
    TLangItem* item = unit.Item(i);
    (void)unit.FindItem(item->Name());
    for (const QString& id : unit.Languages()) {
      try {
        (void)item->GetCaption(id, true);
      } catch (const ELanguageError&) {
        // a reference loop: the clear error
      }
      (void)item->GetCaptionState(id);
    }
  }
  QByteArray saved;
  QBuffer buffer(&saved);
  buffer.open(QIODevice::WriteOnly);
  (void)unit.SaveToStream(buffer);
  (void)PascalUnitText(unit);
}
