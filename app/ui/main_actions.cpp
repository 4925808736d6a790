/*
 * Makes one QAction per table row and puts that same object into every menu, pop-up and tool bar
 * that names it, so a state set once shows everywhere. The constructor fills FActions, from which
 * the building methods, Bind and Apply take their actions. While menus and buttons are built they
 * are recorded by name in FMenus and FButtons, and Apply later walks both to show or hide them.
 * The main menu has to be built before the pop-ups, because the first menu recorded under a name
 * is the one Menu returns and CopyMenuCaptions copies from.
 */
#include "app/ui/main_actions.h"

#include "app/ui/action_bitmaps.h"
#include "app/ui/tool_bar.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPainter>
#include <QWidget>

#include <optional>

namespace {

// Zero combinations are empty slots and are skipped, so a row without keys gives an empty list.
// Apply calls this again to put back shortcuts it took away.
QList<QKeySequence> ShortcutsOf(const TActionRow& ARow)
{
  QList<QKeySequence> keys;
  for (QKeyCombination key : ARow.Shortcuts)
    if (key.toCombined() != 0)
      keys.append(QKeySequence(key));
  return keys;
}

}  // namespace

TMainActions::TMainActions(QWidget* AWindow, const TGlyphSource& AGlyphs)
    : QObject(AWindow), FWindow(AWindow)
{
  InitActionBitmaps();
  FSortGroup = new QActionGroup(this);
  // At most one action of the group is checked, and unchecking that one is allowed, so the group
  // may also have none.
  FSortGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (const TActionRow& row : ActionTable()) {
    auto* action = new QAction(QString::fromUtf8(row.Caption), AWindow);
    action->setObjectName(QLatin1String(row.Name));
    action->setShortcuts(ShortcutsOf(row));
    action->setCheckable(row.Checkable);
    if (AGlyphs)
      action->setIcon(AGlyphs(row));
    if (row.RadioGroup > 0)
      FSortGroup->addAction(action);
    AWindow->addAction(action);
    FActions[std::size_t(row.Id)] = action;
    // Matches the shortcuts just set, so the first Apply touches them only for rows whose state
    // turns them off.
    FShortcutsOn[std::size_t(row.Id)] = true;
  }
}

QAction* TMainActions::Action(std::string_view AName) const
{
  const TActionRow* row = FindActionRow(AName);
  return row ? Action(row->Id) : nullptr;
}

// Handlers are found by name through the meta-object, so they must be slots or invokable methods
// without parameters. Each call connects anew: binding the same target twice would run its
// handlers twice per trigger.
QStringList TMainActions::Bind(QObject* ATarget)
{
  QStringList missing;
  const QMetaObject* meta = ATarget->metaObject();
  const QMetaMethod triggered = QMetaMethod::fromSignal(&QAction::triggered);
  for (const TActionRow& row : ActionTable()) {
    const int index = meta->indexOfMethod(QByteArray(row.Handler) + "()");
    if (index < 0) {
      missing.append(QLatin1String(row.Handler));
      continue;
    }
    // A signal's extra arguments are dropped for a slot that takes none.
    connect(Action(row.Id), triggered, ATarget, meta->method(index));
  }
  // Several rows may name the same handler; a lacking one is reported once.
  missing.removeDuplicates();
  return missing;
}

QMenu* TMainActions::SubMenu(QWidget* AParent, const TMenuEntry& AEntry)
{
  auto* menu = new QMenu(QString::fromUtf8(AEntry.Caption ? AEntry.Caption : ""), AParent);
  menu->setObjectName(QLatin1String(AEntry.Name));
  // Sub-menus of one name collect here in the order they are built, which decides which of them
  // counts as the first.
  FMenus[QLatin1String(AEntry.Name)].append(menu);
  return menu;
}

