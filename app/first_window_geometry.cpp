#include "first_window_geometry.h"

#include <algorithm>

QRect first_window_geometry(QSize client, QMargins frame, QRect available)
{
    const QSize room = available.marginsRemoved(frame).size();
    QSize size = client;
    if (client.width() > room.width() || client.height() > room.height()) {
        const double scale = std::min(double(room.width()) / client.width(),
                                      double(room.height()) / client.height());
        // Rounded down: a pixel too small is better than one off the screen.
        size = QSize(std::max(1, int(client.width() * scale)),
                     std::max(1, int(client.height() * scale)));
    }
    QRect framed(QPoint(0, 0), size.grownBy(frame));
    framed.moveCenter(available.center());
    // Where centring leaves the title bar above the area (odd sizes), the
    // window moves down into it: the title bar is how the user moves it.
    framed.moveTopLeft(QPoint(std::max(framed.left(), available.left()),
                              std::max(framed.top(), available.top())));
    return framed.marginsRemoved(frame);
}
