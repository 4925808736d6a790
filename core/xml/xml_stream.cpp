/*
 * Turns documents of nodes into bytes, files and streams and back, and keeps a header of title,
 * version and save information in them. Loads pass through LoadFromStream, which parses and then
 * calls AfterLoad; saves pass through DocumentBytes, which calls BeforeSave and then makes the
 * text. TXMLFileDocProp overrides both hooks to move DocumentProperties out of and into the
 * document, and its Quick methods add a check after loading or a setup before saving. A stream
 * keeps one serializer, so its messages and skipped members carry over from one call to the next.
 */
#include "core/xml/xml_stream.h"

#include "core/file_replace.h"
#include "core/controls/message_dlg.h"
#include "core/system/version_info.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>


const TXMLTypeInfo& TXMLAppInfo::XMLStaticType()
{
  // Built on the first call and kept, so the returned reference stays valid for later callers.
  static const TXMLTypeInfo info = TXMLClassBuilder<TXMLAppInfo>(QStringLiteral("TXMLAppInfo"))
                                       .Field(QStringLiteral("Title"), &TXMLAppInfo::Title, {QStringLiteral("Title")})
                                       .Field(QStringLiteral("Version"), &TXMLAppInfo::Version, {QStringLiteral("Version")})
                                       .Build();
  return info;
}

const TXMLTypeInfo& TXMLSaveInfo::XMLStaticType()
{
  // The text in braces names the XML node and need not match the member: AppInfo is stored as
  // ApplicationInfo. Changing such a name stops existing files from being read into that member.
  static const TXMLTypeInfo info =
      TXMLClassBuilder<TXMLSaveInfo>(QStringLiteral("TXMLSaveInfo"))
          .Field(QStringLiteral("SaveDate"), &TXMLSaveInfo::SaveDate,
                 {QStringLiteral("SaveDate"), xfDateTime})
          .Field(QStringLiteral("Author"), &TXMLSaveInfo::Author, {QStringLiteral("Author")})
          .Field(QStringLiteral("Company"), &TXMLSaveInfo::Company, {QStringLiteral("Company")})
          .Field(QStringLiteral("AppInfo"), &TXMLSaveInfo::AppInfo,
                 {QStringLiteral("ApplicationInfo")})
          .Build();
  return info;
}

const TXMLTypeInfo& TXMLDocProps::XMLStaticType()
{
  // The type's own node name is used when XMLIn and XMLOut get no path, as in AfterLoad and
  // BeforeSave. It must stay equal to the literal that BeforeSave looks for.
  static const TXMLTypeInfo info =
      TXMLClassBuilder<TXMLDocProps>(QStringLiteral("TXMLDocProps"),
                                     TXMLPersistAttribute(QStringLiteral("DocumentProperties")))
          .Field(QStringLiteral("Title"), &TXMLDocProps::Title, {QStringLiteral("Title")})
          .Field(QStringLiteral("Version"), &TXMLDocProps::Version,
                 {QStringLiteral("Version"), xfVersion})
          .Field(QStringLiteral("SaveInfo"), &TXMLDocProps::SaveInfo, {QStringLiteral("SaveInfo")})
          .Build();
  return info;
}

void TXMLDocProps::Setup(const QString& ATitle, std::uint16_t AVersion)
{
  Title = ATitle;
  Version = AVersion;
  SaveInfo.SaveDate = datetime::UtcFromEpochMs(QDateTime::currentMSecsSinceEpoch());
  // Cleared so that values read from an earlier document do not pass into the new header.
  SaveInfo.Author.clear();
  SaveInfo.Company.clear();
  SaveInfo.AppInfo.Title = ovinfo::GetProductName();
  SaveInfo.AppInfo.Version = ovinfo::GetBuildDateText();
  if (SaveInfo.AppInfo.Version.isEmpty())
    SaveInfo.AppInfo.Version = ovinfo::GetReleaseText();
}

bool TXMLDocProps::Check(const QString& ASetupTitle, std::uint16_t ASetupVersion) const
{
  return Title.compare(ASetupTitle, Qt::CaseInsensitive) == 0 && Version == ASetupVersion;
}

bool TXMLDocProps::Check(const QString& ASetupTitle, const QList<std::uint16_t>& AVersions) const
{
  // An empty version list accepts nothing.
  return Title.compare(ASetupTitle, Qt::CaseInsensitive) == 0 && AVersions.contains(Version);
}

bool TXMLDocProps::Check(const QString& ASetupTitle, std::uint16_t AMinVersion,
                         std::uint16_t AMaxVersion) const
{
  // With a range of 2 to 4, versions 2, 3 and 4 pass; a minimum above the maximum accepts nothing.
  return Title.compare(ASetupTitle, Qt::CaseInsensitive) == 0 && Version >= AMinVersion &&
         Version <= AMaxVersion;
}

