#pragma once
// The main window's QActions, menus, pop-ups and tool bar, built from the
// action table, and the states the rules computed applied to them.
#include "app/logic/action_states.h"
#include "app/logic/action_table.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QStringList>

#include <array>
#include <functional>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QWidget;
class TToolBar;
class TToolButton;

class TMainActions : public QObject {
  Q_OBJECT
 public:
  // The glyph of a row; none by default.
  using TGlyphSource = std::function<QIcon(const TActionRow&)>;

  // Every action is made and added to the window, so that its shortcuts
  // work wherever it is placed.
  explicit TMainActions(QWidget* AWindow, const TGlyphSource& AGlyphs = {});

  [[nodiscard]] QAction* Action(TActionId AId) const { return FActions[std::size_t(AId)]; }
  [[nodiscard]] QAction* Action(std::string_view AName) const;
  [[nodiscard]] QActionGroup* SortGroup() const { return FSortGroup; }

  // Connects each action to the slot of the target its row names; returns
  // the handlers the target lacks.
  QStringList Bind(QObject* ATarget);

  void BuildMainMenu(QMenuBar* ABar);
  QMenu* BuildPopup(std::span<const TMenuEntry> AEntries, QWidget* AParent, const QString& AName);
  void BuildToolBar(TToolBar* ABar);

  // The first sub-menu or place of the name (the main menu's, where it has one).
  [[nodiscard]] QMenu* Menu(const char* AName) const;
  [[nodiscard]] QList<QMenu*> Menus(const char* AName) const { return FMenus.value(AName); }
  [[nodiscard]] TToolButton* Button(const char* AName) const { return FButtons.value(AName); }
  [[nodiscard]] QMenu* PageSelectMenu() const { return FPageSelectMenu; }

  // What changed since the last call: visibility, enabled state, the check
  // where the rules give one, shortcuts taken away and put back.
  void Apply(const TActionStates& AStates);
  // The pop-ups' copies of a sub-menu take the main menu's caption.
  void CopyMenuCaptions();
  // The scale action of the view's set scale gets the check, the others lose it.
  void UpdateScaleChecks(double ASetScale);
  // The page menu holds an item per page, captioned 1 .. n and carrying
  // its page 0 .. n-1; surplus items at the end go.
  void FillPageSelectMenu(int AImgCount);
  // The page button shows the page number, drawn in its glyph.
  void UpdatePageButton(int APageNumber);

 signals:
  // An item of the page menu was chosen.
  void PageSelected(int APage);

 private:
  void Fill(QMenu* AMenu, std::span<const TMenuEntry> AEntries);
  QMenu* SubMenu(QWidget* AParent, const TMenuEntry& AEntry);

  QWidget* FWindow;
  std::array<QAction*, kActionCount> FActions{};
  std::array<bool, kActionCount> FShortcutsOn{};
  QActionGroup* FSortGroup = nullptr;
  QHash<QString, QList<QMenu*>> FMenus;
  QHash<QString, TToolButton*> FButtons;
  TToolBar* FToolBar = nullptr;
  QMenu* FPageSelectMenu = nullptr;
};
