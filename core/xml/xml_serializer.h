#pragma once
// Writes objects to XML nodes and reads them back, driven by the descriptors
// of their members and types (core/xml/xml_persist.h). Problems met while
// reading or writing the members of an object are collected in Messages;
// faults in the descriptors themselves raise EXMLError.
#include "core/text/gen_utils.h"
#include "core/xml/xml_node.h"
#include "core/xml/xml_persist.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class TXMLSerializer;

// The base of persisted classes that implement the interfaces below: the
// serializer writes such an object by its actual class.
class TObjNoRefCount {
public:
  virtual ~TObjNoRefCount() = default;
  // The actual class and the object's address as that class; the macro
  // PICROVA_XML_OBJECT provides it. Without one the declared type is used.
  virtual TXMLObjectRef XMLObjectRef() { return {}; }
};

enum TXMLLoadStage { xsBeforeRead = 0, xsAfterRead = 1, xsBeforeWrite = 2, xsAfterWrite = 3 };

// Reaches the object's node: while reading the node found (or nullptr),
// while writing the node, made on this call when it does not exist yet.
using TXMLNodeAccess = std::function<TXMLNode*()>;

// A persisted object that wants to know when it is read or written.
class IXMLPersistNotify {
public:
  virtual ~IXMLPersistNotify() = default;
  // Clearing AGoOn before reading or writing makes the serializer skip the
  // object.
  virtual void XMLLoadNotify(TXMLSerializer& ASerializer, const TXMLNodeAccess& ANode,
                             bool& AGoOn, TXMLLoadStage AStage) = 0;
};

// A list object persisted as a list of items.
class IXMLListHandler {
public:
  virtual ~IXMLListHandler() = default;
  virtual void XMLListClear() = 0;
  // A new item for the item's node; an empty reference when none is made.
  virtual TXMLObjectRef XMLListAdd(TXMLNode* ANode, TXMLSerializer& ASerializer) = 0;
  [[nodiscard]] virtual int XMLListCount() const = 0;
  virtual TXMLObjectRef XMLListItem(int AIndex) = 0;
  [[nodiscard]] virtual TXMLTypeRef XMLListItemClass() const = 0;
};

// An owning list of T that is persisted as its items; adding creates a new
// T and appends it.
template <class T>
class TXMLPersistentList : public TXObjectList<T>, public IXMLListHandler {
public:
  using TXMLSelf = TXMLPersistentList;
  static const TXMLTypeInfo& XMLStaticType()
  {
    static const TXMLTypeInfo info =
        TXMLClassBuilder<TXMLPersistentList>(QStringLiteral("TXMLPersistentList")).Build();
    return info;
  }

  explicit TXMLPersistentList(bool AOwnsObjects = true) : TXObjectList<T>(AOwnsObjects) {}

  void XMLListClear() override { this->Clear(); }
  TXMLObjectRef XMLListAdd(TXMLNode* /*ANode*/, TXMLSerializer& /*ASerializer*/) override
  {
    std::unique_ptr<T> item = CreateItem();
    T& added = *item;
    this->Add(std::move(item));
    return XMLRef(added);
  }
  [[nodiscard]] int XMLListCount() const override { return this->Count(); }
  TXMLObjectRef XMLListItem(int AIndex) override { return XMLRef(*this->Items(AIndex)); }
  [[nodiscard]] TXMLTypeRef XMLListItemClass() const override { return &XMLTypeOf<T>; }

protected:
  virtual std::unique_ptr<T> CreateItem() { return std::make_unique<T>(); }
};

class TXMLSerializer {
public:
  // The file last loaded through the owning stream.
  QString TargetFile;
  // Problems met while reading or writing; they accumulate.
  QStringList Messages;

  [[nodiscard]] bool Writing() const { return FWriting; }

