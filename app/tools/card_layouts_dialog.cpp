#include "app/tools/card_layouts_dialog.h"

#include "app/logic/card_layouts.h"
#include "app/tools/tool_forms.h"
#include "core/language/common_texts.h"
#include "core/controls/glyph_buttons.h"
#include "core/controls/position_saver.h"
#include "core/controls/target_info.h"
#include "printing/arranger.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kUnitId = QStringLiteral("fmcards");
const QString kPositionId = QStringLiteral("CardLayouts");

// The room a list cell adds to its preview: some space on either side, and
// below it the caption's line.
QSize CellGrid(const QWidget* list)
{
  const QStyle* style = list->style();
  const int gapX = 2 * std::max(4, style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
  const int gapY = list->fontMetrics().height() +
                   2 * std::max(4, style->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
  return {kCardPreviewWidth + gapX, kCardPreviewHeight + gapY};
}

}  // namespace

QImage CardLayoutPreview(int layoutIndex)
{
  QImage image(kCardPreviewWidth, kCardPreviewHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  if (!IsCardLayoutIndex(layoutIndex))
    return image;
  const TCardLayoutEntry& layout = kCardLayouts[layoutIndex];
  // The arranger draws only while it counts as shown; a child of a holder
  // that never appears needs no window of its own.
  QWidget holder;
  auto* arranger = new TArranger(&holder);
  arranger->SetShowFrames(false);
  arranger->SetNoOfClients(layout.Columns * layout.Rows);
  arranger->show();
  TCanvas canvas;
  if (!canvas.Begin(&image))
    return image;
  TTargetInfo target(tdScreen, 0, &canvas);
  const QRect whole(0, 0, kCardPreviewWidth, kCardPreviewHeight);
  target.Paint3DRect(TBorderStyle::bsLowered, whole);
  // Inside the border; the arranger's frames reach one pixel past the right
  // and bottom of the rectangle they are given, so it ends one pixel sooner
  // there, or they would cover the border's light edges.
  target.OutRect = whole.adjusted(1, 1, -2, -2);
  arranger->Print(&target);
  canvas.Release();
  return image;
}

TfmCardLayouts::TfmCardLayouts(QWidget* parent) : TFormF1Help(parent)
{
  setObjectName(QStringLiteral("fmCardLayouts"));
  setWindowTitle(QStringLiteral("Card Layouts"));
  SetHelpJump(QStringLiteral("picrova/Print/PrintCardLayout"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Select Layout:"), this);
  group->setObjectName(QStringLiteral("GbLayout"));
  auto* groupLayout = new QVBoxLayout(group);
  ListView = new QListWidget(group);
  ListView->setObjectName(QStringLiteral("ListView"));
  ListView->setViewMode(QListView::IconMode);
  ListView->setIconSize(QSize(kCardPreviewWidth, kCardPreviewHeight));
  ListView->setGridSize(CellGrid(ListView));
  ListView->setMovement(QListView::Static);
  ListView->setResizeMode(QListView::Adjust);
  ListView->setWrapping(true);
  ListView->setUniformItemSizes(true);
  ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView->setSelectionMode(QAbstractItemView::SingleSelection);
  QPalette palette = ListView->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  ListView->setPalette(palette);
  groupLayout->addWidget(ListView);
  layout->addWidget(group, 1);

  const TToolButtons buttons = AddToolButtons(this, layout, slngDefOkCap, HelpJump());
  BtnOK = buttons.OK;
  BtnCancel = buttons.Cancel;
  BtnHelp = buttons.Help;
  connect(ListView, &QListWidget::itemSelectionChanged, this, [this] { UpdateOK(); });
  connect(ListView, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (item && item->isSelected() && BtnOK->isEnabled())
      BtnOK->click();
  });

  // Two previews across and three down, with the list's scroll bars; a
  // stored size may make it taller or shorter, never narrower than that.
  const QSize grid = ListView->gridSize();
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int frame = 2 * ListView->frameWidth();
  ListView->setMinimumSize(2 * grid.width() + scrollBar + frame + 4,
                           grid.height() + scrollBar + frame);
  const QSize listWanted(2 * grid.width() + scrollBar + frame + 4,
                         3 * grid.height() + scrollBar + frame);
  const QSize client = sizeHint() - ListView->sizeHint() + listWanted;
  resize(client);
  TranslateToolForm(kUnitId, this);
  LoadFormPosition(this, kPositionId);
  if (width() < client.width())
    resize(client.width(), height());
}

TfmCardLayouts::~TfmCardLayouts()
{
  SaveFormPosition(this, kPositionId);
}

bool TfmCardLayouts::Execute(int& ALayoutIndex, QWidget* parent)
{
  TfmCardLayouts form(parent);
  form.BuildPreviews(ALayoutIndex);
  if (form.exec() != QDialog::Accepted || form.SelectedIndex() < 0)
    return false;
  ALayoutIndex = form.SelectedIndex();
  return true;
}

void TfmCardLayouts::BuildPreviews(int selectIndex)
{
  ListView->clear();
  for (int i = 0; i < kCardLayoutCount; ++i)
    new QListWidgetItem(QIcon(QPixmap::fromImage(CardLayoutPreview(i))),
                        QString::fromLatin1(kCardLayouts[i].Caption), ListView);
  ListView->clearSelection();
  if (IsCardLayoutIndex(selectIndex)) {
    ListView->setCurrentRow(selectIndex);
    ListView->item(selectIndex)->setSelected(true);
  }
  UpdateOK();
}

int TfmCardLayouts::SelectedIndex() const
{
  const QList<QListWidgetItem*> selected = ListView->selectedItems();
  return selected.isEmpty() ? -1 : ListView->row(selected.first());
}

void TfmCardLayouts::showEvent(QShowEvent* event)
{
  TFormF1Help::showEvent(event);
  // After the list has laid out its items.
  QTimer::singleShot(0, this, [this] { CenterSelected(); });
}

void TfmCardLayouts::UpdateOK()
{
  BtnOK->setEnabled(SelectedIndex() >= 0);
}

void TfmCardLayouts::CenterSelected()
{
  const int index = SelectedIndex();
  if (index >= 0)
    ListView->scrollToItem(ListView->item(index), QAbstractItemView::PositionAtCenter);
}
