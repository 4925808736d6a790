#pragma once
// TfmCardLayouts, "Card Layouts": the fifteen card layouts as drawn
// previews in an icon list; the chosen index goes back to the caller.
#include "core/controls/form_f1help.h"

#include <QImage>
#include <QSize>

class QListWidget;
class QPushButton;
class TBtnHelp;

inline constexpr int kCardPreviewWidth = 100;
inline constexpr int kCardPreviewHeight = 75;

// The preview of a layout: white, a sunken border round it, and inside it
// the arranger's frame for every card.
QImage CardLayoutPreview(int layoutIndex);

class TfmCardLayouts : public TFormF1Help {
  Q_OBJECT
 public:
  explicit TfmCardLayouts(QWidget* parent = nullptr);
  ~TfmCardLayouts() override;

  // True when closed with OK while a layout is selected, its index then in
  // ALayoutIndex. An index outside the table selects none.
  static bool Execute(int& ALayoutIndex, QWidget* parent = nullptr);

  // Builds the previews anew and selects the layout (none for an index
  // outside the table).
  void BuildPreviews(int selectIndex);
  // The selected layout, -1 for none.
  [[nodiscard]] int SelectedIndex() const;

  QListWidget* ListView;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  TBtnHelp* BtnHelp;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateOK();
  void CenterSelected();
};
