// What every dialog of this program shares: a fixed client area with a
// caption and no title-bar buttons, the dialog font on the button-face
// background, and controls placed at fixed positions (sizes at 96 DPI).
#pragma once

#include <QSize>

class QDialog;
class QLineEdit;
class QString;
class QWidget;

// Call first in the constructor: the font set here decides the controls' sizes.
void setup_dialog_frame(QDialog &dialog, const QString &caption, QSize clientSize);

// Places a control at (left, top) with the given size, grown where its text
// needs more room (a wider font or a long name would otherwise be clipped).
void place_control(QWidget *control, int left, int top, int width, int height);

// Makes an edit show a value the user reads but cannot change, on a grey
// background so it does not look like a field to fill in.
void show_read_only(QLineEdit *edit);
