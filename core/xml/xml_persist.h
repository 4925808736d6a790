#pragma once
// Descriptors of persisted members and types, and the type information the
// XML serializer walks. C++ has no run-time type information to walk, so a
// persisted class declares a table: its member accessors in declaration
// order (fields before properties), each with its descriptor; each
// enumeration declares its value names.
//
//   class TPoint {
//     PICROVA_XML_CLASS(TPoint);
//     int X = 0;
//   };
//   const TXMLTypeInfo& TPoint::XMLStaticType()
//   {
//     static const TXMLTypeInfo info = TXMLClassBuilder<TPoint>("TPoint", {"Point"})
//         .Field("X", &TPoint::X, {"@X"})
//         .Build();
//     return info;
//   }
//
//   enum TShade { shLight, shDark };
//   const TXMLTypeInfo& XMLEnumType(TShade*);   // found by argument lookup
//   ... return XMLEnumeration<TShade>("TShade", u"shLight,shDark");
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// A set of enumeration values (at most 64, ordinals from 0).
template <class E>
class TEnumSet {
  static_assert(std::is_enum_v<E>);

public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> values)
  {
    for (const E value : values)
      FBits |= Bit(value);
  }
  static constexpr TEnumSet FromBits(std::uint64_t bits)
  {
    TEnumSet set;
    set.FBits = bits;
    return set;
  }

  [[nodiscard]] constexpr std::uint64_t Bits() const { return FBits; }
  [[nodiscard]] constexpr bool Contains(E value) const { return (FBits & Bit(value)) != 0; }
  [[nodiscard]] constexpr bool IsEmpty() const { return FBits == 0; }
  constexpr void Include(E value) { FBits |= Bit(value); }
  constexpr void Exclude(E value) { FBits &= ~Bit(value); }

  friend constexpr bool operator==(TEnumSet, TEnumSet) = default;
  friend constexpr TEnumSet operator+(TEnumSet a, TEnumSet b) { return FromBits(a.FBits | b.FBits); }
  friend constexpr TEnumSet operator-(TEnumSet a, TEnumSet b) { return FromBits(a.FBits & ~b.FBits); }
  friend constexpr TEnumSet operator*(TEnumSet a, TEnumSet b) { return FromBits(a.FBits & b.FBits); }

private:
  static constexpr std::uint64_t Bit(E value)
  {
    return std::uint64_t{1} << static_cast<unsigned>(value);
  }
  std::uint64_t FBits = 0;
};

// How a value is written as text.
enum TXMLPersistFormat {
  xfNormal,
  xfEnumName,
  xfHex,
  xfVersion,
  xfDateTime,
  xfFloatFixed,
  xfFloatExp,
  xfXMLText,
  xfStrings,
  xfStringsNamedItems,
  xfStringsText,
  xfStringsComma,
};

// Scoped, so that a braced option set never converts to a digit count.
enum class TXMLPersistOption { xoSkip0, xoNoRangeCheck, xoDontStore, xoDontRestore, xoRestoreExistingOnly };
inline constexpr TXMLPersistOption xoSkip0 = TXMLPersistOption::xoSkip0;
inline constexpr TXMLPersistOption xoNoRangeCheck = TXMLPersistOption::xoNoRangeCheck;
inline constexpr TXMLPersistOption xoDontStore = TXMLPersistOption::xoDontStore;
inline constexpr TXMLPersistOption xoDontRestore = TXMLPersistOption::xoDontRestore;
inline constexpr TXMLPersistOption xoRestoreExistingOnly = TXMLPersistOption::xoRestoreExistingOnly;
using TXMLPersistOptions = TEnumSet<TXMLPersistOption>;

enum TXMLPersistList { xlNone, xlList, xlFixedList };

// The descriptor of one persisted member or type.
class TXMLPersistAttribute {
public:
  TXMLPersistAttribute(const QString& AName = QString(), TXMLPersistFormat AFormat = xfNormal,
                       int ADigits = 15, TXMLPersistOptions AOpt = {});
  // The element names of a list's items, comma-separated; a non-empty list
  // makes the member a list (xlList).
  TXMLPersistAttribute(const QString& AName, const QString& AElementNames);
  TXMLPersistAttribute(const QString& AName, const char* AElementNames);
  TXMLPersistAttribute(const QString& AName, int ADigits);
  TXMLPersistAttribute(const QString& AName, TXMLPersistOptions AOpt);

