// The main window's printing and tool actions: it hands its state, its
// view and its grid to TPrintActions and starts the tools.
#include "mainform.h"

#include "app/logic/main_texts.h"
#include "app/logic/print_actions.h"
#include "app/tools/card_layouts_dialog.h"
#include "core/controls/input_dialogs.h"
#include "core/controls/message_dlg.h"
#include "imaging/ui/bitmap_scroller.h"
#include "imaging/ui/thumb_grid.h"

// Translates what the print actions ask for into calls on the main window. It owns the
// TPrintActions that call back into it, so the two live and die together.
class TMainFormPrintHost final : public TPrintHost {
public:
  // F is declared before Actions and so is bound first. The grid is attached here only, so the
  // thumbnails must exist by the first print command for it to be attached.
  explicit TMainFormPrintHost(TMainForm& form) : F(form), Actions(*this)
  {
    if (F.FThumbNails)
      Actions.AttachGrid(*F.FThumbNails);
  }

  TMainState& State() override { return F.FState; }
  // Null stands for a window without a scroller; otherwise the pointer leads to the scroller's
  // bitmap and no copy is made.
  const TBitmapRes* ShownBitmap() override
  {
    return F.FBMPScroller ? &F.FBMPScroller->Bitmap() : nullptr;
  }
  TThumbWindowEx* Thumbnails() override { return F.FThumbNails; }
  int SelectedCount() override { return F.ListSelectedCount(); }
  void StopSlideShow() override { F.StopSlideShow(); }
  void LeaveFullScreen() override
  {
    // Only the image window: the window's own full screen stays as it is.
    if (F.ImageFullScreen())
      F.LeaveFullScreen();
  }
  bool EnsureImageLoaded() override { return F.FLoadQueue->EnsureImageLoaded(); }
  std::unique_ptr<TPreviewDialog> CreatePreview() override
  {
    return std::make_unique<TPreviewDialog>(&F);
  }
  // Only Yes lets the job go on; No, Cancel and a closed question all give false.
  bool ConfirmPages(int pages) override
  {
    return ShowMessageDlg(FormatMainText(slngPrintJob, {QString::number(pages)}), mtConfirmation,
                          mbYes | mbNo | mbCancel, 0) == mrYes;
  }
  bool SelectOption(const QString& caption, const QString& prompt, const QStringList& options,
                    int& index) override
  {
    return SelectOptionDlg(caption, prompt, options, index);
  }
  bool SelectChecks(const QString& caption, const QString& prompt, const QStringList& options,
                    const QString& allText, int& bits) override
  {
    return SelectChecksDlg(caption, prompt, options, allText, bits);
  }
  bool SelectCardLayout(int& index) override { return TfmCardLayouts::Execute(index, &F); }

  TMainForm& F;
  TPrintActions Actions;
};

// The delete stands in this source file because it needs the complete host class, which is defined
// here.
void TPrintHostDeleter::operator()(TMainFormPrintHost* AHost) const
{
  delete AHost;
}

// The host is made by the first print command and kept, so later commands, the command line's
// included, share one TPrintActions and whatever it remembers.
TPrintActions& TMainForm::PrintActions()
{
  if (!FPrintHost)
    FPrintHost.reset(new TMainFormPrintHost(*this));
  return FPrintHost->Actions;
}

void TMainForm::ActFilePrintImgNoPrevExecute()
{
  PrintActions().ActFilePrintImgNoPrevExecute();
}

void TMainForm::ActFilePrintImageExecute()
{
  PrintActions().ActFilePrintImageExecute();
}

void TMainForm::ActFilePrintCardsExecute()
{
  PrintActions().ActFilePrintCardsExecute();
}

void TMainForm::ActFilePrintThumbExecute()
{
  PrintActions().ActFilePrintThumbExecute();
}

void TMainForm::CommandLinePrint()
{
  PrintActions().CommandLinePrint();
}
