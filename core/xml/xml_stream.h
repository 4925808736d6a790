#pragma once
// An XML document with loading and saving from files, streams and bytes,
// optional zlib compression (zlib or gzip on loading), and a header of
// document properties whose title and version are checked on load.
#include "core/date_time.h"
#include "core/files/streams.h"
#include "core/xml/xml_node.h"
#include "core/xml/xml_persist.h"
#include "core/xml/xml_serializer.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

struct TXMLAppInfo {
  PICROVA_XML_CLASS(TXMLAppInfo);
  QString Title;
  QString Version;
};

struct TXMLSaveInfo {
  PICROVA_XML_CLASS(TXMLSaveInfo);
  // UTC.
  TDateTime SaveDate = 0;
  QString Author;
  QString Company;
  TXMLAppInfo AppInfo;
};

// The "DocumentProperties" element of a document.
class TXMLDocProps {
  PICROVA_XML_CLASS(TXMLDocProps);

  QString Title;
  std::uint16_t Version = 0;
  TXMLSaveInfo SaveInfo;

  // Title and version; the save information is made now: the time, the
  // application's title and its build text (the release text without one).
  void Setup(const QString& ATitle, std::uint16_t AVersion);
  // The title equals ignoring case and the version is the one (one of the
  // list, or inside the range with both ends) expected.
  [[nodiscard]] bool Check(const QString& ASetupTitle, std::uint16_t ASetupVersion) const;
  [[nodiscard]] bool Check(const QString& ASetupTitle, const QList<std::uint16_t>& AVersions) const;
  [[nodiscard]] bool Check(const QString& ASetupTitle, std::uint16_t AMinVersion,
                           std::uint16_t AMaxVersion) const;
  // As Check; on failure AMessage says why ("unexpected format", or the
  // version mismatch with both versions).
  bool CheckMessage(const QString& ASetupTitle, std::uint16_t ASetupVersion,
                    QString& AMessage) const;
  // As above, showing a failure in an information box.
  bool CheckMessage(const QString& ASetupTitle, std::uint16_t ASetupVersion) const;
  void Assign(const TXMLDocProps& ASource);
  [[nodiscard]] bool IsEmpty() const { return Title.isEmpty(); }
};

class TXMLStream {
public:
  TXMLStream();
  virtual ~TXMLStream();
  TXMLStream(const TXMLStream&) = delete;
  TXMLStream& operator=(const TXMLStream&) = delete;

  QString RootName = QStringLiteral("Orvane_XML");
  // Write an indented copy even when the format options are off.
  bool FormatNeeded = false;
  QString FileName;
  TZCompressionLevel CompLevel = zcDefault;

  [[nodiscard]] TXMLDocument& Document() { return *FDocument; }
  // Created on first use, owned by the stream.
  TXMLSerializer& Serializer();

  // A new empty document (version 1.0, UTF-8, standalone), with the old
  // document's format options.
  void StartXMLDoc();
  // With UseFormat every element starts a line, indented by IndentStr per
  // level (empty: at the line start); without it no line breaks. Starts a
  // new document.
  void SetFormatOptions(bool UseFormat, const QString& IndentStr);
  // The document element, created with RootName (and BeforeSave called)
  // when there is none.
  TXMLNode* RootNode();

  // Loading never raises: any failure leaves a new empty document and
  // answers false. Decompress takes zlib or gzip data, told apart by the
  // header.
  bool LoadFromStream(QIODevice& AStream, bool Decompress = false);
  bool LoadFromFile(const QString& AFileName, bool Decompress = false);
  bool LoadFrom(const QByteArray& ABytes, bool Decompress = false);
  // Compress writes a zlib stream of level CompLevel.
  bool SaveToStream(QIODevice& AStream, bool Compress = false);
  // Puts the uncompressed document in the file's place in one step.
  bool SaveToFile(const QString& AFileName);
  bool SaveTo(QByteArray& ABytes, bool Compress = false);
  // The whole document as bytes, and loading from them.
  QByteArray XMLString();
  bool SetXMLString(const QByteArray& ABytes);

  template <class T>
  void XMLOut(T& AObject, const QString& ARootPath)
  {
    Serializer().XMLOut(AObject, RootNode(), ARootPath);
  }
  template <class T>
  void XMLIn(T& AObject, const QString& ARootPath)
  {
    Serializer().XMLIn(AObject, RootNode(), ARootPath);
  }

protected:
  // After a successful load; may raise to fail it.
  virtual void AfterLoad() {}
  // At the start of every save.
  virtual void BeforeSave() {}

private:
  [[nodiscard]] QByteArray DocumentBytes();

  std::unique_ptr<TXMLDocument> FDocument;
  std::unique_ptr<TXMLSerializer> FSerializer;
};

// A document whose "DocumentProperties" are read after loading and written
// before saving.
class TXMLFileDocProp : public TXMLStream {
public:
  TXMLDocProps DocumentProperties;
  QString ErrorMessage;

  // Loads and checks title (ignoring case) and version; on failure
  // ErrorMessage says why, as "File "<name>": <reason>" for a file.
  bool QuickLoadAndCheck(const QString& AFile, std::uint16_t ASetupVersion,
                         const QString& ASetupTitle, bool ADecompress = false);
  bool QuickLoadAndCheck(QIODevice& AStream, std::uint16_t ASetupVersion,
                         const QString& ASetupTitle, bool ADecompress = false);
  // Sets up the document properties, then gives the document's bytes
  // (zlib-compressed when asked); empty when it cannot be written.
  QByteArray QuickSaveToBytes(bool ACompress, std::uint16_t ASetupVersion,
                              const QString& ASetupTitle);
  bool QuickSaveToFile(const QString& AFile, std::uint16_t ASetupVersion,
                       const QString& ASetupTitle, bool ACompress = false);
  // CheckMessage of the loaded properties; unless Silent a failure is shown
  // as an error box.
  bool Check(const QString& ASetupTitle, std::uint16_t ASetupVersion, bool Silent);

  // One object to a file and back in one call.
  template <class T>
  static bool SaveObjectToFile(T& AObject, const QString& AFile, const QString& ARootPath,
                               std::uint16_t ASetupVersion, const QString& ASetupTitle,
                               bool ACompress = false)
  {
    TXMLFileDocProp document;
    document.DocumentProperties.Setup(ASetupTitle, ASetupVersion);
    document.XMLOut(AObject, ARootPath);
    return document.QuickSaveToFile(AFile, ASetupVersion, ASetupTitle, ACompress);
  }
  template <class T>
  static bool LoadObjectFromFile(T& AObject, const QString& AFile, const QString& ARootPath,
                                 std::uint16_t ASetupVersion, const QString& ASetupTitle,
                                 bool ADecompress = false, QString* AError = nullptr)
  {
    TXMLFileDocProp document;
    const bool loaded =
        document.QuickLoadAndCheck(AFile, ASetupVersion, ASetupTitle, ADecompress);
    if (loaded)
      document.XMLIn(AObject, ARootPath);
    if (AError)
      *AError = document.ErrorMessage;
    return loaded;
  }

protected:
  void AfterLoad() override;
  void BeforeSave() override;
};
