#pragma once
// General helpers: rounding for number texts, a binary search driven by an
// index comparison, and the generic containers the program's classes are
// built on (an owning typed object list, a record list handing out pointers
// to its elements, reverse enumeration, a typed iterator over child widgets).
#include <QLocale>
#include <QObject>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

// Value rounded to Digits decimals (halves to even), then written in the
// general format with at most Precision significant digits: fixed notation
// while the value has at most Precision digits before the point and is not
// below 0.0001, else scientific ("1.5E20", "2E-7", the exponent with at
// least Digits digits). Only the decimal point of `formatSettings` is used.
QString FloatToStrRounded(long double Value, int Precision, int Digits,
                          const QLocale& formatSettings);

// Binary search over Count elements; Compare(index) is negative when the
// element sorts before the key, zero when it matches, positive after. True
// with Index at a match, else false with Index where the key would be
// inserted.
template <class Compare>
bool BinarySearchIndex(int Count, int& Index, Compare&& compare)
{
  int low = 0;
  int high = Count - 1;
  while (high >= low) {
    const int mid = low + (high - low) / 2;
    const int c = compare(mid);
    if (c < 0) {
      low = mid + 1;
    } else if (c > 0) {
      high = mid - 1;
    } else {
      Index = mid;
      return true;
    }
  }
  Index = low;
  return false;
}

// Turns an enumerator (MoveNext / GetCurrent) into a range for range-for.
template <class Enumerator>
class TEnumeratorRange {
public:
  class iterator {
  public:
    iterator() = default;
    explicit iterator(const Enumerator& e) : fEnum(e), fValid(fEnum.MoveNext()) {}
    decltype(auto) operator*() const { return fEnum.GetCurrent(); }
    iterator& operator++()
    {
      fValid = fEnum.MoveNext();
      return *this;
    }
    bool operator!=(const iterator& other) const { return fValid != other.fValid; }

  private:
    Enumerator fEnum{};
    bool fValid = false;
  };
  explicit TEnumeratorRange(const Enumerator& e) : fEnum(e) {}
  iterator begin() const { return iterator(fEnum); }
  iterator end() const { return iterator(); }

private:
  Enumerator fEnum;
};

// Walks a list from its last element to its first. The list needs size()
// and operator[]; it must not change while enumerated.
template <class List>
class TRevListEnumerator {
public:
  TRevListEnumerator() = default;
  explicit TRevListEnumerator(const List& AList)
      : FList(&AList), FIndex(static_cast<int>(AList.size()))
  {
  }
  bool MoveNext()
  {
    if (FIndex >= 0)
      --FIndex;
    return FIndex >= 0;
  }
  decltype(auto) GetCurrent() const { return (*FList)[FIndex]; }
  decltype(auto) Current() const { return GetCurrent(); }
  TEnumeratorRange<TRevListEnumerator> GetEnumerator() const
  {
    return TEnumeratorRange<TRevListEnumerator>(*this);
  }
  auto begin() const { return GetEnumerator().begin(); }
  auto end() const { return GetEnumerator().end(); }

protected:
  const List* FList = nullptr;
  int FIndex = -1;
};

// A typed list of objects that it owns and frees (unless created with
// AOwnsObjects false), with forward and reverse enumeration.
template <class T>
class TXObjectList {
public:
  explicit TXObjectList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
  ~TXObjectList() { Clear(); }
  TXObjectList(const TXObjectList&) = delete;
  TXObjectList& operator=(const TXObjectList&) = delete;

  [[nodiscard]] bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool value) { FOwnsObjects = value; }

  [[nodiscard]] int Count() const { return static_cast<int>(FItems.size()); }
  [[nodiscard]] std::size_t size() const { return FItems.size(); }
  [[nodiscard]] bool IsEmpty() const { return FItems.empty(); }

  [[nodiscard]] T* Items(int index) const { return FItems.at(Checked(index)).get(); }
  T* operator[](int index) const { return Items(index); }
  // Puts a new object in place; an owned old one is freed.
  void SetItems(int index, T* value)
  {
    Drop(FItems.at(Checked(index)));
    FItems[static_cast<std::size_t>(index)].reset(value);
  }
  [[nodiscard]] T* First() const { return Items(0); }
  [[nodiscard]] T* Last() const { return Items(Count() - 1); }

  int Add(T* item)
  {
    FItems.emplace_back(item);
    return Count() - 1;
  }
  int Add(std::unique_ptr<T> item) { return Add(item.release()); }
  void Insert(int index, T* item)
  {
    if (index < 0 || index > Count())
      throw std::out_of_range("TXObjectList index out of range");
    FItems.emplace(FItems.begin() + index, item);
  }
  // Removes an element; owned ones are freed.
  void Delete(int index)
  {
    Drop(FItems.at(Checked(index)));
    FItems.erase(FItems.begin() + index);
  }
  // Removes an element without freeing it: the caller owns it now.
  std::unique_ptr<T> Extract(int index)
  {
    std::unique_ptr<T> item = std::move(FItems.at(Checked(index)));
    FItems.erase(FItems.begin() + index);
    return item;
  }
  // Removes the first occurrence (freed when owned); its former index or -1.
  int Remove(const T* item)
  {
    const int index = IndexOf(item);
    if (index >= 0)
      Delete(index);
    return index;
  }
  [[nodiscard]] int IndexOf(const T* item) const
  {
    for (std::size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i].get() == item)
        return static_cast<int>(i);
    return -1;
  }
  void Exchange(int a, int b) { std::swap(FItems.at(Checked(a)), FItems.at(Checked(b))); }
  void Move(int from, int to)
  {
    std::unique_ptr<T> item = std::move(FItems.at(Checked(from)));
    FItems.erase(FItems.begin() + from);
    FItems.emplace(FItems.begin() + std::clamp(to, 0, Count()), std::move(item));
  }
  // Sorts with a comparison returning negative, zero or positive.
  template <class Compare>
  void Sort(Compare&& compare)
  {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [&](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
                       return compare(a.get(), b.get()) < 0;
                     });
  }
  void Clear()
  {
    for (auto& item : FItems)
      Drop(item);
    FItems.clear();
  }

  // Forward enumeration (range-for yields T*).
  class TXEnumerator {
  public:
    TXEnumerator() = default;
    explicit TXEnumerator(const TXObjectList& list) : fList(&list) {}
    bool MoveNext() { return ++fIndex < fList->Count(); }
    T* GetCurrent() const { return (*fList)[fIndex]; }
    T* Current() const { return GetCurrent(); }

  private:
    const TXObjectList* fList = nullptr;
    int fIndex = -1;
  };
  using TXRevEnumerator = TRevListEnumerator<TXObjectList>;

  TEnumeratorRange<TXEnumerator> GetEnumerator() const
  {
    return TEnumeratorRange<TXEnumerator>(TXEnumerator(*this));
  }
  TXRevEnumerator GetReverseEnumerator() const { return TXRevEnumerator(*this); }
  auto begin() const { return GetEnumerator().begin(); }
  auto end() const { return GetEnumerator().end(); }