  QString Name;
  TXMLPersistFormat Format = xfNormal;
  TXMLPersistList List = xlNone;
  int Digits = 15;
  TXMLPersistOptions Opt;

  // Case-insensitive element names; a single name may hold "%d" for the
  // item's index.
  [[nodiscard]] const QStringList& ElementNames() const { return FElementNames; }
  QStringList& ElementNames() { return FElementNames; }

  // Copies name, format, list kind and element names (not digits and
  // options).
  void Assign(const TXMLPersistAttribute& ASource);

private:
  QStringList FElementNames;
};

// External names of an enumeration's values, comma-separated: value i is
// written and read as the i-th name instead of its identifier.
class XMLNamesAttribute {
public:
  explicit XMLNamesAttribute(QStringView ANames);
  [[nodiscard]] const QStringList& Names() const { return FNames; }

private:
  QStringList FNames;
};

// A 16-bit version in its document form, "%2.2x.%2.2x" of the two bytes
// (0x0200 is 02.00).
QString XMLVersionText(std::uint16_t version);

class TXMLTypeInfo;
class IXMLPersistNotify;
class IXMLListHandler;
class TObjNoRefCount;

// Type information is reached through functions, so that a class may hold
// members of its own type without a cycle among static initialisers.
using TXMLTypeRef = const TXMLTypeInfo& (*)();

// An object (or any value) with its type information.
struct TXMLObjectRef {
  const TXMLTypeInfo* Type = nullptr;
  void* Object = nullptr;
};

enum class TXMLTypeKind {
  Integer,
  Enumeration,
  Boolean,
  Set,
  Float,
  String,
  StringList,
  Record,  // a class or struct without a virtual table of ours
  Class,   // a class derived from TObjNoRefCount: written by its actual class
  Array,
  Pointer,  // a raw or unique pointer to a value of another type
};

// One persisted member of a class.
struct TXMLMember {
  QString Name;
  TXMLPersistAttribute Attr;
  TXMLTypeRef Type = nullptr;
  bool IsProperty = false;
  // A field: its address inside the object.
  std::function<void*(void*)> Address;
  // A property: hands its current value to a reader; Update reads it into a
  // value and sets it back (empty when the property cannot be written).
  std::function<void(const void*, const std::function<void(const void*)>&)> Get;
  std::function<void(void*, const std::function<void(void*)>&)> Update;
};

class TXMLTypeInfo {
public:
  QString Name;
  TXMLTypeKind Kind = TXMLTypeKind::Record;
  // The type's own descriptor (its element name), if any.
  std::optional<TXMLPersistAttribute> Descriptor;

  // Integer, Enumeration, Boolean: the value as a 64-bit pattern (sign
  // extended for signed types); Set: its bits.
  int Bits = 0;
  bool Unsigned = false;
  std::uint64_t (*GetOrdinal)(const void*) = nullptr;
  void (*SetOrdinal)(void*, std::uint64_t) = nullptr;
  // Enumeration: the identifiers, and the external names that replace them.
  QStringList ValueNames;
  QStringList XMLNames;

  // Float: significant digits of the type (8 or 17).
  int Precision = 17;
  long double (*GetFloat)(const void*) = nullptr;
  void (*SetFloat)(void*, long double) = nullptr;

  // Set, Array: the element type; Pointer: the target type.
  TXMLTypeRef Element = nullptr;

  // Record, Class.
  TXMLTypeRef Base = nullptr;
  void* (*ToBase)(void*) = nullptr;
  std::vector<TXMLMember> Fields;
  std::vector<TXMLMember> Properties;
  TXMLObjectRef (*Actual)(void*) = nullptr;
  IXMLPersistNotify* (*AsNotify)(void*) = nullptr;
  IXMLListHandler* (*AsListHandler)(void*) = nullptr;

  // Array: a fixed length (-1 for a growable one).
  int FixedLength = -1;
  int (*Count)(const void*) = nullptr;
  void (*Resize)(void*, int) = nullptr;
  void* (*At)(void*, int) = nullptr;

