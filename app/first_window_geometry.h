// Where the main window first appears.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// The client area's geometry: `client` (the specified size) with the window
// frame around it centred on the screen's `available` area. On a screen too
// small for that (a small monitor, a large scale factor) the client area is
// scaled down, keeping its proportions, until the whole framed window fits.
QRect first_window_geometry(QSize client, QMargins frame, QRect available);
