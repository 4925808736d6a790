#pragma once
// The X11 connection of the running application, for the few services that
// only X11 offers here (global key grabs, reading other programs' windows).
#include <QRect>

#include <optional>

struct xcb_connection_t;

// The application's X11 connection; null in a session without X11 (Wayland,
// offscreen).
xcb_connection_t* X11Connection();
// The root window of the connection's first screen; 0 without X11.
unsigned X11RootWindow();
// The window in front with its frame, in root coordinates: the root's
// _NET_ACTIVE_WINDOW, else the input focus, climbed to the root's child
// that holds it. None without X11 or without such a window.
std::optional<QRect> X11ForegroundWindowRect();
