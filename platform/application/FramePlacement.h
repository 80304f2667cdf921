// SPDX-License-Identifier: MIT
#pragma once
// A window's designed position is that of the whole window, frame included. The window
// manager frames a window only once it is shown, and frames it anew when its state changes,
// so these place the frame now and once more as soon as the frame's size is known.

#include <QMargins>
#include <QRect>
#include <QWidget>

// Centres the frame on the available area of the window's screen.
void centreFrameOnScreen(QWidget& window);

// Gives the window the fixed client size of wanted and puts its frame's corner at wanted's
// top-left, moved and then shrunk as far as needed for the whole frame to fit on the available
// area of the window's screen.
void fitFrameOnScreen(QWidget& window, const QRect& wanted);

// The frame's corner and the client size that fitFrameOnScreen gives a frame of these extents
// on that area.
QRect fittedFrame(const QRect& area, const QMargins& frame, const QRect& wanted);
