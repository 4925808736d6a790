# gtk_icon_lookups.py NAME...: what a GTK program of the user's finds by icon
# name in the theme "hicolor" on GTK's own search path (from HOME and the XDG
# data folders): one line a name, the file found at each size ("-" for
# none), a file in the user's data folder by its path below it.
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

theme = Gtk.IconTheme.new()
theme.set_custom_theme("hicolor")
home = os.environ["XDG_DATA_HOME"].rstrip("/") + "/"
for name in sys.argv[1:]:
    found = []
    for size in (16, 24, 32, 48, 64):
        info = theme.lookup_icon(name, size, 0)
        path = info.get_filename() if info else "-"
        found.append("%d=%s" % (size, path[len(home):] if path.startswith(home) else path))
    print(name + ": " + " ".join(found))