  // Pointer: the object pointed to, or nullptr.
  void* (*Deref)(const void*) = nullptr;

  [[nodiscard]] bool IsOrdinal() const
  {
    return Kind == TXMLTypeKind::Integer || Kind == TXMLTypeKind::Enumeration ||
           Kind == TXMLTypeKind::Boolean;
  }
  [[nodiscard]] bool IsObject() const
  {
    return Kind == TXMLTypeKind::Record || Kind == TXMLTypeKind::Class;
  }
  // The type's descriptor, else its nearest base's.
  [[nodiscard]] const TXMLPersistAttribute* FindDescriptor() const;
};

// In a persisted class or struct: the declaration of its type information.
#define PICROVA_XML_CLASS(Class) \
public:                          \
  using TXMLSelf = Class;        \
  static const TXMLTypeInfo& XMLStaticType()

// In a class derived from TObjNoRefCount: also tells the serializer its
// actual class behind a pointer of a base type.
#define PICROVA_XML_OBJECT(Class)                    \
  PICROVA_XML_CLASS(Class);                          \
  TXMLObjectRef XMLObjectRef() override              \
  {                                                  \
    return {&XMLStaticType(), static_cast<void*>(this)}; \
  }

namespace xmltypes {

template <class T>
struct IsEnumSet : std::false_type {};
template <class E>
struct IsEnumSet<TEnumSet<E>> : std::true_type {
  using Element = E;
};
template <class T>
struct IsStdArray : std::false_type {};
template <class E, std::size_t N>
struct IsStdArray<std::array<E, N>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T>
struct IsUniquePtr : std::false_type {};
template <class E, class D>
struct IsUniquePtr<std::unique_ptr<E, D>> : std::true_type {};

template <class T, class = void>
struct HasSelf : std::false_type {};
template <class T>
struct HasSelf<T, std::void_t<typename T::TXMLSelf>> : std::true_type {};

}  // namespace xmltypes

// The address of a value as the type information of its type expects it
// (a class's pointer converted to the class that declared its table).
template <class T>
void* XMLErase(T& value)
{
  using U = std::remove_cv_t<T>;
  if constexpr (xmltypes::HasSelf<U>::value)
    return static_cast<void*>(
        const_cast<typename U::TXMLSelf*>(static_cast<const typename U::TXMLSelf*>(&value)));
  else
    return const_cast<void*>(static_cast<const void*>(&value));
}

template <class T>
const TXMLTypeInfo& XMLTypeOf();

template <class T>
TXMLObjectRef XMLRef(T& value)
{
  return {&XMLTypeOf<std::remove_cv_t<T>>(), XMLErase(value)};
}

