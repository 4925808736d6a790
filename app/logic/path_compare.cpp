/*
 * Compares paths as plain text without asking the disk; only one closing slash is dropped, so
 * "/a//" and "/a" differ.
 */
#include "app/logic/path_compare.h"

namespace {

QStringView WithoutTrailingSlash(const QString& folder)
{
  QStringView view(folder);
  if (view.size() > 1 && view.endsWith(u'/'))
    view.chop(1);
  return view;
}

}  // namespace

bool SameFileName(const QString& a, const QString& b)
{
  return a == b;
}

bool SameFolder(const QString& a, const QString& b)
{
  return WithoutTrailingSlash(a) == WithoutTrailingSlash(b);
}
