/*
 * Maps file extensions and file contents to the picture classes that read them. An extension entry
 * points to a class entry, which the extensions of one class share and which counts them, so that
 * it can go when the last one does. Registering also adds the format to a flat mirror, which has
 * its own lookup by extension and builds the filter text. InitializeReaderFileFormats makes the
 * global list, InitializeThumbnailFileFormats adds to it and takes over some extensions, so it
 * must come second, and FinalizeReaderFileFormats destroys it.
 */
#include "imaging/readers/format_registry.h"

#include "imaging/readers/autodesk_graphic.h"
#include "imaging/bitmap/bitmap_res.h"
#include "imaging/readers/cut_graphic.h"
#include "imaging/readers/eps_graphic.h"
#include "imaging/readers/file_mapping.h"
#include "imaging/readers/ged_graphic.h"
#include "imaging/readers/gif_graphic.h"
#include "imaging/readers/jp2_image.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/readers/pcd_graphic.h"
#include "imaging/readers/pcx_graphic.h"
#include "imaging/readers/platform_pictures.h"
#include "imaging/readers/ppm_graphic.h"
#include "imaging/readers/psd_graphic.h"
#include "imaging/readers/psp_graphic.h"
#include "imaging/readers/reader_graphic.h"
#include "imaging/readers/rla_graphic.h"
#include "imaging/readers/sgi_graphic.h"
#include "imaging/readers/targa_graphic.h"
#include "imaging/readers/tiff_graphic.h"

#include <QIODevice>
#include <QStringList>

#include <algorithm>

