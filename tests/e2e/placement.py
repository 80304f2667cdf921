"""Window positions are those of the whole window, frame included: the title window
and the About window at its first showing are centred on the screen, and an editor
restored from maximised has its designed size with its corner at the designed place.
Each within a pixel, once the window manager has framed the window."""

from driver import App, run, wait_for

SCREEN = (1920, 1080)  # with-display.sh's screen
EDITOR_CORNER = (224, 111)
EDITOR_CLIENT_WIDTH, DRAWING_HEIGHT = 801, 566


def centre_offset(frame):
    x, y, width, height = frame
    return x + width / 2 - SCREEN[0] / 2, y + height / 2 - SCREEN[1] / 2


def assert_centred(window, name):
    # The frame comes a moment after the window: its place is checked once it has settled.
    def centred():
        dx, dy = centre_offset(window.frame_geometry())
        return abs(dx) <= 1 and abs(dy) <= 1

    try:
        wait_for(f"{name} centred", centred, timeout=3)
    except AssertionError:
        raise AssertionError(
            f"{name}'s frame {window.frame_geometry()} is off the screen's centre by "
            f"{centre_offset(window.frame_geometry())}"
        ) from None


def double_click_title_bar(window):
    """openbox maximises and restores a window on a double click on its title bar."""
    x, y, width, _ = window.frame_geometry()
    run("xdotool", "mousemove", x + width // 2, y + 8, "click", "--repeat", 2, "--delay", 80, 1)


with App() as app:
    title = app.wait_window("Inkfolio")
    assert_centred(title, "the title window")

    title.click(212, 200)
    editor = app.wait_window("Inkfolio", besides=[title])
    wait_for("the editor maximised", editor.is_maximised)
    editor.press(110, 8)
    about = app.wait_window('О программе "Inkfolio"')
    editor.release()
    assert_centred(about, "the About window")
    about.key("Return")
    app.wait_gone(about)

    double_click_title_bar(editor)
    wait_for("the editor restored", lambda: not editor.is_maximised())
    corner = lambda: editor.frame_geometry()[:2]
    try:
        wait_for("the restored editor at its place", lambda: corner() == EDITOR_CORNER, timeout=3)
    except AssertionError:
        raise AssertionError(f"the restored editor's corner is at {corner()}") from None
    _, _, width, height = editor.geometry()
    menu_bar = height - DRAWING_HEIGHT
    assert width == EDITOR_CLIENT_WIDTH and 10 <= menu_bar <= 40, f"restored to {width}x{height}"

    # It cannot be maximised again.
    double_click_title_bar(editor)
    app.settle()
    assert not editor.is_maximised(), "the restored editor was maximised again"
    assert "_NET_WM_ACTION_MAXIMIZE_HORZ" not in editor.property("_NET_WM_ALLOWED_ACTIONS")
print("placement: passed")
