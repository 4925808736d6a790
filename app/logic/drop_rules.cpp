/*
 * Decides whether dragged items may be dropped, where they go and whether they are copied or
 * moved. DecideDrop turns the URLs into local paths, checks their kinds, finds the target folder,
 * drops items already there and then picks the effect. A failed step returns the default decision,
 * so a drop is never partly refused for a bad item.
 */
#include "app/logic/drop_rules.h"

#include "app/logic/path_compare.h"

#include <QFileInfo>

namespace {

QString WithDelimiter(const QString& folder)
{
  // An empty folder stays empty; a slash would turn it into the root.
  if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
    return folder;
  return folder + QLatin1Char('/');
}

QString ParentFolder(const QString& file)
{
  QString name = file;
  // With a trailing slash, QFileInfo would give the folder itself as its parent. The size test
  // keeps the root "/" intact.
  while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
    name.chop(1);
  return QFileInfo(name).absolutePath();
}

}  // namespace

QStringList LocalDropFiles(const QList<QUrl>& Urls)
{
  QStringList files;
  for (const QUrl& url : Urls) {
    // A file: URL naming another host is not a local file either.
    if (!url.isLocalFile() || (!url.host().isEmpty() && url.host() != QLatin1String("localhost")))
      return {};
    const QString path = url.toLocalFile();
    if (path.isEmpty())
      return {};
    files.append(path);
  }
  return files;
}

bool AcceptDropItems(const QStringList& Files, const QStringList& GraphicExtensions,
                     const std::function<bool(const QString&)>& IsFolder)
{
  for (const QString& file : Files) {
    // Without the callback, each item is judged by its extension alone.
    if (IsFolder && IsFolder(file))
      continue;
    // Only the part after the last dot, without the dot: "a.b.png" gives "png".
    const QString ext = QFileInfo(file).suffix();
    if (ext.isEmpty() || !GraphicExtensions.contains(ext, Qt::CaseInsensitive))
      return false;
  }
  return true;
}

QString DropTargetFolder(const TDropRequest& Request)
{
  QString folder;
  if (Request.Over == TDropOver::Tree)
    folder = Request.TreeFolder;
  else if (Request.Over == TDropOver::Files)
    folder = Request.CurrentFolder;
  if (folder.isEmpty() || !Request.IsFolder || !Request.IsFolder(folder))
    return {};
  return WithDelimiter(folder);
}

TDropDecision DecideDrop(const TDropRequest& Request)
{
  TDropDecision none;
  const QStringList files = LocalDropFiles(Request.Urls);
  if (files.isEmpty() || !AcceptDropItems(files, Request.GraphicExtensions, Request.IsFolder))
    return none;
  const QString target = DropTargetFolder(Request);
  if (target.isEmpty())
    return none;
  if (Request.FromThisProgram && SameFolder(target, Request.CurrentFolder))
    return none;

  TDropDecision decision;
  for (const QString& file : files) {
    // Items already in the target are passed over; the others still go ahead.
    if (SameFolder(ParentFolder(file), target))
      continue;
    // A folder into itself or below itself would never end.
    const QString asFolder = WithDelimiter(file);
    // The delimiter matters: "/a/b" into "/a/b/c/" is refused, while "/a/bc/" doesn't start with
    // "/a/b/" and is accepted. IsFolder is set here, since DropTargetFolder gives no target
    // without it.
    if (Request.IsFolder(file) && target.startsWith(asFolder))
      return none;
    if (Request.IsFolder(file))
      decision.HasFolder = true;
    decision.Files.append(file);
  }
  if (decision.Files.isEmpty())
    return none;

  // Shift alone asks for a move, but falls back to a copy where moving isn't allowed. Without it a
  // copy is preferred, and a move is used only if copying isn't allowed.
  const bool wantMove = Request.ShiftDown && !Request.CtrlDown;
  if (wantMove && Request.MoveAllowed)
    decision.Effect = TDropEffect::Move;
  else if (Request.CopyAllowed)
    decision.Effect = TDropEffect::Copy;
  else if (Request.MoveAllowed)
    decision.Effect = TDropEffect::Move;
  else
    return none;
  decision.TargetFolder = target;
  return decision;
}
