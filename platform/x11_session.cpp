#include "platform/x11_session.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct TFree {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using TReply = std::unique_ptr<T, TFree>;

xcb_window_t ActiveWindow(xcb_connection_t* c, xcb_window_t root)
{
  const char name[] = "_NET_ACTIVE_WINDOW";
  TReply<xcb_intern_atom_reply_t> atom(
    xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::strlen(name), name), nullptr));
  if (!atom || atom->atom == XCB_ATOM_NONE)
    return XCB_WINDOW_NONE;
  TReply<xcb_get_property_reply_t> prop(xcb_get_property_reply(
    c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
  if (!prop || prop->type != XCB_ATOM_WINDOW || prop->format != 32 ||
      xcb_get_property_value_length(prop.get()) < int(sizeof(xcb_window_t)))
    return XCB_WINDOW_NONE;
  xcb_window_t window = XCB_WINDOW_NONE;
  std::memcpy(&window, xcb_get_property_value(prop.get()), sizeof(window));
  return window;
}

xcb_window_t FocusWindow(xcb_connection_t* c)
{
  TReply<xcb_get_input_focus_reply_t> focus(
    xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  // None and PointerRoot (1) name no window.
  if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
    return XCB_WINDOW_NONE;
  return focus->focus;
}

// The root's child that holds the window: the frame a window manager put
// around it, or the window itself without one. None for the root itself.
xcb_window_t TopLevelOf(xcb_connection_t* c, xcb_window_t root, xcb_window_t window)
{
  // A depth limit guards against a tree that changes while it is climbed.
  for (int depth = 0; depth < 64 && window != XCB_WINDOW_NONE && window != root; ++depth) {
    TReply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree)
      return XCB_WINDOW_NONE;
    if (tree->parent == root)
      return window;
    window = tree->parent;
  }
  return XCB_WINDOW_NONE;
}

}  // namespace

xcb_connection_t* X11Connection()
{
  const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                            : nullptr;
  return x11 ? x11->connection() : nullptr;
}

unsigned X11RootWindow()
{
  xcb_connection_t* c = X11Connection();
  if (!c)
    return 0;
  const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  return screens.rem > 0 ? screens.data->root : 0;
}

std::optional<QRect> X11ForegroundWindowRect()
{
  xcb_connection_t* c = X11Connection();
  const xcb_window_t root = X11RootWindow();
  if (!c || root == 0)
    return std::nullopt;
  xcb_window_t window = ActiveWindow(c, root);
  if (window == XCB_WINDOW_NONE)
    window = FocusWindow(c);
  window = TopLevelOf(c, root, window);
  if (window == XCB_WINDOW_NONE)
    return std::nullopt;
  TReply<xcb_get_geometry_reply_t> geometry(
    xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (!geometry)
    return std::nullopt;
  // A child of the root has its position in root coordinates; the border
  // belongs to the window as the user sees it.
  const int border = geometry->border_width;
  return QRect(geometry->x, geometry->y, geometry->width + 2 * border,
               geometry->height + 2 * border);
}
