#pragma once
// A window's designed position is that of the whole window, frame included. The window
// manager frames a window only once it is shown, and frames it anew when its state changes,
// so these place the frame now and once more as soon as the frame's size is known.

#include <QPoint>
#include <QWidget>

// Puts the frame's top-left corner at topLeft.
void placeFrameAt(QWidget& window, QPoint topLeft);

// Centres the frame on the available area of the window's screen.
void centreFrameOnScreen(QWidget& window);

// The frame's corner and the client size of a window wanted with its frame's corner and client
// size as in wanted, moved and then shrunk as far as needed for the whole frame to fit on the
// available area of the window's screen.
QRect fitFrameOnScreen(const QWidget& window, const QRect& wanted);
