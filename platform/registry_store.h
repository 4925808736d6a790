#pragma once
// The settings store that stands in for the registry: a tree of keys holding
// typed values (text, 32-bit integer, bytes), one file per root under
// $XDG_CONFIG_HOME/Orvane Group/. Key and value names keep the case they were
// created with and are compared ignoring case. TRegistry is the cursor that
// callers open keys with, as they would with the platform's registry object.
//
// Store file, format 1 (UTF-8, lines ended by LF; a CR before the LF and blank
// lines are tolerated when reading):
//
//   orvane-settings 1
//   key "Software" "Orvane Group" "Picrova"
//   string "LastFolder" "/home/me/Pictures"
//   integer "FirstStart" 0
//   binary "Zoom" 000000000000f03f
//   end
//
// - The first line names the format; the last line is "end", so a cut file is
//   seen as damaged.
// - A "key" line names every level of a key path, one quoted name each (none:
//   the root itself); the key and all its parents exist, and the value lines
//   that follow belong to it. A key is written when it has values or no
//   sub-keys.
// - "string" <name> <quoted text>, "integer" <name> <signed decimal>,
//   "binary" <name> [lower- or upper-case hex, two digits a byte; nothing for
//   no bytes].
// - Quoted names and texts escape \\ \" \n \r \t and any other code unit below
//   U+0020, U+007F or a lone surrogate as \uHHHH; nothing else is escaped.
// - Key names are 1..255 code units without a backslash, value names at most
//   16383 code units, keys at most 512 levels deep, a value at most 1 MiB and
//   the file at most 16 MiB (a store that would grow beyond is not written). A key or value named twice is merged, the later
//   value winning.
// A file that breaks any of these rules is damaged: it reads as empty, and
// before it is first replaced it is kept beside itself as "<name>.damaged".
#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// The roots of the store, each in a file of its own; a new root is a new
// enumerator and a row of the file-name table in the .cpp. The current user's
// settings; the classes root, the model of the file associations that the
// desktop's entries mirror; the local machine, holding the uninstall entry.
enum class TRegistryRoot { HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE };

enum TRegDataType { rdUnknown, rdString, rdInteger, rdBinary };

// Access rights of an opened key, with the registry's values.
inline constexpr std::uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr std::uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr std::uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr std::uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr std::uint32_t KEY_READ = 0x20019;
inline constexpr std::uint32_t KEY_WRITE = 0x20006;
inline constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;

// The registry error: a value read with the wrong data type, a write that
// the key does not allow.
class ERegistryException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A store file that breaks the format rules above.
class ERegistryFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

namespace regstore {

inline constexpr int kMaxKeyNameLength = 255;
inline constexpr int kMaxValueNameLength = 16383;
inline constexpr int kMaxKeyDepth = 512;
inline constexpr qsizetype kMaxValueSize = qsizetype(1) << 20;
inline constexpr qsizetype kMaxFileSize = qsizetype(16) << 20;

struct Value {
  QString name;  // as first written
  TRegDataType type = rdUnknown;
  QString text;
  std::int32_t integer = 0;
  QByteArray binary;

  friend bool operator==(const Value&, const Value&) = default;
};

struct Key {
  QString name;  // as first created; empty for the root
  // Both maps are keyed by the case-folded name.
  std::map<QString, Value> values;
  std::map<QString, std::unique_ptr<Key>> subKeys;
};

// The key used in the maps for a name.
QString Fold(const QString& name);
bool IsValidKeyName(const QString& name);
bool IsValidValueName(const QString& name);
bool SameTree(const Key& a, const Key& b);
// The key at a path below `root`, nullptr when there is none.
const Key* FindKey(const Key& root, const QStringList& path);

// The file reader and writer. ParseStoreFile throws ERegistryFileError.
Key ParseStoreFile(const QByteArray& bytes);
QByteArray SerializeStoreFile(const Key& root);

}  // namespace regstore

// One root's tree, shared by every TRegistry of the process that works on
// the same file. Changes stay in memory until Flush(), which replaces the
// file in one step (temporary file in the same folder, fsync, rename over,
// fsync of the folder). While nothing is pending, a file changed by another
// process is read again at the next access. Thread-safe.
class RegistryStore {
public:
  enum class TFileState { fsMissing, fsRead, fsDamaged, fsUnreadable };

  // A store over one file (tests use this with a folder of their own).
  explicit RegistryStore(QString filePath);
  // Writes what is still pending.
  ~RegistryStore();
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  // The process-wide store of a root at its current place (the place follows
  // XDG_CONFIG_HOME, so each distinct place has a store of its own).
  static RegistryStore& ForRoot(TRegistryRoot root);
  static QString RootFilePath(TRegistryRoot root);

  const QString& FilePath() const { return FFilePath; }
  TFileState FileState();

  // Key paths are lists of key names below the root.
  bool KeyExists(const QStringList& path);
  // Creates the key and its missing parents; false for an invalid name or
  // path, or when the store cannot be written.
  bool CreateKey(const QStringList& path);
  // Removes the key with everything below it; false when it does not exist
  // or the store cannot be written. The root cannot be deleted.
  bool DeleteKey(const QStringList& path);
  // Names as created; empty for a missing key.
  QStringList SubKeyNames(const QStringList& path);
  QStringList ValueNames(const QStringList& path);
  std::optional<regstore::Value> GetValue(const QStringList& path, const QString& name);
  // False when the key is missing, the name or the data is invalid, or the
  // store cannot be written. The value keeps its name's first spelling.
  bool SetValue(const QStringList& path, regstore::Value value);
  bool DeleteValue(const QStringList& path, const QString& name);

