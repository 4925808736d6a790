/*
 * Shows a writer's own file in a lister window made on demand. Show and ShowModal both go through
 * PrepareForm, which flushes the writer, loads the file into a new window or reuses the open one,
 * and reports a failed load before anything is shown. FForm is a QPointer, so it turns null by
 * itself when the window closes and deletes itself.
 */
#include "printing/text_writer_fm.h"

#include "printing/text_lister_window.h"

TTextWriterFm::TTextWriterFm() = default;

TTextWriterFm::TTextWriterFm(TTextWriterSources sources) : TLogWriter(std::move(sources)) {}

TTextWriterFm::TTextWriterFm(bool AIncludeCmdLine, bool AIncludeSysInfo, TTextWriterSources sources)
    : TLogWriter(AIncludeCmdLine, AIncludeSysInfo, std::move(sources)), FAutoScrollToEnd(true)
{
}

std::unique_ptr<TTextWriterFm> TTextWriterFm::CreateLog(bool AIncludeCmdLine, bool AIncludeSysInfo,
                                                        TTextWriterSources sources)
{
  return std::unique_ptr<TTextWriterFm>(
      new TTextWriterFm(AIncludeCmdLine, AIncludeSysInfo, std::move(sources)));
}

TTextWriterFm::~TTextWriterFm()
{
  DestroyForm();
}

bool TTextWriterFm::PrepareForm()
{
  if (!FForm) {
    Flush();
    // Parentless so that it stands on its own; it frees itself when closed.
    auto* form = new TFmTextLister(nullptr);
    form->setAttribute(Qt::WA_DeleteOnClose);
    FForm = form;
    if (!form->LoadFile(FileName(), true, FAutoScrollToEnd)->IsFileOpen()) {
      // FForm turns null with the form, so the next Show tries again with a new window.
      delete form;
      return false;
    }
    form->OnHide = [this] {
      if (OnHide)
        OnHide();
    };
  }
  // A reused window skips the block above, so text written since then needs this flush.
  Flush();
  FForm->Lister()->SetAutoScrollToEnd(FAutoScrollToEnd);
  return true;
}

bool TTextWriterFm::Show()
{
  if (!PrepareForm())
    return false;
  FForm->Show();
  return true;
}

bool TTextWriterFm::ShowModal()
{
  if (!PrepareForm())
    return false;
  FForm->ShowModal();
  return true;
}

void TTextWriterFm::Hide()
{
  if (FForm)
    FForm->hide();
}

void TTextWriterFm::DestroyForm()
{
  delete FForm.data();
}

void TTextWriterFm::ScrollToEnd()
{
  if (FForm && FForm->Lister())
    FForm->Lister()->ScrollToEnd();
}
