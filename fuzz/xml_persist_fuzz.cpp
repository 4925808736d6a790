// The XML persistence loader: a document from outside, then the reading of
// an object that uses every text form and list kind, and writing it again.
// The first byte chooses whether the rest is decompressed first.
#include "fuzz/fuzz_target.h"
#include "fuzz/xml_fuzz_types.h"

PICROVA_FUZZ_TARGET(bytes)
{
  if (bytes.isEmpty())
    return;
  const bool decompress = (bytes[0] & 1) != 0;
  TXMLFileDocProp document;
  if (!document.LoadFrom(bytes.mid(1), decompress))
    return;
  xmlfuzz::TDocument object;
  document.XMLIn(object, QStringLiteral("Content/Document"));
  TXMLFileDocProp out;
  out.SetFormatOptions(true, QString());
  out.XMLOut(object, QStringLiteral("Content/Document"));
  (void)out.QuickSaveToBytes(decompress, document.DocumentProperties.Version,
                             document.DocumentProperties.Title);
  (void)document.XMLString();
}
