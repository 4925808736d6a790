#pragma once
// The progress event of every picture: a load or a save reports its start,
// its running percentage with the band of rows that changed, and its end.
// A listener cancels the work by throwing EGraphicAbort from the event.
#include <QRect>
#include <QString>

#include <exception>
#include <functional>

class TGraphic;

enum class TProgressStage { psStarting, psRunning, psEnding };

// sender: the picture reporting; percentDone: 0..100; redrawNow: the band
// `rect` (image coordinates) holds new pixels worth painting at once;
// msg: the stage text, empty when the picture has none.
using TGraphicProgressEvent =
  std::function<void(TGraphic& sender, TProgressStage stage, int percentDone, bool redrawNow,
                     const QRect& rect, const QString& msg)>;

// The silent abort of a picture's load or save. Pictures end the work quietly
// and keep what they have; it is never reported as an error.
class EGraphicAbort : public std::exception {
public:
  const char* what() const noexcept override { return "Operation aborted"; }
};