namespace xmltypes {

const TXMLTypeInfo& BooleanType();
const TXMLTypeInfo& StringType();
const TXMLTypeInfo& StringListType();
QString IntegerTypeName(int bits, bool isUnsigned);

template <class T>
const TXMLTypeInfo& IntegerType()
{
  static_assert(sizeof(T) <= 8);
  static const TXMLTypeInfo info = [] {
    TXMLTypeInfo i;
    i.Kind = TXMLTypeKind::Integer;
    i.Bits = static_cast<int>(sizeof(T) * 8);
    i.Unsigned = std::is_unsigned_v<T>;
    i.Name = IntegerTypeName(i.Bits, i.Unsigned);
    i.GetOrdinal = [](const void* p) {
      return static_cast<std::uint64_t>(static_cast<std::int64_t>(*static_cast<const T*>(p)));
    };
    if constexpr (std::is_unsigned_v<T>)
      i.GetOrdinal = [](const void* p) { return static_cast<std::uint64_t>(*static_cast<const T*>(p)); };
    i.SetOrdinal = [](void* p, std::uint64_t v) { *static_cast<T*>(p) = static_cast<T>(v); };
    return i;
  }();
  return info;
}

template <class T>
const TXMLTypeInfo& FloatType()
{
  static const TXMLTypeInfo info = [] {
    TXMLTypeInfo i;
    i.Kind = TXMLTypeKind::Float;
    i.Precision = sizeof(T) == 4 ? 8 : 17;
    i.Name = sizeof(T) == 4 ? QStringLiteral("Single")
             : sizeof(T) == 8 ? QStringLiteral("Double")
                              : QStringLiteral("Extended");
    i.GetFloat = [](const void* p) { return static_cast<long double>(*static_cast<const T*>(p)); };
    i.SetFloat = [](void* p, long double v) {
      // A value beyond the type's range becomes its infinity rather than an
      // undefined conversion.
      constexpr long double limit = std::numeric_limits<T>::max();
      if (v > limit)
        v = std::numeric_limits<T>::infinity();
      else if (v < -limit)
        v = -std::numeric_limits<T>::infinity();
      *static_cast<T*>(p) = static_cast<T>(v);
    };
    return i;
  }();
  return info;
}

template <class E>
const TXMLTypeInfo& SetType()
{
  static const TXMLTypeInfo info = [] {
    TXMLTypeInfo i;
    i.Kind = TXMLTypeKind::Set;
    i.Bits = 64;
    i.Unsigned = true;
    i.Element = &XMLTypeOf<E>;
    i.Name = QStringLiteral("set of ") + XMLTypeOf<E>().Name;
    i.GetOrdinal = [](const void* p) { return static_cast<const TEnumSet<E>*>(p)->Bits(); };
    i.SetOrdinal = [](void* p, std::uint64_t v) {
      *static_cast<TEnumSet<E>*>(p) = TEnumSet<E>::FromBits(v);
    };
    return i;
  }();
  return info;
}

template <class A>
const TXMLTypeInfo& ArrayType()
{
  using E = typename A::value_type;
  static const TXMLTypeInfo info = [] {
    TXMLTypeInfo i;
    i.Kind = TXMLTypeKind::Array;
    i.Element = &XMLTypeOf<E>;
    i.Name = QStringLiteral("array of ") + XMLTypeOf<E>().Name;
    i.Count = [](const void* p) { return static_cast<int>(static_cast<const A*>(p)->size()); };
    i.At = [](void* p, int index) -> void* {
      return XMLErase((*static_cast<A*>(p))[static_cast<std::size_t>(index)]);
    };
    if constexpr (IsStdArray<A>::value) {
      i.FixedLength = static_cast<int>(std::tuple_size_v<A>);
    } else {
      i.Resize = [](void* p, int count) {
        static_cast<A*>(p)->resize(static_cast<std::size_t>(count));
      };
    }
    return i;
  }();
  return info;
}

template <class P>
const TXMLTypeInfo& PointerType()
{
  using E = std::remove_cv_t<typename std::pointer_traits<P>::element_type>;
  static const TXMLTypeInfo info = [] {
    TXMLTypeInfo i;
    i.Kind = TXMLTypeKind::Pointer;
    i.Element = &XMLTypeOf<E>;
    i.Name = QStringLiteral("pointer");
    i.Deref = [](const void* p) -> void* {
      const P& pointer = *static_cast<const P*>(p);
      return pointer ? XMLErase(*pointer) : nullptr;
    };
    return i;
  }();
  return info;
}

QStringList SplitNames(QStringView commaText);

}  // namespace xmltypes

template <class T>
const TXMLTypeInfo& XMLTypeOf()
{
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, bool>)
    return xmltypes::BooleanType();
  else if constexpr (std::is_enum_v<U>)
    return XMLEnumType(static_cast<U*>(nullptr));
  else if constexpr (std::is_integral_v<U>)
    return xmltypes::IntegerType<U>();
  else if constexpr (std::is_floating_point_v<U>)
    return xmltypes::FloatType<U>();
  else if constexpr (std::is_same_v<U, QString>)
    return xmltypes::StringType();
  else if constexpr (std::is_same_v<U, QStringList>)
    return xmltypes::StringListType();
  else if constexpr (xmltypes::IsEnumSet<U>::value)
    return xmltypes::SetType<typename xmltypes::IsEnumSet<U>::Element>();
  else if constexpr (xmltypes::IsStdArray<U>::value || xmltypes::IsVector<U>::value)
    return xmltypes::ArrayType<U>();
  else if constexpr (std::is_pointer_v<U> || xmltypes::IsUniquePtr<U>::value)
    return xmltypes::PointerType<U>();
  else
    return U::XMLStaticType();
}

