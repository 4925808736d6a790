"""When a program's window was painted in a given area: started before the
program, so that its own start-up is not counted, it says "ready", reads
the program's process id, waits for the largest window of that process
to be mapped and captures the area, polled, until it has not changed for
two seconds (settled). Printed are the wall times (nanoseconds since the
epoch, as `date +%s%N`) at which the window was seen mapped and at which
the first capture that equals the settled one was taken; each is taken as
its poll returns, so a little late for every program alike.

The captures go through the server's shared memory where it offers that:
a capture over the connection takes the server about 8 ms for the grid's
area, which delays the program's own requests behind it and makes every
figure later by that much; through shared memory it takes about 1.5 ms.
The time of a capture is taken when the server has answered, before the
picture is summed.

Arguments: the area as insets from the window's edges in pixels (left,
top, right, bottom), so that it follows the window when the program
resizes it. Fails when no window comes or the area does not settle within
the limit.
"""
import ctypes
import ctypes.util
import sys
import time
import zlib

SETTLED_NS = 2_000_000_000
LIMIT_NS = 60_000_000_000
POLL_S = 0.005
Z_PIXMAP = 2
ALL_PLANES = ctypes.c_ulong(~0 & 0xFFFFFFFFFFFFFFFF)


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong),
                ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    # The leading fields of the structure, as far as the data is described.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int)]


class ShmSegmentInfo(ctypes.Structure):
    _fields_ = [("shmseg", ctypes.c_ulong), ("shmid", ctypes.c_int),
                ("shmaddr", ctypes.c_void_p), ("readOnly", ctypes.c_int)]


IPC_PRIVATE, IPC_CREAT, IPC_RMID = 0, 0o1000, 0


class SharedCapture:
    """Captures of one size through the server's shared memory; None where
    the server or the library does not offer it."""

    def __init__(self, x11, display, width, height):
        self.x11, self.display, self.image, self.address = x11, display, None, None
        name = ctypes.util.find_library("Xext")
        if not name:
            return
        xext = ctypes.CDLL(name)
        libc = ctypes.CDLL(None, use_errno=True)
        xext.XShmQueryExtension.argtypes = [ctypes.c_void_p]
        xext.XShmCreateImage.restype = ctypes.POINTER(XImage)
        xext.XShmCreateImage.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint,
                                         ctypes.c_int, ctypes.c_void_p,
                                         ctypes.POINTER(ShmSegmentInfo), ctypes.c_uint,
                                         ctypes.c_uint]
        xext.XShmAttach.argtypes = [ctypes.c_void_p, ctypes.POINTER(ShmSegmentInfo)]
        xext.XShmDetach.argtypes = [ctypes.c_void_p, ctypes.POINTER(ShmSegmentInfo)]
        xext.XShmGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XImage),
                                      ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        libc.shmget.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]
        libc.shmat.restype = ctypes.c_void_p
        libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        libc.shmdt.argtypes = [ctypes.c_void_p]
        libc.shmctl.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_void_p]
        if not xext.XShmQueryExtension(display):
            return
        screen = x11.XDefaultScreen(display)
        self.info = ShmSegmentInfo()
        image = xext.XShmCreateImage(display, x11.XDefaultVisual(display, screen),
                                     x11.XDefaultDepth(display, screen), Z_PIXMAP, None,
                                     ctypes.byref(self.info), width, height)
        if not image:
            return
        self.size = image.contents.bytes_per_line * image.contents.height
        self.info.shmid = libc.shmget(IPC_PRIVATE, self.size, 0o600 | IPC_CREAT)
        if self.info.shmid < 0:
            x11.XDestroyImage(image)
            return
        address = libc.shmat(self.info.shmid, None, 0)
        if address in (None, ctypes.c_void_p(-1).value):
            libc.shmctl(self.info.shmid, IPC_RMID, None)
            x11.XDestroyImage(image)
            return
        self.info.shmaddr = image.contents.data = address
        self.info.readOnly = 0
        attached = xext.XShmAttach(display, ctypes.byref(self.info))
        x11.XSync(display, 0)
        # Marked for removal at once, so that no end of this process leaves
        # the segment behind; it lives while attached.
        libc.shmctl(self.info.shmid, IPC_RMID, None)
        if not attached:
            libc.shmdt(address)
            x11.XDestroyImage(image)
            return
        self.xext, self.libc, self.image, self.address = xext, libc, image, address
        self.pixels = (ctypes.c_char * self.size).from_address(address)

    def take(self, window, x, y):
        """The time the server answered and the sum of the pixels, or None."""
        if not self.xext.XShmGetImage(self.display, window, self.image, x, y, ALL_PLANES):
            return None
        return time.time_ns(), zlib.crc32(self.pixels)

    def close(self):
        if self.image:
            self.xext.XShmDetach(self.display, ctypes.byref(self.info))
            self.x11.XSync(self.display, 0)
            self.image.contents.data = None
            self.x11.XDestroyImage(self.image)
            self.libc.shmdt(self.address)
            self.image = None