private:
  std::size_t Checked(int index) const
  {
    if (index < 0 || index >= Count())
      throw std::out_of_range("TXObjectList index out of range");
    return static_cast<std::size_t>(index);
  }
  void Drop(std::unique_ptr<T>& item)
  {
    if (!FOwnsObjects)
      (void)item.release();  // someone else owns it
    item.reset();
  }

  std::vector<std::unique_ptr<T>> FItems;
  bool FOwnsObjects;
};

// A list of records in one contiguous block that hands out pointers to its
// elements. Pointers stay valid until the list grows or shrinks.
template <class T>
class TRecordList {
public:
  TRecordList() = default;
  explicit TRecordList(std::vector<T> items) : FItems(std::move(items)) {}

  [[nodiscard]] int Count() const { return static_cast<int>(FItems.size()); }
  [[nodiscard]] std::size_t size() const { return FItems.size(); }
  T& operator[](int index) { return FItems.at(static_cast<std::size_t>(index)); }
  const T& operator[](int index) const { return FItems.at(static_cast<std::size_t>(index)); }

  int Add(const T& item)
  {
    FItems.push_back(item);
    return Count() - 1;
  }
  // Appends a zero-filled element and returns it.
  T* AddDefault()
  {
    static_assert(std::is_trivially_copyable_v<T>, "records are plain data");
    FItems.emplace_back();
    T* item = &FItems.back();
    std::memset(static_cast<void*>(item), 0, sizeof(T));
    return item;
  }
  // The first element; element i lies i element sizes behind it. None when
  // the list is empty.
  T* BaseItem() { return FItems.empty() ? nullptr : FItems.data(); }
  T* BasePtr() { return BaseItem(); }
  T* LastItem() { return FItems.empty() ? nullptr : &FItems.back(); }
  T* GetPItem(int index) { return &(*this)[index]; }
  T* GetPtr(int index) { return GetPItem(index); }

  void Assign(const std::vector<T>& ASource) { FItems = ASource; }
  void Assign(const TRecordList& ASource) { FItems = ASource.FItems; }
  void Delete(int index)
  {
    (void)(*this)[index];
    FItems.erase(FItems.begin() + index);
  }
  void Clear() { FItems.clear(); }

  auto begin() { return FItems.begin(); }
  auto end() { return FItems.end(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }
  [[nodiscard]] const std::vector<T>& Items() const { return FItems; }

private:
  std::vector<T> FItems;
};

// The direct child widgets of a parent that are of class T (or derived from
// it), in the parent's order.
template <class T>
class TControlIterator {
public:
  TControlIterator() = default;
  explicit TControlIterator(const QWidget* parent)
  {
    if (parent)
      fChildren = parent->children();
  }
  bool MoveNext()
  {
    while (++fIndex < fChildren.size()) {
      QObject* child = fChildren[fIndex];
      if (child->isWidgetType() && (fCurrent = dynamic_cast<T*>(child)))
        return true;
    }
    fCurrent = nullptr;
    return false;
  }
  T* GetCurrent() const { return fCurrent; }
  T* Current() const { return fCurrent; }
  TEnumeratorRange<TControlIterator> GetEnumerator() const
  {
    return TEnumeratorRange<TControlIterator>(*this);
  }
  auto begin() const { return GetEnumerator().begin(); }
  auto end() const { return GetEnumerator().end(); }

private:
  QObjectList fChildren;
  qsizetype fIndex = -1;
  T* fCurrent = nullptr;
};

// Statistics of a column of values.
struct TColStatistics {
  std::int32_t Min = 0;
  std::int32_t Max = 0;
  double Avg = 0;
  double Std = 0;
  std::int32_t Counter = 0;
  bool Handled = false;
  bool Fixed = false;
  std::int32_t Final = 0;
};
