// The program block: the application, its title and version, the hint
// timing, the hand-over of a second start, then the main window.
#include "app/logic/help_pages.h"
#include "app/logic/hints.h"
#include "app/logic/icon_folder_view.h"
#include "app/mainform.h"
#include "app/shutdown_signals.h"
#include "core/system/command_line.h"
#include "core/controls/form_f1help.h"
#include "core/link_label.h"
#include "core/system/product_settings.h"
#include "core/controls/program_cursors.h"
#include "core/system/version_info.h"
#include "imaging/readers/format_registry.h"
#include "picrova_config.h"
#include "printing/print_preview.h"
#include "platform/font_warm_up.h"
#include "platform/run_checker.h"

#include <QApplication>

namespace {

// The execute channel's name, as the running window listens on it.
constexpr char kChannelClass[] = "picrova-System";

}  // namespace

int main(int argc, char* argv[])
{
  // Beside the application's start, which waits on the display.
  const TFontWarmUp fonts;
  QApplication app(argc, argv);
  // The arguments' bytes, as Qt left them: a name that is no valid text is
  // then reported instead of opened as the file its text might name.
  SetProgramArgumentBytes(argc, argv);
  QApplication::setApplicationName(QStringLiteral(PICROVA_TITLE));
  QApplication::setApplicationVersion(QStringLiteral(PICROVA_VERSION));
  ovinfo::SetProductName(QStringLiteral(PICROVA_TITLE));
  ovinfo::SetSupportMailAddress(QString::fromLatin1(kSupportMail));
  ovinfo::SetSupportWebAddress(QString::fromLatin1(kSupportWeb));
  ovinfo::SetUpdateWebAddress(QString::fromLatin1(kUpdateWeb));
  ovinfo::SetVersionNumber(QStringLiteral(PICROVA_VERSION));

  // The desktop starts a process for every file opened: when a window of
  // ours runs, it takes the file or folder and this start ends.
  if (ForwardCommandLine()) {
    const TRunChecker checker;
    if (checker.IsAlreadyRunning())
      checker.ShowPrevinstance(QString::fromLatin1(kChannelClass));
    return 0;
  }

  // Before the style and the window look any icon up.
  LookUpIconsThroughCaches();
  app.setStyle(new THintStyle);
  LoadProgramCursors();
  InitializePrintPreview();
  SetHelpHook([](const QString& topic) { OpenHelpTopic(ProgramHelpFolder(), topic); });
  SetLinkOpener(OpenProgramLink);

  // The picture formats before any listing, loader or builder runs.
  InitializeReaderFileFormats();
  InitializeThumbnailFileFormats();

  int result = 0;
  {
    // Before the window: a session that ends while it is being built (its
    // first-start wizard waiting) still ends through its close. It lives
    // on through the window's own end, so that a second signal then ends
    // the program at once.
    TSessionEnd sessionEnd;
    // A refused close hides the window while the workers end; the program
    // quits when a close is accepted.
    QApplication::setQuitOnLastWindowClosed(false);
    TMainForm form;
    sessionEnd.Attach(SessionWindowOf(form));
    form.show();
    result = app.exec();
    sessionEnd.Detach();
  }
  FreeCommandLine();
  FinalizeReaderFileFormats();
  return result;
}