class Screen:
    """The display's windows by process and captures of an area of one,
    given as insets from its edges (left, top, right, bottom; see
    capture)."""

    def __init__(self):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                             ctypes.POINTER(XWindowAttributes)]
        x11.XGetImage.restype = ctypes.POINTER(XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        x11.XFree.argtypes = [ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
        x11.XDefaultVisual.restype = ctypes.c_void_p
        x11.XDefaultVisual.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XDefaultDepth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                   ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                   ctypes.POINTER(ctypes.c_uint)]
        x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                           ctypes.c_long, ctypes.c_long, ctypes.c_int,
                                           ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                           ctypes.POINTER(ctypes.c_int),
                                           ctypes.POINTER(ctypes.c_ulong),
                                           ctypes.POINTER(ctypes.c_ulong),
                                           ctypes.POINTER(ctypes.c_void_p)]
        # A capture taken while the window changes size may fall outside
        # it: that one is missed, not the end of the run.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.ignore = handler_type(lambda display, event: 0)
        x11.XSetErrorHandler(self.ignore)
        self.x11 = x11
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("settled_paint: no display")
        self.wm_pid = x11.XInternAtom(self.display, b"_NET_WM_PID", 0)
        # The size the shared capture was made for, and the capture (None
        # where the server does not offer one).
        self.shared = [None, None]

    def children(self, parent):
        x11 = self.x11
        root, up = ctypes.c_ulong(), ctypes.c_ulong()
        kids, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x11.XQueryTree(self.display, parent, ctypes.byref(root), ctypes.byref(up),
                              ctypes.byref(kids), ctypes.byref(count)):
            return []
        found = [kids[i] for i in range(count.value)]
        if kids:
            x11.XFree(kids)
        return found

    def pid_of(self, window):
        cardinal = 6
        kind, form = ctypes.c_ulong(), ctypes.c_int()
        items, left_over, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if self.x11.XGetWindowProperty(self.display, window, self.wm_pid, 0, 1, 0, cardinal,
                                       ctypes.byref(kind), ctypes.byref(form),
                                       ctypes.byref(items), ctypes.byref(left_over),
                                       ctypes.byref(data)) != 0:
            return None
        pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0] if items.value else None
        if data:
            self.x11.XFree(data)
        return pid

    # The program's windows are the root's children, or a few levels below
    # them where a window manager frames them.
    def windows_below(self, parent, levels):
        for window in self.children(parent):
            yield window
            if levels > 1:
                yield from self.windows_below(window, levels - 1)

    def mapped_window_of(self, pid):
        """The largest mapped window of the process, or None."""
        best, best_area = None, 0
        for window in self.windows_below(self.x11.XDefaultRootWindow(self.display), 3):
            if self.pid_of(window) != pid:
                continue
            attributes = XWindowAttributes()
            if (self.x11.XGetWindowAttributes(self.display, window, ctypes.byref(attributes))
                    and attributes.map_state == 2
                    and attributes.width * attributes.height > best_area):
                best, best_area = window, attributes.width * attributes.height
        return best

    def wait_mapped(self, pid, limit_ns=LIMIT_NS):
        """The process's window once mapped; ends the run when none came."""
        start = time.time_ns()
        while True:
            window = self.mapped_window_of(pid)
            if window is not None:
                return window
            if time.time_ns() - start > limit_ns:
                sys.exit(f"settled_paint: no window of process {pid}")
            time.sleep(POLL_S)

    def capture(self, window, insets, pixels=False):
        """"(time, key)" of one capture of the area, or None where it
        missed; with `pixels` "(time, key, bytes)", 32 bits a pixel."""
        left, top, right, bottom = insets
        x11 = self.x11
        attributes = XWindowAttributes()
        if not x11.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)):
            return None
        # A right inset below 0 gives the area's width instead, for an
        # area that keeps its width when the window is wider.
        width = -right if right < 0 else attributes.width - left - right
        height = attributes.height - top - bottom
        if width <= 0 or height <= 0 or left + width > attributes.width:
            return None
        shared = self.shared
        if shared[0] != (width, height):
            if shared[1]:
                shared[1].close()
            made = SharedCapture(x11, self.display, width, height)
            shared[:] = [(width, height), made if made.image else None]
        through_memory = shared[1]
        if through_memory:
            taken = through_memory.take(window, left, top)
            if taken is None:
                return None
            key = (width, height, taken[1])
            return (taken[0], key, bytes(through_memory.pixels)) if pixels else (taken[0], key)
        image = x11.XGetImage(self.display, window, left, top, width, height, ALL_PLANES,
                              Z_PIXMAP)
        now = time.time_ns()
        if not image:
            return None
        size = image.contents.bytes_per_line * image.contents.height
        data = ctypes.string_at(image.contents.data, size)
        x11.XDestroyImage(image)
        key = (width, height, zlib.crc32(data))
        return (now, key, data) if pixels else (now, key)

    def close(self):
        if self.shared[1]:
            self.shared[1].close()
            self.shared[:] = [None, None]


def main():
    insets = tuple(int(v) for v in sys.argv[1:5])
    screen = Screen()
    print("ready", flush=True)
    pid = int(sys.stdin.readline())
    window = screen.wait_mapped(pid)
    mapped = time.time_ns()

    captures = []
    start = changed = mapped
    while True:
        taken = screen.capture(window, insets)
        now = time.time_ns()
        if taken is not None:
            if not captures or captures[-1][1] != taken[1]:
                changed = taken[0]
            captures.append(taken)
        if captures and now - changed >= SETTLED_NS:
            break
        if now - start > LIMIT_NS:
            sys.exit(f"settled_paint: the area of window {window:#x} did not settle "
                     f"within {LIMIT_NS // 1_000_000_000} s ({len(captures)} captures)")
        time.sleep(POLL_S)
    screen.close()
    settled = captures[-1][1]
    print(mapped, next(t for t, key in captures if key == settled))


if __name__ == "__main__":
    main()
