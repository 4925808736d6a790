#pragma once
// A text writer that owns a "Report: ..." window showing its own file: the
// window is made on the first Show or ShowModal and lives until it is
// closed, destroyed through DestroyForm, or the writer goes.
#include "printing/text_writer.h"

#include <QPointer>

#include <functional>

class TFmTextLister;

class TTextWriterFm : public TLogWriter {
public:
  TTextWriterFm();
  explicit TTextWriterFm(TTextWriterSources sources);
  // The writer as a log; its window follows the end of the file.
  static std::unique_ptr<TTextWriterFm> CreateLog(bool AIncludeCmdLine, bool AIncludeSysInfo,
                                                  TTextWriterSources sources = DefaultTextWriterSources());
  ~TTextWriterFm() override;

  // False when the file could not be loaded; nothing is shown then.
  bool Show();
  bool ShowModal();
  void Hide();
  void DestroyForm();
  void ScrollToEnd();

  TFmTextLister* Form() const { return FForm; }
  bool AutoScrollToEnd() const { return FAutoScrollToEnd; }
  void SetAutoScrollToEnd(bool on) { FAutoScrollToEnd = on; }
  std::function<void()> OnHide;

private:
  TTextWriterFm(bool AIncludeCmdLine, bool AIncludeSysInfo, TTextWriterSources sources);
  bool PrepareForm();

  QPointer<TFmTextLister> FForm;
  bool FAutoScrollToEnd = false;
};