void TMainActions::Fill(QMenu* AMenu, std::span<const TMenuEntry> AEntries)
{
  for (const TMenuEntry& e : AEntries) {
    switch (e.Kind) {
      case TMenuKind::Action:
        AMenu->addAction(Action(e.Name));
        break;
      case TMenuKind::Separator:
        AMenu->addSeparator();
        break;
      case TMenuKind::SubMenu:
      // A place is built and recorded like a sub-menu, so Menu finds it by name even when it is
      // not inserted below.
      case TMenuKind::Place: {
        QMenu* sub = SubMenu(AMenu, e);
        Fill(sub, e.Children);
        // The recent files are no menu of their own: the list inserts them
        // before Exit.
        if (std::string_view(e.Name) == kPlaceRecentFiles)
          break;
        AMenu->addMenu(sub);
        break;
      }
      // The menu hangs on the action, which has only one, so the first place that needs it builds
      // it and later ones reuse it. Its parent is the window and not AMenu, so it does not go when
      // one of the menus showing it is deleted.
      case TMenuKind::ActionMenu: {
        QAction* parent = Action(e.Name);
        auto* sub = qobject_cast<QMenu*>(parent->menu<QMenu*>());
        if (!sub) {
          sub = SubMenu(FWindow, {TMenuKind::SubMenu, e.Name, e.Caption});
          Fill(sub, e.Children);
          parent->setMenu(sub);
        }
        AMenu->addAction(parent);
        break;
      }
      // Drop-downs are built by BuildToolBar only.
      case TMenuKind::DropDown:
        break;
    }
  }
}

void TMainActions::BuildMainMenu(QMenuBar* ABar)
{
  for (const TMenuEntry& top : MainMenuEntries()) {
    QMenu* menu = SubMenu(ABar, top);
    Fill(menu, top.Children);
    ABar->addMenu(menu);
  }
}

QMenu* TMainActions::BuildPopup(std::span<const TMenuEntry> AEntries, QWidget* AParent,
                                const QString& AName)
{
  auto* menu = new QMenu(AParent);
  menu->setObjectName(AName);
  Fill(menu, AEntries);
  // The raw pointer stays in FMenus and nothing here takes it out, so the pop-up must live as long
  // as Apply or CopyMenuCaptions may be called.
  FMenus[AName].append(menu);
  return menu;
}

void TMainActions::BuildToolBar(TToolBar* ABar)
{
  FToolBar = ABar;
  for (const TMenuEntry& e : ToolBarEntries()) {
    switch (e.Kind) {
      case TMenuKind::Action:
        // The first three characters of the name give way to "Tb": ActScaleFit would become
        // TbScaleFit. These buttons are not put into FButtons, so Button does not find them.
        ABar->AddBtnByAction(Action(e.Name))->setObjectName(QStringLiteral("Tb") + QLatin1String(e.Name + 3));
        break;
      case TMenuKind::Separator: {
        // Separators are recorded as buttons because they have no action to follow; Apply shows or
        // hides them by name.
        TToolButton* gap = ABar->AddBtnByAction(nullptr);
        gap->setObjectName(QLatin1String(e.Name));
        FButtons.insert(QLatin1String(e.Name), gap);
        break;
      }
      case TMenuKind::DropDown: {
        TToolButton* button = nullptr;
        // A name found in the action table gives a button for that action; any other name gets a
        // button of its own with the page menu, which FillPageSelectMenu fills later.
        if (QAction* action = Action(e.Name)) {
          // The export button: its menu is the action's.
          if (!action->menu<QMenu*>()) {
            QMenu* sub = SubMenu(FWindow, {TMenuKind::SubMenu, e.Name, e.Caption});
            Fill(sub, e.Children);
            action->setMenu(sub);
          }
          // The button opens its action's menu.
          button = ABar->AddBtnByAction(action);
        } else {
          button = ABar->AddBtn(new TToolButton(ABar));
          button->setText(QString::fromUtf8(e.Caption));
          button->setToolTip(QString::fromUtf8(e.Caption));
          FPageSelectMenu = new QMenu(button);
          FPageSelectMenu->setObjectName(QStringLiteral("PopPageSelect"));
          button->setMenu(FPageSelectMenu);
        }
        button->setObjectName(QLatin1String(e.Name));
        button->SetWholeDropDown(true);
        FButtons.insert(QLatin1String(e.Name), button);
        break;
      }
      default:
        break;
    }
  }
}

QMenu* TMainActions::Menu(const char* AName) const
{
  const QList<QMenu*> menus = FMenus.value(QLatin1String(AName));
  return menus.isEmpty() ? nullptr : menus.first();
}

