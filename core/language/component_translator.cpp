/*
 * Resolves dotted item names to texts inside a QObject tree, writes translations through them, and
 * collects the tree's present texts as new items. When applying, a name is walked first through
 * named descendants, then through properties and collections into a TTarget, and the last segment
 * becomes a TTextAccess whose closures read and write the value. Building takes the same
 * ObjectAccess route but only reads, so both directions agree on what a "Caption" or "Hint" is.
 * The closures hold raw pointers to objects and models, so they are made and used at once. A text
 * for a typed property is converted first, and one that does not fit leaves that property
 * unwritten.
 */
#include "core/language/component_translator.h"

#include "core/controls/color.h"
#include "core/language/language_unit.h"
#include "core/text/text_lines.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMetaProperty>
#include <QStatusBar>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <vector>

namespace {

// ---- integer texts

struct TIdent {
  QLatin1String name;
  // Held as a signed int, so system colours, whose top byte is 0xFF, are negative here; a negative
  // value is no sign of a missing entry.
  int value;
};

// The OR is done unsigned and then cast, which keeps the bit pattern: index 5 gives 0xFF000005, as
// an int -16777211.
constexpr int SystemColour(int index)
{
  return static_cast<int>(0xFF000000u | static_cast<unsigned>(index));
}

// The colour names with their TColor values; the system colours carry the
// flag byte 0xFF and the platform's colour index.
const TIdent kColours[] = {
    {QLatin1String("clBlack"), 0x000000},        {QLatin1String("clMaroon"), 0x000080},
    {QLatin1String("clGreen"), 0x008000},        {QLatin1String("clOlive"), 0x008080},
    {QLatin1String("clNavy"), 0x800000},         {QLatin1String("clPurple"), 0x800080},
    {QLatin1String("clTeal"), 0x808000},         {QLatin1String("clGray"), 0x808080},
    {QLatin1String("clSilver"), 0xC0C0C0},       {QLatin1String("clRed"), 0x0000FF},
    {QLatin1String("clLime"), 0x00FF00},         {QLatin1String("clYellow"), 0x00FFFF},
    {QLatin1String("clBlue"), 0xFF0000},         {QLatin1String("clFuchsia"), 0xFF00FF},
    {QLatin1String("clAqua"), 0xFFFF00},         {QLatin1String("clWhite"), 0xFFFFFF},
    {QLatin1String("clLtGray"), 0xC0C0C0},       {QLatin1String("clDkGray"), 0x808080},
    {QLatin1String("clMoneyGreen"), 0xC0DCC0},   {QLatin1String("clSkyBlue"), 0xF0CAA6},
    {QLatin1String("clCream"), 0xF0FBFF},        {QLatin1String("clMedGray"), 0xA4A0A0},
    {QLatin1String("clNone"), 0x1FFFFFFF},       {QLatin1String("clDefault"), 0x20000000},
    {QLatin1String("clScrollBar"), SystemColour(0)},
    {QLatin1String("clBackground"), SystemColour(1)},
    {QLatin1String("clActiveCaption"), SystemColour(2)},
    {QLatin1String("clInactiveCaption"), SystemColour(3)},
    {QLatin1String("clMenu"), SystemColour(4)},
    {QLatin1String("clWindow"), SystemColour(5)},
    {QLatin1String("clWindowFrame"), SystemColour(6)},
    {QLatin1String("clMenuText"), SystemColour(7)},
    {QLatin1String("clWindowText"), SystemColour(8)},
    {QLatin1String("clCaptionText"), SystemColour(9)},
    {QLatin1String("clActiveBorder"), SystemColour(10)},
    {QLatin1String("clInactiveBorder"), SystemColour(11)},
    {QLatin1String("clAppWorkSpace"), SystemColour(12)},
    {QLatin1String("clHighlight"), SystemColour(13)},
    {QLatin1String("clHighlightText"), SystemColour(14)},
    {QLatin1String("clBtnFace"), SystemColour(15)},
    {QLatin1String("clBtnShadow"), SystemColour(16)},
    {QLatin1String("clGrayText"), SystemColour(17)},
    {QLatin1String("clBtnText"), SystemColour(18)},
    {QLatin1String("clInactiveCaptionText"), SystemColour(19)},
    {QLatin1String("clBtnHighlight"), SystemColour(20)},
    {QLatin1String("cl3DDkShadow"), SystemColour(21)},
    {QLatin1String("cl3DLight"), SystemColour(22)},
    {QLatin1String("clInfoText"), SystemColour(23)},
    {QLatin1String("clInfoBk"), SystemColour(24)},
    {QLatin1String("clHotLight"), SystemColour(26)},
    {QLatin1String("clGradientActiveCaption"), SystemColour(27)},
    {QLatin1String("clGradientInactiveCaption"), SystemColour(28)},
    {QLatin1String("clMenuHighlight"), SystemColour(29)},
    {QLatin1String("clMenuBar"), SystemColour(30)},
};

// The cursor names, as the Qt shapes that show the same.
const TIdent kCursors[] = {
    {QLatin1String("crDefault"), Qt::ArrowCursor},
    {QLatin1String("crNone"), Qt::BlankCursor},
    {QLatin1String("crArrow"), Qt::ArrowCursor},
    {QLatin1String("crCross"), Qt::CrossCursor},
    {QLatin1String("crIBeam"), Qt::IBeamCursor},
    {QLatin1String("crSize"), Qt::SizeAllCursor},
    {QLatin1String("crSizeNESW"), Qt::SizeBDiagCursor},
    {QLatin1String("crSizeNS"), Qt::SizeVerCursor},
    {QLatin1String("crSizeNWSE"), Qt::SizeFDiagCursor},
    {QLatin1String("crSizeWE"), Qt::SizeHorCursor},
    {QLatin1String("crUpArrow"), Qt::UpArrowCursor},
    {QLatin1String("crHourGlass"), Qt::WaitCursor},
    {QLatin1String("crDrag"), Qt::DragCopyCursor},
    {QLatin1String("crNoDrop"), Qt::ForbiddenCursor},
    {QLatin1String("crHSplit"), Qt::SplitHCursor},
    {QLatin1String("crVSplit"), Qt::SplitVCursor},
    {QLatin1String("crMultiDrag"), Qt::DragCopyCursor},
    {QLatin1String("crSQLWait"), Qt::WaitCursor},
    {QLatin1String("crNo"), Qt::ForbiddenCursor},
    {QLatin1String("crAppStart"), Qt::BusyCursor},
    {QLatin1String("crHelp"), Qt::WhatsThisCursor},
    {QLatin1String("crHandPoint"), Qt::PointingHandCursor},
    {QLatin1String("crSizeAll"), Qt::SizeAllCursor},
};

// Searched last by IntegerFromText, after the colours and cursors, so a name added here must not
// already stand in those tables.
const TIdent kCharsets[] = {
    {QLatin1String("ANSI_CHARSET"), 0},         {QLatin1String("DEFAULT_CHARSET"), 1},
    {QLatin1String("SYMBOL_CHARSET"), 2},       {QLatin1String("MAC_CHARSET"), 77},
    {QLatin1String("SHIFTJIS_CHARSET"), 128},   {QLatin1String("HANGEUL_CHARSET"), 129},
    {QLatin1String("JOHAB_CHARSET"), 130},      {QLatin1String("GB2312_CHARSET"), 134},
    {QLatin1String("CHINESEBIG5_CHARSET"), 136}, {QLatin1String("GREEK_CHARSET"), 161},
    {QLatin1String("TURKISH_CHARSET"), 162},    {QLatin1String("VIETNAMESE_CHARSET"), 163},
    {QLatin1String("HEBREW_CHARSET"), 177},     {QLatin1String("ARABIC_CHARSET"), 178},
    {QLatin1String("BALTIC_CHARSET"), 186},     {QLatin1String("RUSSIAN_CHARSET"), 204},
    {QLatin1String("THAI_CHARSET"), 222},       {QLatin1String("EASTEUROPE_CHARSET"), 238},
    {QLatin1String("OEM_CHARSET"), 255},
};

// A linear search that returns the first match, case ignored. The table's length is deduced from
// the array, so a table can grow without a count to maintain.
template <std::size_t N>
std::optional<int> FindIdent(const TIdent (&table)[N], const QString& text)
{
  for (const TIdent& ident : table)
    if (text.compare(ident.name, Qt::CaseInsensitive) == 0)
      return ident.value;
  return std::nullopt;
}

// ---- targets of a path

enum class TCollection { None, Columns, Items, Panels };

// What a path has reached: an object, one of its collections, or one item of
// such a collection.
struct TTarget {
  // Not owned. The target is valid only as long as the object lives.
  QObject* obj = nullptr;
  TCollection collection = TCollection::None;
  // An index of -1 together with a collection means the collection as a whole, as after "Columns"
  // without brackets.
  int index = -1;  // an item of the collection when >= 0
};

// Maps a path segment, already stripped of its brackets, to a collection kind. None means the
// segment must be something else, such as a property.
TCollection CollectionOf(const QString& name)
{
  if (name.compare(QLatin1String("Columns"), Qt::CaseInsensitive) == 0)
    return TCollection::Columns;
  if (name.compare(QLatin1String("Items"), Qt::CaseInsensitive) == 0)
    return TCollection::Items;
  if (name.compare(QLatin1String("Panels"), Qt::CaseInsensitive) == 0)
    return TCollection::Panels;
  return TCollection::None;
}

// Only direct children count, so labels nested in other widgets on the bar are not panels.
// "Panels[1]" is the second QLabel in child order, which need not be the order on screen.
QList<QLabel*> StatusPanels(QStatusBar* bar)
{
  return bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

// The number of items of the object's collection, -1 when it has none of
// that kind.
int CollectionCount(QObject* obj, TCollection collection)
{
  // Zero and -1 differ for StepInto: a view without a model has the collection but no items, while
  // an object of the wrong class has no such collection and ends the path.
  switch (collection) {
  case TCollection::Columns:
    if (auto* view = qobject_cast<QAbstractItemView*>(obj))
      return view->model() ? view->model()->columnCount() : 0;
    return -1;
  case TCollection::Items:
    if (auto* combo = qobject_cast<QComboBox*>(obj))
      return combo->count();
    if (auto* view = qobject_cast<QAbstractItemView*>(obj))
      return view->model() ? view->model()->rowCount() : 0;
    return -1;
  case TCollection::Panels:
    if (auto* bar = qobject_cast<QStatusBar*>(obj))
      return static_cast<int>(StatusPanels(bar).size());
    return -1;
  case TCollection::None:
    break;
  }
  return -1;
}

// "Name" or "Name[12]"; the index is -1 without brackets, and nothing is
// returned for a malformed or negative index.
std::optional<std::pair<QString, int>> SplitIndexedSegment(const QString& segment)
{
  // For "Items[12]" the bracket is at 5 and the size is 9, so mid(6, 2) yields "12" and left(5)
  // yields "Items".
  const qsizetype open = segment.indexOf(u'[');
  if (open < 0)
    return std::make_pair(segment, -1);
  // A bracket at position 0, as in "[3]", would leave an empty name, so it is refused like a
  // missing closing bracket.
  if (!segment.endsWith(u']') || open == 0)
    return std::nullopt;
  bool ok = false;
  const int index = segment.mid(open + 1, segment.size() - open - 2).toInt(&ok);
  // A negative number has to fail here, because -1 already stands for "no brackets" in the
  // callers.
  if (!ok || index < 0)
    return std::nullopt;
  return std::make_pair(segment.left(open), index);
}

// Whether the class that declares the property is one of Qt's.
bool DeclaredByQt(const QMetaProperty& property)
{
  // The enclosing meta object is the class that introduced the property, not the object's own
  // class, so a widget of ours still has its inherited QWidget properties filtered out. The test
  // is the first letter alone: a class of our own whose name starts with "Q" would be filtered as
  // well.
  const QMetaObject* meta = property.enclosingMetaObject();
  return meta && meta->className()[0] == 'Q';
}

// A property our own classes declare. Qt's own (a view's "columnCount", a
// widget's "maximumWidth") are no texts, and a language file read from disk
// must not reach them: one item could make a view allocate two billion
// columns. Qt's widgets answer through the table of ObjectAccess instead.
std::optional<QMetaProperty> FindMetaProperty(const QObject* obj, const QString& name)
{
  const QMetaObject* meta = obj->metaObject();
  // Starting at 0 includes inherited properties, base classes first, so of two names that differ
  // only in case the one declared nearer the base wins.
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    if (DeclaredByQt(property))
      continue;
    if (name.compare(QLatin1String(property.name()), Qt::CaseInsensitive) == 0)
      return property;
  }
  return std::nullopt;
}

// One step of the property path from the target; false when the segment
// does not resolve.
bool StepInto(TTarget& target, const QString& segment)
{
  const auto split = SplitIndexedSegment(segment);
  if (!split)
    return false;
  const auto& [name, index] = *split;
  // A single item is the end of the walk; only the property to set may follow it.
  if (target.index >= 0)
    return false;
  // This makes "Columns.Items[2]" mean the same as "Columns[2]". The index is required here, since
  // "Items" alone would lead nowhere new.
  if (target.collection != TCollection::None) {
    // "Items[i]" of a collection reached before.
    if (CollectionOf(name) != TCollection::Items || index < 0)
      return false;
    if (index >= CollectionCount(target.obj, target.collection))
      return false;
    target.index = index;
    return true;
  }
  const TCollection collection = CollectionOf(name);
  if (collection != TCollection::None) {
    const int count = CollectionCount(target.obj, collection);
    // Without brackets the index is -1 and passes even for an empty collection. For a combo box
    // with three entries "Items" and "Items[2]" resolve and "Items[3]" does not.
    if (count < 0 || index >= count)
      return false;
    target.collection = collection;
    target.index = index;
    return true;
  }
  // Brackets make sense only on the three collection names, so an index on an ordinary property is
  // refused rather than ignored.
  if (index >= 0)
    return false;
  const auto property = FindMetaProperty(target.obj, name);
  // Only a property that holds a QObject pointer can be walked through; strings, numbers and the
  // like can stand only as the last segment.
  if (!property || !property->metaType().flags().testFlag(QMetaType::PointerToQObject))
    return false;
  QObject* child = property->read(target.obj).value<QObject*>();
  if (!child)
    return false;
  // Replaces the whole target, which also resets the collection and index for the next segment.
  target = TTarget{child};
  return true;
}

// A descendant by its object name (case ignored), nearest levels first.
QObject* FindDescendant(QObject* parent, const QString& name)
{
  // A breadth-first search, one list per depth. The parent itself is not tested, and with
  // duplicate names the shallowest object wins, then the earlier one in child order.
  std::vector<QObject*> level{parent};
  while (!level.empty()) {
    std::vector<QObject*> next;
    for (QObject* obj : level)
      for (QObject* child : obj->children()) {
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
          return child;
        next.push_back(child);
      }
    level = std::move(next);
  }
  return nullptr;
}

// ---- setting a property from a text

std::optional<QVariant> ValueForProperty(const QMetaProperty& property, const QString& text)
{
  // Converts by the property's declared type. An empty result means the text does not fit, and
  // WriteMetaProperty then leaves the property alone.
  const QMetaType type = property.metaType();
  if (property.isEnumType()) {
    const QMetaEnum metaEnum = property.enumerator();
    bool ok = false;
    const QByteArray key = text.toUtf8();
    // Flag types accept several keys joined by "|", plain enums exactly one. Keys are matched with
    // their case, unlike the names in the tables above.
    const int value = property.isFlagType() ? metaEnum.keysToValue(key.constData(), &ok)
                                            : metaEnum.keyToValue(key.constData(), &ok);
    if (ok)
      return QVariant(value);
    // A number is taken as it is, without checking that the enum has a key for it.
    if (const auto number = IntegerFromText(text))
      return QVariant(*number);
    return std::nullopt;
  }
  switch (type.id()) {
  case QMetaType::QString:
    return QVariant(text);
  case QMetaType::QStringList:
    return QVariant(SplitTextLines(text));
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::Long:
  case QMetaType::ULong:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Short:
  case QMetaType::UShort: {
    const auto number = IntegerFromText(text);
    if (!number)
      return std::nullopt;
    // The integer is first held as an int and then brought to the property's exact type. For
    // clBtnFace, 0xFF00000F, the int is negative, and the unsigned cast below keeps those bits.
    QVariant value(*number);
    // A TColor is unsigned: the integer's bits as they stand.
    if (type.id() == QMetaType::UInt)
      value = QVariant(static_cast<unsigned>(*number));
    if (!value.convert(type))
      return std::nullopt;
    return value;
  }
  case QMetaType::QCursor: {
    auto shape = FindIdent(kCursors, text);
    if (!shape)
      shape = IntegerFromText(text);
    // The range is checked before the cast to the enum. Qt::LastCursor also shuts out the bitmap
    // and custom shapes, which lie above it and need a picture.
    if (!shape || *shape < 0 || *shape > Qt::LastCursor)
      return std::nullopt;
    return QVariant::fromValue(QCursor(static_cast<Qt::CursorShape>(*shape)));
  }
  case QMetaType::QColor: {
    const auto colour = IntegerFromText(text);
    if (!colour)
      return std::nullopt;
    return QVariant::fromValue(color::ToQColor(static_cast<TColor>(*colour)));
  }
  default:
    break;
  }
  // Other types, such as bool or double, depend on QVariant's own conversion from a string; a type
  // it cannot produce from text is refused.
  QVariant value(text);
  if (!value.convert(type))
    return std::nullopt;
  return value;
}

// Cursors count as equal when their shapes match, whatever else the two QCursor objects hold;
// other values use QVariant's comparison.
bool SameValue(const QVariant& a, const QVariant& b)
{
  if (a.metaType().id() == QMetaType::QCursor && b.metaType().id() == QMetaType::QCursor)
    return a.value<QCursor>().shape() == b.value<QCursor>().shape();
  return a == b;
}

bool WriteMetaProperty(QObject* obj, const QMetaProperty& property, const QString& text,
                       bool* changed)
{
  if (!property.isWritable())
    return false;
  // Read before the write, since afterwards the old value is gone and the change could not be
  // told.
  const QVariant old = property.read(obj);
  const auto value = ValueForProperty(property, text);
  if (!value || !property.write(obj, *value))
    return false;
  // The property is read again instead of comparing with the requested value, because a setter may
  // adjust it. If it ends up at the old value, nothing changed.
  if (changed)
    *changed = !SameValue(old, property.read(obj));
  return true;
}

// The way a text reaches one property of an object; `key` tells apart two
// names that reach the same property.
struct TTextAccess {
  // BuildObject compares these keys so that one text does not become two items.
  QString key;
  std::function<QVariant()> read;
  // Returns whether the text was accepted; `changed` may be null when the caller does not care.
  std::function<bool(const QString& text, bool* changed)> write;
};

TTextAccess MetaAccess(QObject* obj, const QMetaProperty& property)
{
  return TTextAccess{QLatin1String(property.name()), [obj, property] { return property.read(obj); },
                     [obj, property](const QString& text, bool* changed) {
                       return WriteMetaProperty(obj, property, text, changed);
                     }};
}

std::optional<TTextAccess> NamedAccess(QObject* obj, const char* qtName)
{
  // Looks up Qt's own properties by exact, case-sensitive name, past the filter in
  // FindMetaProperty. That is acceptable because the names come from the fixed lists in
  // ObjectAccess and not from a language file.
  const int index = obj->metaObject()->indexOfProperty(qtName);
  if (index < 0)
    return std::nullopt;
  return MetaAccess(obj, obj->metaObject()->property(index));
}

// Wraps a list of lines as one text: the text is split on writing, and the change is judged
// against the lines read before. `read` is copied into both closures because the writer needs the
// old state too.
TTextAccess LinesAccess(QString key, std::function<QStringList()> read,
                        std::function<void(const QStringList&)> write)
{
  return TTextAccess{std::move(key), [read] { return QVariant(read()); },
                     [read, write](const QString& text, bool* changed) {
                       const QStringList old = read();
                       const QStringList lines = SplitTextLines(text);
                       write(lines);
                       if (changed)
                         *changed = old != lines;
                       return true;
                     }};
}

// The single-string counterpart of LinesAccess. The change is old text against requested text,
// with no second read.
TTextAccess PlainAccess(QString key, std::function<QString()> read,
                        std::function<void(const QString&)> write)
{
  return TTextAccess{std::move(key), [read] { return QVariant(read()); },
                     [read, write](const QString& text, bool* changed) {
                       const QString old = read();
                       write(text);
                       if (changed)
                         *changed = old != text;
                       return true;
                     }};
}

// A widget that is a page of a tab widget: its caption is the tab's text.
QTabWidget* TabWidgetOfPage(QObject* obj)
{
  auto* page = qobject_cast<QWidget*>(obj);
  if (!page || !page->parentWidget())
    return nullptr;
  // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
  // grandparent. The indexOf test excludes other widgets that merely sit at that depth.
  auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
  return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

std::optional<TTextAccess> ItemsAccess(QObject* obj)
{
  if (auto* combo = qobject_cast<QComboBox*>(obj)) {
    return LinesAccess(
        QStringLiteral("items"),
        [combo] {
          QStringList lines;
          for (int i = 0; i < combo->count(); ++i)
            lines.append(combo->itemText(i));
          return lines;
        },
        [combo](const QStringList& lines) {
          // Texts are replaced in place, so that the chosen item stays.
          const int common = std::min(combo->count(), static_cast<int>(lines.size()));
          for (int i = 0; i < common; ++i)
            combo->setItemText(i, lines.at(i));
          // Surplus entries go from the end, so the indexes of those already renamed stay valid.
          // Going from five entries to three lines renames 0 to 2, then removes 4 and 3.
          while (combo->count() > lines.size())
            combo->removeItem(combo->count() - 1);
          for (qsizetype i = combo->count(); i < lines.size(); ++i)
            combo->addItem(lines.at(i));
        });
  }
  if (auto* view = qobject_cast<QAbstractItemView*>(obj)) {
    // The model is captured now, not looked up again when the closures run, so the access must not
    // be kept across a change of model.
    QAbstractItemModel* model = view->model();
    if (!model)
      return std::nullopt;
    return LinesAccess(
        QStringLiteral("items"),
        [model] {
          QStringList lines;
          for (int i = 0; i < model->rowCount(); ++i)
            lines.append(model->data(model->index(i, 0)).toString());
          return lines;
        },
        [model](const QStringList& lines) {
          // Only top-level rows and their first column take part, so children in a tree and
          // further columns are left as they are.
          const int common = std::min(model->rowCount(), static_cast<int>(lines.size()));
          for (int i = 0; i < common; ++i)
            model->setData(model->index(i, 0), lines.at(i));
          if (model->rowCount() > lines.size())
            model->removeRows(static_cast<int>(lines.size()),
                              model->rowCount() - static_cast<int>(lines.size()));
          // Counted afresh after the removal. With two rows and four lines, rows 2 and 3 are
          // inserted and then filled; they must exist before setData can address them, hence the
          // test of insertRows.
          const int first = model->rowCount();
          if (first < lines.size() &&
              model->insertRows(first, static_cast<int>(lines.size()) - first))
            for (qsizetype i = first; i < lines.size(); ++i)
              model->setData(model->index(static_cast<int>(i), 0), lines.at(i));
        });
  }
  return std::nullopt;
}

// The property an object's name stands for: a declared one (case ignored),
// else what the Qt widgets show for "Caption", "Hint", "Text", "Items" and
// "Title".
std::optional<TTextAccess> ObjectAccess(QObject* obj, const QString& name)
{
  // Declared properties come first, so a widget of ours that declares "Caption" overrides the
  // table below.
  if (const auto property = FindMetaProperty(obj, name))
    return MetaAccess(obj, *property);
  const auto is = [&name](const char* logical) {
    return name.compare(QLatin1String(logical), Qt::CaseInsensitive) == 0;
  };
  auto* widget = qobject_cast<QWidget*>(obj);
  if (is("Caption")) {
    // Tested before the page's own properties: a group box used as a tab page has a title too, but
    // its "Caption" is the tab's text.
    if (QTabWidget* tabs = TabWidgetOfPage(obj)) {
      auto* page = static_cast<QWidget*>(obj);
      return PlainAccess(
          QStringLiteral("tabText"), [tabs, page] { return tabs->tabText(tabs->indexOf(page)); },
          [tabs, page](const QString& text) { tabs->setTabText(tabs->indexOf(page), text); });
    }
    // "text" serves labels, buttons and actions, "title" group boxes and menus. The first that
    // exists decides.
    for (const char* qtName : {"text", "title"})
      if (auto access = NamedAccess(obj, qtName))
        return access;
    // Every QWidget has a windowTitle, but it shows only on a window, so an embedded widget gets
    // no caption from it.
    if (widget && widget->isWindow())
      return NamedAccess(obj, "windowTitle");
    return std::nullopt;
  }
  if (is("Hint")) {
    // An action's hint is written to both the tool tip and the status tip, while reading and the
    // change test look at the tool tip alone.
    if (auto* action = qobject_cast<QAction*>(obj)) {
      return PlainAccess(QStringLiteral("toolTip"), [action] { return action->toolTip(); },
                         [action](const QString& text) {
                           action->setToolTip(text);
                           action->setStatusTip(text);
                         });
    }
    return widget ? NamedAccess(obj, "toolTip") : std::nullopt;
  }
  if (is("Text")) {
    // "plainText" covers the multi-line editors, which have no "text" property.
    for (const char* qtName : {"text", "plainText"})
      if (auto access = NamedAccess(obj, qtName))
        return access;
    return std::nullopt;
  }
  if (is("Items"))
    return ItemsAccess(obj);
  if (is("Title")) {
    if (auto access = NamedAccess(obj, "title"))
      return access;
    if (widget && widget->isWindow())
      return NamedAccess(obj, "windowTitle");
  }
  return std::nullopt;
}

// "Caption" and "Text" of an item set its text, "Hint" its tool tip.
std::optional<TTextAccess> ItemAccess(const TTarget& target, const QString& name)
{
  // Qt::DisplayRole is 0, so "no role" has to be negative.
  int role = -1;
  if (name.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0 ||
      name.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0)
    role = Qt::DisplayRole;
  else if (name.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0)
    role = Qt::ToolTipRole;
  if (role < 0 || target.index < 0)
    return std::nullopt;
  const int i = target.index;
  // The count was checked on the way; the collection may have changed since.
  if (i >= CollectionCount(target.obj, target.collection))
    return std::nullopt;
  // Gives "item0" for the text and "item3" for the tool tip.
  const QString key = QStringLiteral("item%1").arg(role);
  switch (target.collection) {
  case TCollection::Columns: {
    // The cast and the model need no null test: CollectionCount gave more than `i` above, which it
    // does for columns only when the object is a view with a model.
    QAbstractItemModel* model = qobject_cast<QAbstractItemView*>(target.obj)->model();
    return PlainAccess(
        key, [model, i, role] { return model->headerData(i, Qt::Horizontal, role).toString(); },
        [model, i, role](const QString& text) { model->setHeaderData(i, Qt::Horizontal, text, role); });
  }
  case TCollection::Items: {
    if (auto* combo = qobject_cast<QComboBox*>(target.obj))
      return PlainAccess(
          key, [combo, i, role] { return combo->itemData(i, role).toString(); },
          [combo, i, role](const QString& text) { combo->setItemData(i, text, role); });
    // Not a combo box, so the count above can only have come from a view with a model.
    QAbstractItemModel* model = qobject_cast<QAbstractItemView*>(target.obj)->model();
    return PlainAccess(
        key, [model, i, role] { return model->data(model->index(i, 0), role).toString(); },
        [model, i, role](const QString& text) { model->setData(model->index(i, 0), text, role); });
  }
  case TCollection::Panels: {
    QLabel* label = StatusPanels(qobject_cast<QStatusBar*>(target.obj)).at(i);
    if (role == Qt::ToolTipRole)
      return PlainAccess(key, [label] { return label->toolTip(); },
                         [label](const QString& text) { label->setToolTip(text); });
    return PlainAccess(key, [label] { return label->text(); },
                       [label](const QString& text) { label->setText(text); });
  }
  case TCollection::None:
    break;
  }
  return std::nullopt;
}

// Chooses by how far the path got. A collection without an index has no text of its own, so
// "Columns.Caption" is refused; a final "Items" is not walked into and reaches ObjectAccess as a
// property.
std::optional<TTextAccess> TargetAccess(const TTarget& target, const QString& name)
{
  if (target.index >= 0)
    return ItemAccess(target, name);
  if (target.collection != TCollection::None)
    return std::nullopt;
  return ObjectAccess(target.obj, name);
}

// ---- building

const char* const kBuildProperties[] = {"Caption", "Hint", "Items", "Text", "Title"};

// Only strings and string lists count as texts; a "Text" or "Title" property of another type
// yields no item. A list becomes one text with a CR LF between its lines.
std::optional<QString> TextOf(const QVariant& value)
{
  if (value.metaType().id() == QMetaType::QString)
    return value.toString();
  if (value.metaType().id() == QMetaType::QStringList)
    return value.toStringList().join(QLatin1String("\r\n"));
  return std::nullopt;
}

void BuildObject(TLanguage& language, const QString& path, QObject* obj)
{
  const bool isAction = qobject_cast<QAction*>(obj) != nullptr;
  QStringList reached;
  for (const char* name : kBuildProperties) {
    const auto access = ObjectAccess(obj, QLatin1String(name));
    // Two names can lead to one property: on a label both "Caption" and "Text" reach "text". The
    // first in kBuildProperties wins, so the item is called "Caption" and "Text" is skipped.
    if (!access || reached.contains(access->key))
      continue;
    reached.append(access->key);
    const auto text = TextOf(access->read());
    // An action keeps its empty texts as items, so that a translation can still supply them.
    if (!text || (text->isEmpty() && !isAction))
      continue;
    TLangItem* item = language.Add(path + u'.' + QLatin1String(name));
    item->SetCaption(kReferenceLanguage.toString(), *text);
  }
}

// Adds the object's own items before those of its children, so the unit follows the tree from
// parent to child.
void BuildChildren(TLanguage& language, const QString& prefix, QObject* obj)
{
  const QString name = obj->objectName();
  // Objects without a name, and Qt's own parts of a widget, hold no items
  // of their own; their named descendants still do.
  const bool transparent = name.isEmpty() || name.startsWith(QLatin1String("qt_"));
  // With prefix "Form", a button "BtnOk" inside an unnamed container becomes "Form.BtnOk". The
  // path still resolves later, because FindDescendant searches through all levels.
  const QString path = transparent ? prefix : prefix + u'.' + name;
  if (!transparent)
    BuildObject(language, path, obj);
  for (QObject* child : obj->children())
    BuildChildren(language, path, child);
}

}  // namespace

// Tries the hexadecimal form, then decimal, then the name tables, and returns the first that fits.
// Surrounding blanks are ignored.
std::optional<int> IntegerFromText(const QString& AText)
{
  const QString text = AText.trimmed();
  if (text.isEmpty())
    return std::nullopt;
  bool ok = false;
  if (text.startsWith(u'#')) {
    // "#" and up to eight hexadecimal digits: the 32 bits as they stand.
    const QStringView digits = QStringView(text).mid(1);
    // The sign is tested by hand because a number parser may accept one, and the size limit keeps
    // the value within 32 bits. "#FF" gives 255 and "#FFFFFFFF" gives -1.
    if (digits.isEmpty() || digits.size() > 8 || digits.startsWith(u'-') || digits.startsWith(u'+'))
      return std::nullopt;
    const unsigned value = digits.toUInt(&ok, 16);
    return ok ? std::optional<int>(static_cast<int>(value)) : std::nullopt;
  }
  // A decimal number beyond the range of int fails here, matches no name below and so yields
  // nothing.
  const int value = text.toInt(&ok, 10);
  if (ok)
    return value;
  if (const auto colour = FindIdent(kColours, text))
    return colour;
  if (const auto cursor = FindIdent(kCursors, text))
    return cursor;
  return FindIdent(kCharsets, text);
}

bool ApplyTranslationItem(QObject* ARoot, const QString& AName, const QString& AText,
                          bool* AChanged)
{
  // Cleared before the first return, so the caller gets a defined value on failure too.
  if (AChanged)
    *AChanged = false;
  if (!ARoot)
    return false;
  QString rest = AName;
  const QString rootName = ARoot->objectName();
  // Removes a leading root name, so for a root "Form" the name "Form.GrpLayout.Caption" becomes
  // "GrpLayout.Caption". The dot must follow directly, or "Form1.Caption" would be cut as well;
  // the size test comes first because it guards at().
  if (!rootName.isEmpty() && rest.size() > rootName.size() && rest.at(rootName.size()) == u'.' &&
      rest.startsWith(rootName, Qt::CaseInsensitive))
    rest.remove(0, rootName.size() + 1);

  QObject* current = ARoot;
  // Consumes segments as long as they name descendants, each searched below the one before. The
  // last segment has no dot after it and is therefore not taken for an object, and a leading dot
  // stops the loop at once.
  for (qsizetype dot; (dot = rest.indexOf(u'.')) > 0;) {
    QObject* child = FindDescendant(current, rest.left(dot));
    if (!child)
      break;
    current = child;
    rest.remove(0, dot + 1);
  }
  // Turns ".Caption" into "Caption", which then addresses the object reached so far, the root if
  // no segment was consumed.
  if (rest.startsWith(u'.'))
    rest.remove(0, 1);
  TTarget target{current};
  // The remaining segments but the last are properties or collections. In
  // "List.Columns[2].Caption" the loop above has found "List", this one steps to column 2, and
  // "Caption" is left to be set.
  for (qsizetype dot; (dot = rest.indexOf(u'.')) >= 0;) {
    if (!StepInto(target, rest.left(dot)))
      return false;
    rest.remove(0, dot + 1);
  }
  // A name that ends in a dot has no property to set.
  if (rest.isEmpty())
    return false;
  const auto access = TargetAccess(target, rest);
  return access && access->write(AText, AChanged);
}

void TranslateToDefault(TLanguage& ALanguage, QObject* ARoot, TLanguage* AGeneral)
{
  if (!ARoot)
    return;
  // The general unit goes first so that this unit's items overwrite it where both address the same
  // property. The null argument ends the recursion after one level.
  if (AGeneral && AGeneral != &ALanguage)
    TranslateToDefault(*AGeneral, ARoot, nullptr);
  for (int i = 0; i < ALanguage.ItemCount(); ++i) {
    TLangItem* item = ALanguage.Item(i);
    const QString& name = item->Name();
    // Text variables begin with "*" and are set elsewhere.
    if (name.isEmpty() || item->IsComment() || !(name.front() == u'.' || name.front().isLetter()))
      continue;
    bool changed = false;
    // An item that does not resolve on this root is skipped, not treated as an error, since a
    // general unit may hold names that this tree lacks.
    if (!ApplyTranslationItem(ARoot, name, item->ActiveCaption(), &changed))
      continue;
    // The marks are only raised here, never cleared, so they add up when a unit is applied to
    // several roots.
    item->SetUsed(true);
    if (changed)
      item->SetChangedVal(true);
  }
}

// ApplyTranslationItem strips the first segment only if it equals the root's object name, so
// ARootName should match that name if the items are to be applied to the same tree.
void BuildLanguageItems(TLanguage& ALanguage, const QString& ARootName, QObject* ARoot)
{
  if (!ARoot)
    return;
  // The root is handled directly and not through BuildChildren, so it gets its items under
  // ARootName even when its own object name is empty.
  BuildObject(ALanguage, ARootName, ARoot);
  for (QObject* child : ARoot->children())
    BuildChildren(ALanguage, ARootName, child);
}