  // Writes the object below ANode; APath, when not empty, replaces the
  // name of the type's own descriptor.
  template <class T>
  void XMLOut(T& AObject, TXMLNode* ANode, const QString& APath = QString())
  {
    XMLOutRef(XMLRef(AObject), ANode, APath);
  }
  template <class T>
  void XMLIn(T& AObject, TXMLNode* ANode, const QString& APath = QString())
  {
    XMLInRef(XMLRef(AObject), ANode, APath);
  }
  void XMLOutRef(TXMLObjectRef AObject, TXMLNode* ANode, const QString& APath = QString());
  void XMLInRef(TXMLObjectRef AObject, TXMLNode* ANode, const QString& APath = QString());

  // Members or objects (by address) that are not written; bound to a type
  // they match only a value of that type (a record and its first field
  // share an address).
  void Skip(const void* AMember, TXMLTypeRef AType = nullptr);
  void Skip(std::initializer_list<const void*> AMembers, TXMLTypeRef AType = nullptr);

  // Copies an object by writing it to a scratch document (root
  // "Orvane_XML", path ".") and reading it into the destination.
  template <class T>
  void ObjCopy(T& ASource, T& ADest)
  {
    TXMLDocument scratch;
    TXMLNode* root = scratch.CreateDocumentElement(QStringLiteral("Orvane_XML"));
    XMLOut(ASource, root, QStringLiteral("."));
    XMLIn(ADest, root, QStringLiteral("."));
  }
  // The document text of an object written at ".".
  template <class T>
  QByteArray XMLString(T& AObject)
  {
    TXMLDocument scratch;
    XMLOut(AObject, scratch.CreateDocumentElement(QStringLiteral("Orvane_XML")),
           QStringLiteral("."));
    return scratch.Save();
  }

  // XMLOut and XMLIn with a serializer of their own.
  template <class T>
  static void cXMLOut(T& AObject, TXMLNode* ANode, const QString& APath = QString())
  {
    TXMLSerializer serializer;
    serializer.XMLOut(AObject, ANode, APath);
  }
  template <class T>
  static void cXMLIn(T& AObject, TXMLNode* ANode, const QString& APath = QString())
  {
    TXMLSerializer serializer;
    serializer.XMLIn(AObject, ANode, APath);
  }

private:
  struct TSlot;
  struct TSkipEntry {
    const void* Address;
    TXMLTypeRef Type;
  };

  bool IsSkipped(const void* address, const TXMLTypeInfo& type) const;
  bool WriteValue(const TXMLTypeInfo& type, void* value, const TXMLPersistAttribute* attr,
                  TSlot& parent, const QString& memberName);
  void WriteObject(const TXMLTypeInfo& type, void* value, const TXMLPersistAttribute& attr,
                   TSlot& self, const QString& memberName, bool& skipped);
  void WriteMembers(const TXMLTypeInfo& type, void* value, TSlot& self);
  void WriteItems(int count, const std::function<TXMLObjectRef(int)>& item,
                  const TXMLTypeInfo& itemType, const TXMLPersistAttribute& attr, TSlot& self,
                  const QString& memberName);
  void ReadValue(const TXMLTypeInfo& type, void* value, const TXMLPersistAttribute* attr,
                 TXMLNode* parent, const QString& memberName);
  void ReadObject(const TXMLTypeInfo& type, void* value, const TXMLPersistAttribute& attr,
                  TXMLNode* self, const QString& memberName);
  void ReadMembers(const TXMLTypeInfo& type, void* value, TXMLNode* self);
  void ReadList(IXMLListHandler& list, const TXMLPersistAttribute& attr, TXMLNode* self,
                const QString& memberName);
  void ReadArray(const TXMLTypeInfo& type, void* value, const TXMLPersistAttribute& attr,
                 TXMLNode* self, const QString& memberName);
  void TextToValue(const TXMLTypeInfo& type, void* value, const QString& text,
                   const TXMLPersistAttribute& attr, const QString& memberName);
  void Invalid(const QString& text, const QString& memberName);

  std::vector<TSkipEntry> FSkip;
  bool FWriting = false;
};
