#pragma once
// The main window's own glyphs and lamp strips, as ":/bitmaps/<name>.png".

// Makes sure the resources are linked in; cheap after the first call.
void InitActionBitmaps();