  // Whether a change could be saved: the file is not unreadable, and the
  // folder (made when missing) and an existing file are writable.
  bool CanWrite();
  bool HasPendingChanges();
  // Writes pending changes; true when nothing is pending afterwards.
  bool Flush();

private:
  struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
  };

  // One change not yet in the file. Kept so that a file another process
  // rewrote meanwhile is read again and the changes are made on top of it,
  // value by value, instead of the whole file being overwritten.
  struct Change {
    enum Kind { ckCreateKey, ckDeleteKey, ckSetValue, ckDeleteValue } kind;
    QStringList path;
    regstore::Value value;  // ckSetValue; for ckDeleteValue only its name
  };

  static FileIdentity IdentityOf(const struct stat& st);
  static bool ApplyTo(regstore::Key& root, const Change& change);
  // Reads the file into `root`; the state it was found in.
  TFileState ReadFile(regstore::Key& root, FileIdentity& identity) const;
  FileIdentity CurrentIdentity() const;
  void RefreshLocked();
  bool CanWriteLocked();
  bool FlushLocked();
  regstore::Key* FindLocked(const QStringList& path);
  QStringList Names(const QStringList& path, bool keys);
  // Makes the change in memory and keeps it for the next write.
  bool RecordLocked(Change change);

  const QString FFilePath;
  QMutex FLock;
  regstore::Key FRoot;
  std::vector<Change> FPending;
  bool FLoaded = false;
  TFileState FState = TFileState::fsMissing;
  FileIdentity FIdentity;
};

// The cursor over a store: a root, an access mask and a current key, opened
// by relative or absolute ("\\..." ) paths with backslashes between levels.
// Changes made through it are saved when it closes its key or is destroyed.
class TRegistry {
public:
  explicit TRegistry(TRegistryRoot root = TRegistryRoot::HKEY_CURRENT_USER);
  explicit TRegistry(RegistryStore& store);
  TRegistry(TRegistry&& other) noexcept;
  TRegistry& operator=(TRegistry&&) = delete;
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;
  virtual ~TRegistry();

  TRegistryRoot RootKey() const { return FRoot; }
  // Closes the current key and moves to the process-wide store of the root.
  void SetRootKey(TRegistryRoot root);
  std::uint32_t Access() const { return FAccess; }
  void SetAccess(std::uint32_t access) { FAccess = access; }
  RegistryStore& Store() const { return *FStore; }

  // Opens a key, creating it and its parents when canCreate is true (which
  // needs KEY_CREATE_SUB_KEY). With KEY_SET_VALUE in the access mask the key
  // opens only when the store can be written.
  bool OpenKey(const QString& key, bool canCreate);
  bool OpenKeyReadOnly(const QString& key);
  // Saves pending changes and leaves no current key.
  void CloseKey();
  bool HasCurrentKey() const { return FOpen; }
  // Backslash-separated path of the current key (no leading backslash).
  QString CurrentPath() const;

  bool CreateKey(const QString& key);
  bool DeleteKey(const QString& key);
  bool KeyExists(const QString& key) const;
  bool HasSubKeys() const;
  QStringList GetKeyNames() const;
  QStringList GetValueNames() const;
  bool ValueExists(const QString& name) const;
  TRegDataType GetDataType(const QString& name) const;
  bool DeleteValue(const QString& name);

  // Reads of the current key. A missing text reads as empty; every other
  // missing value and every value of another type raises ERegistryException.
  QString ReadString(const QString& name) const;
  std::int32_t ReadInteger(const QString& name) const;
  bool ReadBool(const QString& name) const;    // an integer, non-zero is true
  double ReadFloat(const QString& name) const;  // 8 bytes of binary data
  QByteArray ReadBinaryData(const QString& name) const;

  // Writes to the current key; raise ERegistryException when there is none,
  // the access mask lacks KEY_SET_VALUE or the store refuses the value.
  void WriteString(const QString& name, const QString& value);
  void WriteInteger(const QString& name, std::int32_t value);
  void WriteBool(const QString& name, bool value);
  void WriteFloat(const QString& name, double value);
  void WriteBinaryData(const QString& name, const QByteArray& value);

  // Saves pending changes of the store now; true when the file holds them.
  bool Flush();

private:
  // The key path a name refers to: absolute with a leading backslash, else
  // below the current key. Empty optional for an invalid path.
  std::optional<QStringList> Resolve(const QString& key) const;
  regstore::Value Required(const QString& name, TRegDataType type) const;
  void Write(regstore::Value value);

  RegistryStore* FStore;
  TRegistryRoot FRoot;
  std::uint32_t FAccess = KEY_ALL_ACCESS;
  std::uint32_t FOpenAccess = 0;  // the mask the current key was opened with
  QStringList FCurrent;
  bool FOpen = false;
  bool FChanged = false;
};
