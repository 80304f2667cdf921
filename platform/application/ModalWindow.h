// SPDX-License-Identifier: MIT
#pragma once
// A modal window must stay within the user's reach while it blocks another: a window
// manager may offer to minimise it whatever its hints say, and the blocked window would
// then wait for a window nobody can see.

#include <QWidget>

// The window a modal window shown now would block: the topmost modal window if there is one,
// else the active window (none if the program is not active).
QWidget* windowToBlock();

// From now on, each showing of modal makes it transient for the window it blocks, so that a window
// manager keeps it in front of that window; should it be minimised while shown, it is shown again
// at once, and should a click on a blocked window give that window the keyboard (KWin, Wayland
// compositors), the modal window takes it back.
void keepModalInReach(QWidget& modal);
