// The component and property path walker: each input line is an item,
// "name=text", applied to a fixed tree of our own components and a few of
// Qt's widgets, as language editing applies the items of a language file
// read from disk. The text is also read as an integer text.
#include "core/language/component_translator.h"
#include "fuzz/fuzz_target.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QStatusBar>
#include <QStringList>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstdlib>
#include <memory>

class TFuzzComponent : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption MEMBER FCaption)
  Q_PROPERTY(QString BtnCaption MEMBER FBtnCaption)
  Q_PROPERTY(int Tag MEMBER FTag)
  Q_PROPERTY(unsigned Color MEMBER FColor)
  Q_PROPERTY(QStringList Lines MEMBER FLines)
  Q_PROPERTY(bool Visible MEMBER FVisible)
  Q_PROPERTY(QObject* TextFont READ TextFont)
public:
  explicit TFuzzComponent(const QString& name, QObject* parent = nullptr) : QObject(parent)
  {
    setObjectName(name);
  }
  QObject* TextFont() { return FFont.get(); }

  QString FCaption;
  QString FBtnCaption;
  int FTag = 0;
  unsigned FColor = 0;
  QStringList FLines;
  bool FVisible = false;
  std::unique_ptr<QObject> FFont = std::make_unique<QObject>();
};

namespace {

void Application()
{
  static int argc = 1;
  static char name[] = "component_translator_fuzz";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  (void)app;
}

// A form of our own components with a window of Qt widgets in it, made
// anew per input so that one input's changes do not steer the next.
struct TTree {
  TTree()
  {
    form.FFont->setObjectName("Font");
    auto* panel = new TFuzzComponent("GrpLayout", &form);
    new TFuzzComponent("BtnOk", panel);
    new TFuzzComponent("LbCaption", &form);
    auto* window = new QWidget;
    windowOwner.reset(window);
    window->setObjectName("Window");
    new TFuzzComponent("Holder", window);
    auto* button = new QPushButton("OK", window);
    button->setObjectName("BtnCancel");
    auto* combo = new QComboBox(window);
    combo->setObjectName("CobKind");
    combo->addItems({"one", "two"});
    auto* list = new QTreeWidget(window);
    list->setObjectName("LvFiles");
    list->setHeaderLabels({"a", "b"});
    list->addTopLevelItem(new QTreeWidgetItem(QStringList{"row"}));
    auto* status = new QStatusBar(window);
    status->setObjectName("StatusBar");
    status->addWidget(new QLabel("p0"));
    auto* tabs = new QTabWidget(window);
    tabs->setObjectName("PageControl");
    auto* page = new QWidget;
    page->setObjectName("TsGeneral");
    tabs->addTab(page, "General");
  }

  TFuzzComponent form{"MainForm"};
  std::unique_ptr<QWidget> windowOwner;
};

}  // namespace

PICROVA_FUZZ_TARGET(bytes)
{
  Application();
  TTree tree;
  QObject* window = tree.windowOwner.get();
  const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
  for (const QString& line : lines) {
    const qsizetype equal = line.indexOf(u'=');
    const QString name = equal < 0 ? line : line.left(equal);
    const QString text = equal < 0 ? QString() : line.mid(equal + 1);
    (void)IntegerFromText(text);
    bool changed = false;
    ApplyTranslationItem(&tree.form, name, text, &changed);
    ApplyTranslationItem(window, name, text, &changed);
  }
}

#include "component_translator_fuzz.moc"