namespace {

// A picture class whose module is not in the program yet.
template <const char* FormatName>
class TPendingGraphic : public TGraphic {
public:
  void LoadFromStream(QIODevice&) override { RaiseInvalidFormat(QString::fromLatin1(FormatName)); }
  int Width() const override { return 0; }
  int Height() const override { return 0; }
  const QImage& Image() const override { return FImage; }

private:
  QImage FImage;
};

// A string literal cannot be a template argument, but an array with static storage can.
constexpr char kPNGName[] = "PNG";

// The null CanLoad keeps this class out of detection by content; it is found by extension only.
constinit const TGraphicClass kPNGGraphicClass{"TPNGGraphic", &TReaderGraphic::Class,
                                               &MakeGraphic<TPendingGraphic<kPNGName>>, nullptr};

std::unique_ptr<TFileFormatList> gFileFormatList;

bool SameExtension(const QString& a, const QString& b)
{
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

const TGraphicClass& BitmapResClass()
{
  return TBitmapRes::Class;
}

const TGraphicClass& JP2ImageClass()
{
  return TJP2Image::Class;
}

const TGraphicClass& PNGGraphicClass()
{
  return kPNGGraphicClass;
}

// ---- the mirror

void TPictureFileFormats::RegisterFileFormat(const QString& extension, const QString& description,
                                             const TGraphicClass& graphicClass)
{
  // Only the address of the class is kept, and classes are told apart by address, so the object
  // must outlive its entry.
  FEntries.push_back({extension, description, &graphicClass});
}

void TPictureFileFormats::UnregisterGraphicClass(const TGraphicClass& graphicClass)
{
  std::erase_if(FEntries,
                [&](const TPictureFileFormat& f) { return f.GraphicClass == &graphicClass; });
}

const TGraphicClass* TPictureFileFormats::GraphicClassOf(const QString& extension) const
{
  // Searched from the back, so that the latest registration of an extension wins: once the
  // thumbnail formats are added, png finds TPngImage although an earlier entry for it comes first
  // in the list.
  for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it)
    if (SameExtension(it->Extension, extension))
      return it->GraphicClass;
  return nullptr;
}

QString TPictureFileFormats::GraphicFilter() const
{
  QStringList masks;
  for (const TPictureFileFormat& f : FEntries) {
    const QString mask = QStringLiteral("*.") + f.Extension;
    if (!masks.contains(mask, Qt::CaseInsensitive))
      masks.append(mask);
  }
  const QString all = masks.join(u';');
  // With bmp and ico alone, the text starts All (*.bmp;*.ico)|*.bmp;*.ico and goes on with Windows
  // bitmaps (*.bmp)|*.bmp, a label and its mask by turns.
  QStringList pairs{QStringLiteral("All (%1)|%1").arg(all)};
  for (const TPictureFileFormat& f : FEntries) {
    const QString mask = QStringLiteral("*.") + f.Extension;
    pairs.append(f.Description.isEmpty() ? QStringLiteral("(%1)|%1").arg(mask)
                                         : QStringLiteral("%1 (%2)|%2").arg(f.Description, mask));
  }
  return pairs.join(u'|');
}

// ---- the registry

TExtensionEntry* TFileFormatList::FindExtension(const QString& extension) const
{
  for (const auto& e : FExtensionList)
    if (SameExtension(e->Extension, extension))
      return e.get();
  return nullptr;
}

TClassEntry* TFileFormatList::FindClass(const TGraphicClass& graphicClass) const
{
  for (const auto& c : FClassList)
    if (c->GraphicClass == &graphicClass)
      return c.get();
  return nullptr;
}

// Finds or makes the class entry and counts one more extension on it. Each call must be matched by
// one extension entry that points here, or the count no longer tells when the class can go.
TClassEntry* TFileFormatList::AttachClass(const TGraphicClass& graphicClass, const QString& common)
{
  TClassEntry* entry = FindClass(graphicClass);
  if (!entry) {
    FClassList.push_back(std::make_unique<TClassEntry>());
    entry = FClassList.back().get();
    entry->GraphicClass = &graphicClass;
  }
  // An empty text keeps the description there is: jpg, registered with none, leaves the "JPG
  // images" that jfif set.
  if (!common.isEmpty())
    entry->Description = common;
  ++entry->Count;
  return entry;
}

void TFileFormatList::RemoveClass(TClassEntry* entry)
{
  std::erase_if(FClassList, [entry](const auto& c) { return c.get() == entry; });
}

void TFileFormatList::Clear()
{
  // The mirror is cleared through the class entries, so this must run before they are destroyed.
  for (const auto& c : FClassList)
    FMirror.UnregisterGraphicClass(*c->GraphicClass);
  FClassList.clear();
  FExtensionList.clear();
}

void TFileFormatList::RegisterFileFormat(const QString& extension, const QString& common,
                                         const QString& individual, bool replace,
                                         const TGraphicClass& graphicClass)
{
  // An empty extension is never stored. GraphicFromExtension relies on this: a name ending in a
  // dot looks up an empty text and must find nothing.
  if (extension.isEmpty())
    return;
  TExtensionEntry* entry = FindExtension(extension);
  if (!entry) {
    FExtensionList.push_back(std::make_unique<TExtensionEntry>());
    entry = FExtensionList.back().get();
    entry->Extension = extension;
    entry->Description = individual;
    entry->ClassReference = AttachClass(graphicClass, common);
  } else {
    if (!replace)
      throw EInvalidGraphic(QStringLiteral("Attempt to register %1 twice.").arg(extension));
    TClassEntry* old = entry->ClassReference;
    if (old->GraphicClass != &graphicClass) {
      // The new class is attached before the old one is released. When the thumbnail formats take
      // over bmp, its old class falls from 3 extensions to 2 and stays; the old class of png falls
      // from 1 to 0 and is removed. The list holds its entries by pointer, so old stays valid when
      // the list grows.
      entry->ClassReference = AttachClass(graphicClass, common);
      if (--old->Count == 0)
        RemoveClass(old);
    }
  }
  FMirror.RegisterFileFormat(
    extension, individual.isEmpty() ? entry->ClassReference->Description : individual,
    graphicClass);
}

void TFileFormatList::UnregisterFileFormat(const QString& extension,
                                           const TGraphicClass& graphicClass)
{
  // With an extension, only that one is removed and graphicClass is not looked at; without one,
  // the class goes with all its extensions.
  if (!extension.isEmpty()) {
    TExtensionEntry* entry = FindExtension(extension);
    if (!entry)
      return;
    TClassEntry* c = entry->ClassReference;
    // The mirror needs the class pointer, so it comes before RemoveClass, which destroys c. The
    // extension entry still points to c until it is erased below, but nothing reads that pointer
    // any more.
    if (--c->Count == 0) {
      FMirror.UnregisterGraphicClass(*c->GraphicClass);
      RemoveClass(c);
    }
    std::erase_if(FExtensionList, [entry](const auto& e) { return e.get() == entry; });
    return;
  }
  if (TClassEntry* c = FindClass(graphicClass)) {
    // Runs backwards, so that erasing an element does not move those still to be visited, and ends
    // early once no extension of the class is left.
    for (auto i = FExtensionList.size(); i-- > 0 && c->Count > 0;) {
      if (FExtensionList[i]->ClassReference == c) {
        FExtensionList.erase(FExtensionList.begin() + std::ptrdiff_t(i));
        --c->Count;
      }
    }
    RemoveClass(c);
  }
  FMirror.UnregisterGraphicClass(graphicClass);
}

const TGraphicClass* TFileFormatList::GraphicFromExtension(const QString& text) const
{
  // photo.final.TIF gives .TIF and then TIF, which matches tif; a bare tif has no dot and is
  // looked up as it is. In scans.old/readme the dot belongs to the directory, so there is no
  // extension and the result is null.
  QString s = text;
  if (s.contains(u'.')) {
    // The extension of the file name: from the last dot of the last path part.
    const QString last = s.mid(s.lastIndexOf(u'/') + 1);
    const qsizetype dot = last.lastIndexOf(u'.');
    s = dot < 0 ? QString() : last.mid(dot);
  }
  if (s.isEmpty())
    return nullptr;
  s = s.mid(s.indexOf(u'.') + 1);
  const TExtensionEntry* entry = FindExtension(s);
  return entry ? entry->ClassReference->GraphicClass : nullptr;
}

const TGraphicClass* TFileFormatList::GraphicFromContent(const std::uint8_t* memory,
                                                         std::int64_t size) const
{
  if (!memory || size <= 0)
    return nullptr;
  // The first class that accepts the data wins, so the order of registration decides between
  // overlapping tests. Classes outside TReaderGraphic are skipped, and so are those without a
  // CanLoad. TCUTGraphic answers false to any data and is reached by extension only.
  for (const auto& c : FClassList) {
    const TGraphicClass& cls = *c->GraphicClass;
    if (cls.InheritsFrom(TReaderGraphic::Class) && cls.CanLoad && cls.CanLoad(memory, size))
      return &cls;
  }
  return nullptr;
}

const TGraphicClass* TFileFormatList::GraphicFromContent(QIODevice& stream) const
{
  const qint64 position = stream.pos();
  // The destructor puts the position back even when WholeStreamData throws, as it does for an
  // empty file. A sequential device cannot go back: what was read from it is gone for the caller.
  struct TRestore {
    QIODevice& stream;
    qint64 position;
    ~TRestore()
    {
      if (!stream.isSequential())
        stream.seek(position);
    }
  } restore{stream, position};
  const QByteArray data = WholeStreamData(stream);
  return GraphicFromContent(reinterpret_cast<const std::uint8_t*>(data.constData()), data.size());
}

// ---- start-up and shut-down

void RegisterReaderFileFormats(TFileFormatList& list)
{
  struct TRow {
    const char* extension;
    const TGraphicClass* graphicClass;
    const char* common;
    const char* individual;
  };
  // In this order: content detection tries the classes in the order of their
  // first registration.
  const TRow rows[] = {
    {"bmp", &TBitmapPicture::Class, "Windows bitmaps", ""},
    {"ico", &TIcon::Class, "Windows icons", ""},
    {"wmf", &TMetafile::Class, "Windows metafiles", ""},
    {"emf", &TMetafile::Class, "Windows metafiles", "Windows enhanced meta files"},
    {"jfif", &TJPEGImage::Class, "JPG images", "JFIF images"},
    {"jpg", &TJPEGImage::Class, "", "JPG images"},
    {"jpe", &TJPEGImage::Class, "", "JPE images"},
    {"jpeg", &TJPEGImage::Class, "", "JPEG images"},
    {"rle", &TBitmapPicture::Class, "Windows bitmaps", "Run length encoded Windows bitmaps"},
    {"dib", &TBitmapPicture::Class, "", "Device independant Windows bitmaps"},
    {"win", &TTargaGraphic::Class, "Truevision images", ""},
    {"vst", &TTargaGraphic::Class, "", ""},
    {"vda", &TTargaGraphic::Class, "", ""},
    {"tga", &TTargaGraphic::Class, "", ""},
    {"icb", &TTargaGraphic::Class, "", ""},
    {"tiff", &TTIFFGraphic::Class, "Tagged image file format images", "Macintosh TIFF images"},
    {"tif", &TTIFFGraphic::Class, "", "PC TIF images"},
    {"fax", &TTIFFGraphic::Class, "", "GFI fax images"},
    {"eps", &TEPSGraphic::Class, "Encapsulated Postscript images", ""},
    {"pcx", &TPCXGraphic::Class, "ZSoft Paintbrush images", ""},
    {"pcc", &TPCXGraphic::Class, "", ""},
    {"scr", &TPCXGraphic::Class, "", "Word 5.x screen capture images"},
    {"rpf", &TRLAGraphic::Class, "Alias/Wavefront images", ""},
    {"rla", &TRLAGraphic::Class, "", ""},
    {"sgi", &TSGIGraphic::Class, "SGI images", "SGI true color images"},
    {"rgba", &TSGIGraphic::Class, "", "SGI true color images with alpha"},
    {"rgb", &TSGIGraphic::Class, "", "SGI true color images"},
    {"bw", &TSGIGraphic::Class, "", "SGI black/white images"},
    {"psd", &TPSDGraphic::Class, "Photoshop images", ""},
    {"pdd", &TPSDGraphic::Class, "", ""},
    {"ppm", &TPPMGraphic::Class, "Portable map images", "Portable pixel map images"},
    {"pgm", &TPPMGraphic::Class, "", "Portable gray map images"},
    {"pbm", &TPPMGraphic::Class, "", "Portable bitmap images"},
    {"cel", &TAutodeskGraphic::Class, "Autodesk images", ""},
    {"pic", &TAutodeskGraphic::Class, "Autodesk images", ""},
    {"pcd", &TPCDGraphic::Class, "Kodak Photo-CD images", ""},
    {"gif", &TGIFGraphic::Class, "CompuServe images", ""},
    {"cut", &TCUTGraphic::Class, "Dr. Halo images", ""},
    {"psp", &TPSPGraphic::Class, "Paintshop Pro images", ""},
    {"png", &PNGGraphicClass(), "Portable network graphic images", ""},
    {"ged", &TGEDGraphic::Class, "Arts & Letters thumbnail images", ""},
  };
  // The platform's own registrations of these classes go first; this
  // platform has none, so the mirror starts empty.
  for (const TGraphicClass* c :
       {&TJPEGImage::Class, &TBitmapPicture::Class, &TIcon::Class, &TMetafile::Class})
    list.Mirror().UnregisterGraphicClass(*c);
  // Replace is false, so a list that already holds one of these extensions raises EInvalidGraphic.
  for (const TRow& row : rows)
    list.RegisterFileFormat(QString::fromLatin1(row.extension), QString::fromLatin1(row.common),
                            QString::fromLatin1(row.individual), false, *row.graphicClass);
}

void RegisterThumbnailFileFormats(TFileFormatList& list)
{
  const struct {
    const char* extension;
    const char* common;
    const char* individual;
  } rows[] = {
    {"jp2", "Jpeg 2000 images", ""}, {"j2k", "", ""},           {"jpc", "", ""},
    {"pnm", "", "PNM Images"},       {"ras", "", "RAS images"}, {"mif", "", "MIF images"},
    {"pgx", "", "PGX images"},
  };
  // These extensions must be new to the list, so a second call on the same list raises
  // EInvalidGraphic at jp2.
  for (const auto& row : rows)
    list.RegisterFileFormat(QString::fromLatin1(row.extension), QString::fromLatin1(row.common),
                            QString::fromLatin1(row.individual), false, JP2ImageClass());
  // bmp and png may already belong to other classes and are taken over. A class new to the list
  // joins its end, so detection by content comes to it after the earlier ones.
  list.RegisterFileFormat(QStringLiteral("bmp"), QStringLiteral("Windows bitmaps"), QString(),
                          true, BitmapResClass());
  list.RegisterFileFormat(QStringLiteral("png"), QStringLiteral("Portable network graphic images"),
                          QString(), true, TPngImage::Class);
}

TFileFormatList* GlobalFileFormatList()
{
  return gFileFormatList.get();
}

void InitializeReaderFileFormats()
{
  // Assigning a new list destroys a former one, so pointers from an earlier GlobalFileFormatList
  // are dead after this.
  gFileFormatList = std::make_unique<TFileFormatList>();
  RegisterReaderFileFormats(*gFileFormatList);
}

void InitializeThumbnailFileFormats()
{
  if (gFileFormatList)
    RegisterThumbnailFileFormats(*gFileFormatList);
}

void FinalizeReaderFileFormats()
{
  if (!gFileFormatList)
    return;
  // A class that is no longer in the list, such as the PNG class above once the thumbnail formats
  // have taken png over, only loses its entries in the mirror. Classes not named here go with the
  // list in reset.
  for (const TGraphicClass* c :
       {&TPSPGraphic::Class, &TPSDGraphic::Class, &TTargaGraphic::Class, &TTIFFGraphic::Class,
        &TSGIGraphic::Class, &TPCXGraphic::Class, &TAutodeskGraphic::Class, &TPCDGraphic::Class,
        &TPPMGraphic::Class, &TCUTGraphic::Class, &TGIFGraphic::Class, &TRLAGraphic::Class,
        &PNGGraphicClass(), &TGEDGraphic::Class})
    gFileFormatList->UnregisterFileFormat(QString(), *c);
  gFileFormatList.reset();
}
