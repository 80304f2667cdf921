// SPDX-License-Identifier: MIT
#pragma once
// What the program asks of the window manager and what it reads from it, beyond what Qt does.
//
// What a window manager offers for a window (its window menu, title-bar clicks, key
// bindings) follows the functions the window asks for. Qt asks for resizing always, and for
// maximising only together with a maximise button; these ask for what the window needs.

#include <QMargins>
#include <QPoint>
#include <QWidget>
#include <functional>

enum class FrameFunctions {
    // A window that is neither resized nor maximised, in either direction: a maximised state
    // that the window manager gave it is taken back.
    moveMinimiseClose,
    // A maximised window that the user may restore, with no maximise button. Some window
    // managers (openbox) maximise only a window that may also be resized: the window takes
    // a resize of its maximised self as its restore.
    alsoRestore,
};

// Asks the window manager for functions from now on; the window's buttons stay those of its
// flags. Does nothing where the window system has no such request (Wayland).
void askFrameFunctions(QWidget& window, FrameFunctions functions);

// The frame's extents as the window manager reports them (_NET_FRAME_EXTENTS), in the
// program's own pixels, where Qt's own reading of the window tree can be wrong (fluxbox's title
// bar lies outside the window that holds the client); Qt's reading where there is no such report.
QMargins frameExtents(const QWindow& window);

// Where the window's client area really lies on the screen, in the program's own pixels. Under
// X11 Qt keeps the last place the window manager told it of, and a window manager may move the
// frame without a word (fluxbox, at the end of its own resize); this asks the X server.
QPoint clientPosition(const QWindow& window);

// Calls `changed` whenever the window manager announces new frame extents for the window, for
// as long as `context` lives. A window manager may re-frame a window (the border of a restored
// one) a moment after it has placed it, without moving its client area, and tells of it only so.
// Never called where the frame is the system's own (Windows) or there is no such report.
void onFrameExtentsChange(const QWidget& window, QObject& context, std::function<void()> changed);

// Whether a pointer button is held anywhere on the screen: while it is, the window manager may
// be moving or resizing a window for the user, holding the pointer meanwhile (Alt and a drag),
// and the program sees none of it.
bool pointerButtonHeld();

// The program has one taskbar button or panel entry, captioned with its title. Windows gives
// one to every window that has no owner: from now on each showing of `window` makes it owned by
// the window it blocks (the active one). The panels of X11 desktops list transient windows too
// (icewm): there `window` takes the entry over while it is shown, the windows it blocks and those
// shown in front of it skipping the panels, so that a minimised `window` comes back from its own.
void shareOwnersTaskbarButton(QWidget& window);

// Takes on, from now on, two things that Windows leaves to a program; elsewhere the window system
// does both, and nothing changes:
// - Windows gives a window whatever size another program asks for, and holds only a window with
//   a sizing frame to its minimum and maximum sizes: every window of the program keeps within
//   its own.
// - Windows tells a program which keys are held as its key messages go by, and a key's release
//   goes to whichever window has the keyboard by then. Under Wine the release of the Alt of
//   Alt+F4 may go with the window it closed: the program would go on seeing Alt held, and take
//   every later key, Enter too, as one with Alt. Each activation of one of the program's windows
//   lets go of a Shift, Ctrl, Alt or Windows key that the keyboard itself no longer holds.
void checkWindowMessages();

// Whether the X server that DISPLAY names answers (false where there is no X11).
bool x11ServerAnswers();
