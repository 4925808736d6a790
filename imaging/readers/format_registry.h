#pragma once
// The program-wide registry of image file formats: which picture class reads
// an extension, and which of the program's own readers recognises a file by
// its first bytes. Every registration is mirrored into the list of picture
// formats from which the open-dialog filter and the list of supported
// extensions are built.
#include "imaging/graphic.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

struct TClassEntry {
  const TGraphicClass* GraphicClass = nullptr;
  QString Description;  // the class's common description
  int Count = 0;        // extension entries that refer to it
};

struct TExtensionEntry {
  QString Extension;  // as registered; compared ignoring case
  QString Description;
  TClassEntry* ClassReference = nullptr;
};

// The mirror: every registration in order; a lookup by extension takes the
// latest registration of that extension.
struct TPictureFileFormat {
  QString Extension;
  QString Description;
  const TGraphicClass* GraphicClass = nullptr;
};

class TPictureFileFormats {
public:
  void RegisterFileFormat(const QString& extension, const QString& description,
                          const TGraphicClass& graphicClass);
  // Removes every entry of the class.
  void UnregisterGraphicClass(const TGraphicClass& graphicClass);
  const TGraphicClass* GraphicClassOf(const QString& extension) const;
  const std::vector<TPictureFileFormat>& Entries() const { return FEntries; }
  // "All (*.a;*.b)|*.a;*.b" for all formats, then "description (*.ext)|*.ext"
  // per registration, joined by "|".
  QString GraphicFilter() const;

private:
  std::vector<TPictureFileFormat> FEntries;
};

class TFileFormatList {
public:
  TFileFormatList() = default;
  ~TFileFormatList() { Clear(); }
  TFileFormatList(const TFileFormatList&) = delete;
  TFileFormatList& operator=(const TFileFormatList&) = delete;

  // Unregisters every class from the mirror and drops all entries.
  void Clear();
  // An extension registered a second time without `replace` raises
  // EInvalidGraphic "Attempt to register <ext> twice." and changes nothing.
  void RegisterFileFormat(const QString& extension, const QString& common,
                          const QString& individual, bool replace,
                          const TGraphicClass& graphicClass);
  // With an extension: that one; with an empty extension: the class with all
  // its extensions.
  void UnregisterFileFormat(const QString& extension, const TGraphicClass& graphicClass);

  // The class of an extension ("jpg", ".jpg") or of a file name's extension;
  // null when none.
  const TGraphicClass* GraphicFromExtension(const QString& text) const;
  // The first registered reader class whose content test accepts the data.
  // The stream's whole data is examined, and its position restored; an empty
  // disk file raises EGraphicFileError.
  const TGraphicClass* GraphicFromContent(QIODevice& stream) const;
  const TGraphicClass* GraphicFromContent(const std::uint8_t* memory, std::int64_t size) const;

  const std::vector<std::unique_ptr<TClassEntry>>& ClassList() const { return FClassList; }
  const std::vector<std::unique_ptr<TExtensionEntry>>& ExtensionList() const
  {
    return FExtensionList;
  }
  TPictureFileFormats& Mirror() { return FMirror; }
  const TPictureFileFormats& Mirror() const { return FMirror; }

private:
  TExtensionEntry* FindExtension(const QString& extension) const;
  TClassEntry* FindClass(const TGraphicClass& graphicClass) const;
  TClassEntry* AttachClass(const TGraphicClass& graphicClass, const QString& common);
  void RemoveClass(TClassEntry* entry);

  std::vector<std::unique_ptr<TClassEntry>> FClassList;
  std::vector<std::unique_ptr<TExtensionEntry>> FExtensionList;
  TPictureFileFormats FMirror;
};

// The registry of the run; null before InitializeReaderFileFormats and after
// FinalizeReaderFileFormats. Filled on the main thread before any worker
// runs, only read afterwards.
TFileFormatList* GlobalFileFormatList();
// Start-up, in this order: the reader unit creates the list and registers its
// 41 extensions; the thumbnail unit adds the JPEG 2000 family and hands "bmp"
// and "png" to the bitmap with resolution and the PNG picture.
void InitializeReaderFileFormats();
void InitializeThumbnailFileFormats();
// Shut-down: unregisters the reader classes and frees the list.
void FinalizeReaderFileFormats();
// The same registrations on a list of one's own.
void RegisterReaderFileFormats(TFileFormatList& list);
void RegisterThumbnailFileFormats(TFileFormatList& list);

// The bitmap with resolution and the JPEG 2000 family picture.
const TGraphicClass& BitmapResClass();
const TGraphicClass& JP2ImageClass();
// The registry's first PNG class, replaced at start-up before anything reads with it.
const TGraphicClass& PNGGraphicClass();
