#pragma once
// Filling a file list from a folder (and its sub-folders), the kinds of
// files by extension: the image extensions of the format registry and the
// sound table, and the filter text of the image open dialogs.
#include "imaging/thumbs/bmp_file_list.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// Called with the path of the file being looked at; setting the flag ends
// the scan.
using TScanProgress = std::function<void(const QString& fileName, bool& cancel)>;

// Empties List and fills it with the files of Folder that the filter lets
// through, in the order the folders give them (not sorted). With Recurse
// the sub-folders are visited breadth first, except those whose names
// begin with "." and those reached through a symbolic link. A folder that
// cannot be read is skipped. A file or sub-folder whose name's bytes do not
// survive the way to a text and back (FileNameRoundTrips) is left out, since
// no path could name it, and counted in UnshownNames when given.
void ScanFolderFiles(const QString& Folder, TThumbFileFilter FileFilter, TBmpFileList& List,
                     const TScanProgress& OnProgress, bool Recurse, int* UnshownNames = nullptr);

// The time between two progress calls of a scan, each of which also serves
// the events waiting (250 ms). A test sets 0 to have one at every file, as
// a slow folder would.
void SetScanProgressInterval(std::uint32_t AMs);

// The kind of a file by the sound table; tfbImage for every other extension.
TBmpFileType GetSoundFileType(const QString& FileName);

// The image extensions (without the dot, as the registry gives them),
// sorted ignoring case; and the description of one, empty when unknown.
void GetGraphicExtensions(QStringList& List);
QString GetGraphicDescription(const QString& Ext);

// The filter text of the open dialogs: all supported masks first, then one
// item per description with its masks.
void BuildGraphicOpenFilter(bool IncludeSounds, QString& Filter);

// Where the image extension tables come from: the filter text of the
// registry's picture formats ("description (*.ext)|*.ext|..." after a first
// pair for all formats). The default reads the program's registry; a test
// hands its own text. Setting a source drops the tables built so far.
using TGraphicFilterSource = std::function<QString()>;
void SetGraphicFilterSource(TGraphicFilterSource source);
