#pragma once
// LoadGraphicFromFile: the one routine that opens any image file the program
// shows, prints or converts. The picture class comes from the file's
// extension through the format registry; when that class cannot read the
// file, the program's own readers are asked by content. A size hint lets the
// JPEG decoder work at 1/2, 1/4 or 1/8 of the full size. Keeps no state: any
// thread may call it.
#include "imaging/graphic.h"

#include <QSize>
#include <QString>

#include <memory>

class TFileFormatList;

// Translatable; "%s" takes the extension without its dot.
extern QString slngUnknownPictureExtension;

// A new picture of the file (the caller owns it), or the error of the
// extension's class; never an empty picture: a class that loads without an
// error yet leaves no image has failed, with the reason it keeps or the
// readers' "Invalid or unexpected" text for the extension. ImageCount
// becomes the page count a reader of the program reports (0 for the other
// classes). A SizeHint of positive width
// and height is the box the picture will be shrunk into. OnProgress is set
// on the picture before it loads; when it throws EGraphicAbort the load ends
// at once with that exception. GraphicClass, when given, receives the class
// that loaded the file.
std::unique_ptr<TGraphic> LoadGraphicFromFile(const QString& FileName, int ImageIndex,
                                              int& ImageCount, QSize SizeHint = QSize(),
                                              const TGraphicProgressEvent& OnProgress = {},
                                              const TGraphicClass** GraphicClass = nullptr);
// The same with a registry of the caller's own (the one above takes the
// program's registry).
std::unique_ptr<TGraphic> LoadGraphicFromFile(const TFileFormatList& Formats,
                                              const QString& FileName, int ImageIndex,
                                              int& ImageCount, QSize SizeHint = QSize(),
                                              const TGraphicProgressEvent& OnProgress = {},
                                              const TGraphicClass** GraphicClass = nullptr);