// The type information of an enumeration with 0-based consecutive values,
// named by their identifiers (comma-separated), optionally with external
// names that replace them.
template <class E>
TXMLTypeInfo XMLEnumeration(const QString& name, QStringView valueNames,
                            const std::optional<XMLNamesAttribute>& names = std::nullopt)
{
  static_assert(std::is_enum_v<E>);
  TXMLTypeInfo i;
  i.Kind = TXMLTypeKind::Enumeration;
  i.Name = name;
  i.ValueNames = xmltypes::SplitNames(valueNames);
  if (names)
    i.XMLNames = names->Names();
  i.Bits = static_cast<int>(sizeof(E) * 8);
  i.GetOrdinal = [](const void* p) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(*static_cast<const E*>(p)));
  };
  i.SetOrdinal = [](void* p, std::uint64_t v) { *static_cast<E*>(p) = static_cast<E>(v); };
  return i;
}

// Builds the type information of a class or struct T.
template <class T>
class TXMLClassBuilder {
public:
  explicit TXMLClassBuilder(const QString& name,
                            std::optional<TXMLPersistAttribute> descriptor = std::nullopt)
  {
    FInfo.Name = name;
    FInfo.Descriptor = std::move(descriptor);
    if constexpr (std::is_base_of_v<TObjNoRefCount, T>) {
      FInfo.Kind = TXMLTypeKind::Class;
      FInfo.Actual = [](void* p) { return static_cast<T*>(p)->XMLObjectRef(); };
    } else {
      FInfo.Kind = TXMLTypeKind::Record;
    }
    if constexpr (std::is_base_of_v<IXMLPersistNotify, T>)
      FInfo.AsNotify = [](void* p) { return static_cast<IXMLPersistNotify*>(static_cast<T*>(p)); };
    if constexpr (std::is_base_of_v<IXMLListHandler, T>)
      FInfo.AsListHandler = [](void* p) { return static_cast<IXMLListHandler*>(static_cast<T*>(p)); };
  }

  // The members of B are written before T's own.
  template <class B>
  TXMLClassBuilder& Base()
  {
    static_assert(std::is_base_of_v<B, T>);
    FInfo.Base = &XMLTypeOf<B>;
    FInfo.ToBase = [](void* p) { return XMLErase(static_cast<B&>(*static_cast<T*>(p))); };
    return *this;
  }

  template <class M>
  TXMLClassBuilder& Field(const QString& name, M T::*member, const TXMLPersistAttribute& attr)
  {
    TXMLMember m;
    m.Name = name;
    m.Attr = attr;
    m.Type = &XMLTypeOf<M>;
    m.Address = [member](void* object) { return XMLErase(static_cast<T*>(object)->*member); };
    FInfo.Fields.push_back(std::move(m));
    return *this;
  }

  // A property read through `getter` (a const member function) and set
  // through `setter` (a member function taking the value), or read-only
  // with nullptr as the setter.
  template <class G, class S>
  TXMLClassBuilder& Property(const QString& name, G getter, S setter,
                             const TXMLPersistAttribute& attr)
  {
    using V = std::decay_t<std::invoke_result_t<G, const T&>>;
    TXMLMember m;
    m.Name = name;
    m.Attr = attr;
    m.Type = &XMLTypeOf<V>;
    m.IsProperty = true;
    m.Get = [getter](const void* object, const std::function<void(const void*)>& use) {
      V value = std::invoke(getter, *static_cast<const T*>(object));
      use(XMLErase(value));
    };
    if constexpr (!std::is_null_pointer_v<S>) {
      m.Update = [getter, setter](void* object, const std::function<void(void*)>& fill) {
        T& self = *static_cast<T*>(object);
        V value = std::invoke(getter, std::as_const(self));
        fill(XMLErase(value));
        std::invoke(setter, self, value);
      };
    } else if constexpr (std::is_pointer_v<V>) {
      // An object property is read into the object it gives.
      m.Update = [getter](void* object, const std::function<void(void*)>& fill) {
        V value = std::invoke(getter, std::as_const(*static_cast<T*>(object)));
        fill(XMLErase(value));
      };
    }
    FInfo.Properties.push_back(std::move(m));
    return *this;
  }

  TXMLTypeInfo Build() { return std::move(FInfo); }

private:
  TXMLTypeInfo FInfo;
};
