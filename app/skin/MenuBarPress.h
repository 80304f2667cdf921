// SPDX-License-Identifier: MIT
#pragma once
// A menu bar's top-level item that opens no submenu (the editor's "&О программе") acts as soon
// as the mouse button goes down on it, not when it comes up; items with a submenu open as usual.
// The item's QAction::triggered is emitted; QMenuBar::triggered is not.

class QApplication;

// Applies to every menu bar of the application, present and future.
void actOnPressInMenuBars(QApplication& application);