bool TXMLDocProps::CheckMessage(const QString& ASetupTitle, std::uint16_t ASetupVersion,
                                QString& AMessage) const
{
  AMessage.clear();
  if (Check(ASetupTitle, ASetupVersion))
    return true;
  // The title is judged first, so a version mismatch is reported only for a matching title. With 3
  // expected and 2 in the header, 3 is given as expected and 2 as found.
  if (Title.compare(ASetupTitle, Qt::CaseInsensitive) != 0)
    AMessage = QStringLiteral("unexpected format");
  else
    AMessage = QStringLiteral("version mismatch (version expected %1, found %2)")
                   .arg(XMLVersionText(ASetupVersion), XMLVersionText(Version));
  return false;
}

bool TXMLDocProps::CheckMessage(const QString& ASetupTitle, std::uint16_t ASetupVersion) const
{
  QString message;
  if (CheckMessage(ASetupTitle, ASetupVersion, message))
    return true;
  ShowMessageDlg(message, mtInformation, mbOK, 0);
  return false;
}

void TXMLDocProps::Assign(const TXMLDocProps& ASource)
{
  Title = ASource.Title;
  Version = ASource.Version;
  SaveInfo = ASource.SaveInfo;
}

// --- TXMLStream -------------------------------------------------------------

TXMLStream::TXMLStream()
{
  StartXMLDoc();
}

TXMLStream::~TXMLStream() = default;

TXMLSerializer& TXMLStream::Serializer()
{
  if (!FSerializer)
    FSerializer = std::make_unique<TXMLSerializer>();
  return *FSerializer;
}

void TXMLStream::StartXMLDoc()
{
  auto document = std::make_unique<TXMLDocument>();
  // There is no old document when the constructor calls this.
  if (FDocument) {
    document->Format = FDocument->Format;
    document->IndentStr = FDocument->IndentStr;
  }
  // Destroys the old document, so references obtained from Document() are invalid afterwards.
  FDocument = std::move(document);
  FormatNeeded = false;
}

void TXMLStream::SetFormatOptions(bool UseFormat, const QString& IndentStr)
{
  // Must come before the options are set, as they belong to the document. Current content is
  // dropped, so call this before adding nodes.
  StartXMLDoc();
  FDocument->Format = UseFormat;
  FDocument->IndentStr = IndentStr;
}

TXMLNode* TXMLStream::RootNode()
{
  if (TXMLNode* root = FDocument->DocumentElement())
    return root;
  TXMLNode* root = FDocument->CreateDocumentElement(RootName);
  // The root has to exist before this call: BeforeSave of TXMLFileDocProp asks for RootNode again
  // and would otherwise recurse without end. It also puts the header in place before the caller
  // can add content.
  BeforeSave();
  return root;
}

bool TXMLStream::LoadFromStream(QIODevice& AStream, bool Decompress)
{
  try {
    if (!AStream.isReadable())
      throw EXMLError(QStringLiteral("The stream cannot be read."));
    QByteArray bytes = AStream.readAll();
    if (Decompress)
      bytes = DecompressBytes(bytes);
    FDocument->Parse(bytes);
    // Reset before AfterLoad, so an override can still request indented output for the loaded
    // document.
    FormatNeeded = false;
    AfterLoad();
    return true;
  } catch (const std::exception&) {
    // Also reached when AfterLoad raises, so a document that parsed but was refused there is
    // dropped too.
    StartXMLDoc();
    return false;
  }
}

bool TXMLStream::LoadFromFile(const QString& AFileName, bool Decompress)
{
  QFile file(AFileName);
  // Returns before anything is changed: a file that is missing or cannot be opened leaves the
  // current document and names as they were.
  if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
    return false;
  // Both names are set before parsing, so AfterLoad can already use them.
  Serializer().TargetFile = AFileName;
  FileName = AFileName;
  return LoadFromStream(file, Decompress);
}

bool TXMLStream::LoadFrom(const QByteArray& ABytes, bool Decompress)
{
  TRawByteStringStream stream(ABytes);
  return LoadFromStream(stream, Decompress);
}

QByteArray TXMLStream::DocumentBytes()
{
  BeforeSave();
  TXMLDocument& document = *FDocument;
  const bool format = document.Format;
  // Indentation is switched on for this save only. The document's own setting is put back on both
  // ways out, because StartXMLDoc would hand a changed one on to the next document.
  document.Format = format || FormatNeeded;
  QByteArray bytes;
  try {
    bytes = document.Save();
  } catch (...) {
    document.Format = format;
    throw;
  }
  document.Format = format;
  return bytes;
}

