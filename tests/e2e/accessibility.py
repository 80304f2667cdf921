# SPDX-License-Identifier: MIT
"""The windows as a screen reader reads them over AT-SPI: every control by the name a
sighted user reads from it, and by its role. Runs on a session bus of its own
(dbus-run-session), which starts the accessibility bus and its registry when first
asked for them."""

import os
from collections import Counter

import pyatspi
from gi.repository import Atspi

from driver import App, wait_for

# No screen reader runs here to switch the program's accessibility on.
os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"

CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_TEXT,
    pyatspi.ROLE_CANVAS,
    pyatspi.ROLE_IMAGE,
}
BUTTON_HINTS = [
    "Кисть", "Карандаш", "Цвет", "Ластик", "Новый",
    "Открыть изображение", "Прямоугольник", "Назад (undo)", "Разместить текст", "Шрифт",
]
WIDTH_LABEL = "Кисть: "
EDITOR_CONTROLS = [(pyatspi.ROLE_PUSH_BUTTON, hint) for hint in BUTTON_HINTS] + [
    (pyatspi.ROLE_SPIN_BUTTON, WIDTH_LABEL),
    (pyatspi.ROLE_TEXT, "Текст для надписи"),
    (pyatspi.ROLE_CANVAS, "Область рисования"),
]
TITLE_CONTROLS = [(pyatspi.ROLE_IMAGE, "Открыть редактор")]
AUTHOR_LINE = (pyatspi.ROLE_LABEL, "© 2026 Автор — написать письмо")


def accessible_program(pid):
    """The program's application node on the accessibility bus, once it is there."""
    desktop = pyatspi.Registry.getDesktop(0)
    return next((node for node in desktop if node and node.get_process_id() == pid), None)


def accessible_window(program, role, name):
    return wait_for(
        f"a {Atspi.role_get_name(role)} named {name!r} on the accessibility bus",
        lambda: next((w for w in program if w and (w.getRole(), w.name) == (role, name)), None),
    )


def tree(node):
    """node and everything below it."""
    yield node
    for child in node:
        if child:
            yield from tree(child)


def described(nodes):
    return ", ".join(f"{Atspi.role_get_name(role)} {name!r}" for role, name in nodes)


def check_controls(window, expected):
    """The window's controls are exactly the expected (role, name) pairs: none is missing,
    none is unnamed or named otherwise."""
    found = Counter((node.getRole(), node.name) for node in tree(window)
                    if node.getRole() in CONTROL_ROLES)
    missing, unexpected = Counter(expected) - found, found - Counter(expected)
    assert not missing and not unexpected, (
        f"{window.name}: missing {described(missing)}; found instead {described(unexpected)}")


def labels_of(node):
    return [(target.getRole(), target.name)
            for relation in node.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for target in map(relation.getTarget, range(relation.getNTargets()))]


with App() as app:
    program = wait_for("the program on the accessibility bus",
                       lambda: accessible_program(app.process.pid))
    title_node = accessible_window(program, pyatspi.ROLE_FILLER, "Inkfolio")
    check_controls(title_node, TITLE_CONTROLS)

    # A screen reader opens the editor through the picture's "Press" action.
    picture = next(node for node in tree(title_node) if node.getRole() == pyatspi.ROLE_IMAGE)
    actions = picture.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    assert "Press" in names, f"the title picture offers {names}"
    actions.doAction(names.index("Press"))
    title = app.wait_window("Inkfolio")
    editor = app.wait_window("Inkfolio", besides=[title])
    wait_for("the editor maximised", editor.is_maximised)
    editor_node = accessible_window(program, pyatspi.ROLE_FRAME, "Inkfolio")
    check_controls(editor_node, EDITOR_CONTROLS)
    field = next(node for node in tree(editor_node) if node.getRole() == pyatspi.ROLE_SPIN_BUTTON)
    assert labels_of(field) == [(pyatspi.ROLE_LABEL, WIDTH_LABEL)], (
        f"the width field is labelled by {described(labels_of(field))}")

    editor.press(110, 8)  # the menu item "&О программе"
    about = app.wait_window('О программе "Inkfolio"')
    editor.release()
    about_node = accessible_window(program, pyatspi.ROLE_DIALOG, 'О программе "Inkfolio"')
    about_parts = {(node.getRole(), node.name) for node in tree(about_node)}
    assert AUTHOR_LINE in about_parts, f"no {described([AUTHOR_LINE])} in the About window"
    about.key("Return")
    app.wait_gone(about)

    editor.close()
    app.wait_gone(editor)
    app.wait_window("Inkfolio").close()
    status = app.wait_exit()
    assert status == 0, f"the program ended with status {status}"
print("accessibility: passed")