void TMainActions::Apply(const TActionStates& AStates)
{
  for (const TActionRow& row : ActionTable()) {
    QAction* action = Action(row.Id);
    const TActionState& state = AStates[row.Id];
    if (action->isVisible() != state.Visible)
      action->setVisible(state.Visible);
    if (action->isEnabled() != state.Enabled)
      action->setEnabled(state.Enabled);
    // Without a value in Checked the action keeps the check it has.
    if (state.Checked && action->isChecked() != *state.Checked)
      action->setChecked(*state.Checked);
    // The flag is remembered because the action cannot tell: a row without keys has an empty
    // shortcut list in both states.
    bool& on = FShortcutsOn[std::size_t(row.Id)];
    if (on != state.ShortcutsOn) {
      on = state.ShortcutsOn;
      action->setShortcuts(on ? ShortcutsOf(row) : QList<QKeySequence>());
    }
  }
  for (auto it = FMenus.cbegin(); it != FMenus.cend(); ++it) {
    // An action's menu shows with its action.
    if (FindActionRow(it.key().toStdString()))
      continue;
    const bool shows = AStates.Shows(it.key().toStdString());
    // Every copy recorded under the name follows the same answer, in the main menu and in the
    // pop-ups.
    for (QMenu* menu : it.value())
      if (menu->menuAction()->isVisible() != shows)
        menu->menuAction()->setVisible(shows);
  }
  if (FToolBar) {
    for (auto it = FButtons.cbegin(); it != FButtons.cend(); ++it) {
      if (FindActionRow(it.key().toStdString()))
        continue;  // follows its action
      const bool shows = AStates.Shows(it.key().toStdString());
      if (FToolBar->BtnVisible(it.value()) != shows)
        FToolBar->SetBtnVisible(it.value(), shows);
    }
  }
}

void TMainActions::CopyMenuCaptions()
{
  for (auto it = FMenus.cbegin(); it != FMenus.cend(); ++it) {
    const QList<QMenu*>& menus = it.value();
    for (int i = 1; i < menus.size(); ++i)
      menus[i]->setTitle(menus.first()->title());
  }
}

// A scale that matches no action gives an empty optional, which equals none of the four ids, so
// all checks go. Setting a check emits toggled but not triggered, so the slots connected by Bind
// do not run.
void TMainActions::UpdateScaleChecks(double ASetScale)
{
  const std::optional<TActionId> checked = ScaleActionOf(ASetScale);
  for (TActionId id : {TActionId::ActScaleFit, TActionId::ActScale50, TActionId::ActScale100,
                       TActionId::ActScale200}) {
    const bool on = checked == id;
    if (Action(id)->isChecked() != on)
      Action(id)->setChecked(on);
  }
}

void TMainActions::FillPageSelectMenu(int AImgCount)
{
  if (!FPageSelectMenu)
    return;
  QList<QAction*> items = FPageSelectMenu->actions();
  // Existing items are kept and only the difference is made: going from 3 pages to 5 adds "4" and
  // "5" with data 3 and 4.
  for (int n = int(items.size()) + 1; n <= AImgCount; ++n) {
    QAction* item = FPageSelectMenu->addAction(QString::number(n));
    item->setData(n - 1);
    connect(item, &QAction::triggered, this, [this, item] { emit PageSelected(item->data().toInt()); });
  }
  items = FPageSelectMenu->actions();
  // Going from 5 pages to 2 deletes the items at 4, 3 and 2; a negative count empties the menu.
  // Deleting an action also removes it from the menu and ends its connection.
  for (qsizetype i = items.size() - 1; i >= std::max(0, AImgCount); --i)
    delete items[i];
}

void TMainActions::UpdatePageButton(int APageNumber)
{
  TToolButton* button = Button(kPageSelectButton);
  // A button never drawn has no such property and reads as 0, so page 0 draws nothing on it.
  if (!button || button->property("PageNumber").toInt() == APageNumber)
    return;
  button->setProperty("PageNumber", APageNumber);
  const QSize size = button->iconSize().isValid() ? button->iconSize() : QSize(16, 16);
  QImage glyph(size, QImage::Format_ARGB32);
  glyph.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image is turned into a pixmap.
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = button->font();
    font.setBold(true);
    // A 16 pixel high icon gets 12 pixel digits; tiny icons stop at 6.
    font.setPixelSize(std::max(6, size.height() - 4));
    painter.setFont(font);
    painter.setPen(button->palette().color(QPalette::ButtonText));
    painter.drawText(QRect(QPoint(1, 1), size - QSize(2, 2)), Qt::AlignCenter,
                     QString::number(APageNumber));
  }
  button->setText(QString::number(APageNumber));
  button->setIcon(QIcon(QPixmap::fromImage(glyph)));
}
