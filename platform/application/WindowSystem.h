// SPDX-License-Identifier: MIT
#pragma once
// Under a Wayland session the compositor places every window itself, keeps no place for a window
// shown again, and lets a click give the keyboard to a window that a modal one blocks. Through
// the session's X server (Xwayland) the windows keep their designed places and modality, so the
// program takes it whenever one answers and the user has chosen no platform (QT_QPA_PLATFORM
// unset); QT_QPA_PLATFORM=wayland runs it natively, and so does a session without an X server.

#include <QPoint>
#include <QWidget>

// Qt's platform for this run, decided before the application object is made. The environment
// is the user's again once it is made, so that programs started from here see their own choice.
class WindowSystemChoice {
public:
    WindowSystemChoice();
    // Call once the application object exists.
    void applied();

private:
    bool chose_ = false;
};

// Whether the pointer at globalPosition is over widget itself as the user sees it, with the
// windows lying above it, the program's own and others', counted. A Wayland compositor tells a
// program nothing of other windows nor where its own lie: there, whether widget is shown and
// the position falls inside it.
bool isPointerOver(const QWidget& widget, QPoint globalPosition);
