// SPDX-License-Identifier: MIT
#pragma once
// The program's look, set at start-up before any window is created; the style sheet when the
// editor is first opened. Its language: Translation.h.

class QApplication;

// One look for every window, standard dialog and message box: the Fusion style under
// PlatformStyle's timings, with the palette of assets/skin. The palette's Window colour is the
// skin's face colour, which windows and panels show in place of their own. The standard dialogs
// are Qt's own, so that they wear the skin too, and a menu bar's top-level item without a submenu
// acts as soon as the mouse button goes down on it.
void applySkin(QApplication& application);

// The skin's style sheet (assets/skin/skin.qss): menu bars, menus, tool tips and dialog buttons,
// none of which the title window has. Set as the editor is first opened rather than at start-up,
// since a style sheet makes every widget made after it dearer. Only the first call sets it:
// setting a sheet again, even the same one, would polish every widget anew.
void applySkinStyleSheet(QApplication& application);

// The application's font, which the standard dialogs show and the panel's parts take as they are
// made, in the face the windows ask for ("MS Sans Serif", as the system draws it) at the
// desktop's size. Qt's default names a face its font database lacks ("Sans Serif"), and looking
// that up searches every installed font; both are the system's default sans-serif face. Called as
// the editor is first opened: the title window shows no text, and the first look-up of a face
// loads the system's font configuration.
void applySkinFont();