bool TXMLStream::SaveTo(QByteArray& ABytes, bool Compress)
{
  try {
    QByteArray bytes = DocumentBytes();
    if (Compress)
      bytes = CompressBytes(bytes, CompLevel);
    // Assigned only once everything has succeeded, so a failed save leaves the caller's bytes
    // unchanged.
    ABytes = bytes;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TXMLStream::SaveToStream(QIODevice& AStream, bool Compress)
{
  QByteArray bytes;
  if (!SaveTo(bytes, Compress) || !AStream.isWritable())
    return false;
  // A partial write counts as a failure.
  return AStream.write(bytes) == bytes.size();
}

bool TXMLStream::SaveToFile(const QString& AFileName)
{
  QByteArray bytes;
  // The bytes are complete before the file is touched, so a document that cannot be written leaves
  // the existing file alone.
  if (!SaveTo(bytes, false) || !ReplaceFileContents(AFileName, bytes, false))
    return false;
  FileName = AFileName;
  return true;
}

QByteArray TXMLStream::XMLString()
{
  QByteArray bytes;
  // The result is ignored because a failure leaves the bytes empty, which is what the caller then
  // gets.
  SaveTo(bytes, false);
  return bytes;
}

bool TXMLStream::SetXMLString(const QByteArray& ABytes)
{
  return LoadFrom(ABytes, false);
}

// --- TXMLFileDocProp --------------------------------------------------------

void TXMLFileDocProp::AfterLoad()
{
  Serializer().XMLIn(DocumentProperties, RootNode());
}

void TXMLFileDocProp::BeforeSave()
{
  TXMLNode* root = RootNode();
  // Without a title the properties are not written. An empty element holds their place, and one
  // that is already there, for instance from a loaded file, is kept as it is.
  if (DocumentProperties.IsEmpty()) {
    if (!root->FindChild(QStringLiteral("DocumentProperties")))
      root->AddChild(QStringLiteral("DocumentProperties"));
    return;
  }
  Serializer().XMLOut(DocumentProperties, root);
}

bool TXMLFileDocProp::QuickLoadAndCheck(const QString& AFile, std::uint16_t ASetupVersion,
                                        const QString& ASetupTitle, bool ADecompress)
{
  QFile file(AFile);
  bool loaded = false;
  if (!QFileInfo(file).isFile())
    ErrorMessage = QStringLiteral("not found.");
  else if (!file.open(QIODevice::ReadOnly))
    ErrorMessage = file.errorString();
  else
    loaded = QuickLoadAndCheck(file, ASetupVersion, ASetupTitle, ADecompress);
  Serializer().TargetFile = AFile;
  if (loaded) {
    FileName = AFile;
    return true;
  }
  // Puts the file name before whichever reason was set above, as in: File "a.xml": not found. Both
  // parts are filled in by one arg call, so a percent sign in the file name is not taken for a
  // placeholder.
  ErrorMessage = QStringLiteral("File \"%1\": %2").arg(AFile, ErrorMessage);
  return false;
}

bool TXMLFileDocProp::QuickLoadAndCheck(QIODevice& AStream, std::uint16_t ASetupVersion,
                                        const QString& ASetupTitle, bool ADecompress)
{
  ErrorMessage.clear();
  if (!LoadFromStream(AStream, ADecompress)) {
    ErrorMessage = QStringLiteral("invalid format");
    return false;
  }
  // A failed check does not undo the load: the document and its properties stay available, for
  // example to see which version was found.
  return DocumentProperties.CheckMessage(ASetupTitle, ASetupVersion, ErrorMessage);
}

QByteArray TXMLFileDocProp::QuickSaveToBytes(bool ACompress, std::uint16_t ASetupVersion,
                                             const QString& ASetupTitle)
{
  // Runs on each call, so the save time is renewed and title and version replace those loaded
  // earlier. SaveTo then writes them through BeforeSave.
  DocumentProperties.Setup(ASetupTitle, ASetupVersion);
  QByteArray bytes;
  if (!SaveTo(bytes, ACompress))
    return {};
  return bytes;
}

bool TXMLFileDocProp::QuickSaveToFile(const QString& AFile, std::uint16_t ASetupVersion,
                                      const QString& ASetupTitle, bool ACompress)
{
  const QByteArray bytes = QuickSaveToBytes(ACompress, ASetupVersion, ASetupTitle);
  // Empty bytes are the failure signal of QuickSaveToBytes; stopping here keeps an existing file
  // from being replaced by nothing.
  if (bytes.isEmpty() || !ReplaceFileContents(AFile, bytes, false))
    return false;
  FileName = AFile;
  return true;
}

bool TXMLFileDocProp::Check(const QString& ASetupTitle, std::uint16_t ASetupVersion, bool Silent)
{
  // ErrorMessage is emptied on success and otherwise holds the bare reason, without a file name.
  if (DocumentProperties.CheckMessage(ASetupTitle, ASetupVersion, ErrorMessage))
    return true;
  if (!Silent)
    ShowMessageDlg(ErrorMessage, mtError, mbOK, 0);
  return false;
}
