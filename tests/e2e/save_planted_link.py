# SPDX-License-Identifier: MIT
"""Save through a link that another user planted in a sticky folder open to
all, as the victim meets it: user B's link shared/pic.bmp points to user A's
precious.bmp, and A, running the program, saves to shared/pic.bmp. Where the
system guards such links (fs.protected_symlinks, which the program reads here
in a mount namespace of its own), the error box says "Permission denied", as a
plain write would, and precious.bmp keeps its bytes; with the guard off, Save
writes precious.bmp through the link, as a plain write does."""

import os
import shlex
import subprocess
import sys
import tempfile

from driver import FILE_MENU, SAVE, App, open_editor, run, wait_for

USER_A, USER_B = 65534, 1  # nobody, and daemon as the one who plants the link
MESSAGE = "Permission denied"


def started_as_a(folder, guarded):
    """The program as user A, in a mount namespace where the guard reads as given."""
    setting = os.path.join(folder, "protected_symlinks")
    with open(setting, "w") as file:
        file.write("1\n" if guarded else "0\n")
    home, runtime = os.path.join(folder, "home"), os.path.join(folder, "runtime")
    for made in home, runtime:
        os.mkdir(made, 0o700)
        os.chown(made, USER_A, USER_A)
    as_a = (
        f"mount --bind {shlex.quote(setting)} /proc/sys/fs/protected_symlinks && "
        f"exec setpriv --reuid {USER_A} --regid {USER_A} --clear-groups "
        f"env HOME={shlex.quote(home)} XDG_RUNTIME_DIR={shlex.quote(runtime)} "
        f"{shlex.quote(os.environ['INKFOLIO_BIN'])}"
    )
    wrapper = os.path.join(folder, "as-a.sh")
    with open(wrapper, "w") as file:
        file.write("#!/bin/sh\nexec unshare --mount --propagation private sh -c ")
        file.write(shlex.quote(as_a) + "\n")
    os.chmod(wrapper, 0o755)
    return App(cwd=folder, program=wrapper)


if os.geteuid() != 0:
    print("save through a planted link: skipped, it needs root to act as two users")
    sys.exit(77)
as_a = ["setpriv", f"--reuid={USER_A}", f"--regid={USER_A}", "--clear-groups"]
if subprocess.run([*as_a, "test", "-x", os.environ["INKFOLIO_BIN"]]).returncode != 0:
    print("save through a planted link: skipped, user A cannot run the program of a build in a"
          " folder closed to others")
    sys.exit(77)

for guarded in True, False:
    with tempfile.TemporaryDirectory() as folder:
        os.chmod(folder, 0o755)
        shared, own = os.path.join(folder, "shared"), os.path.join(folder, "A")
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        os.mkdir(own)
        os.chown(own, USER_A, USER_A)
        precious = os.path.join(own, "precious.bmp")
        with open(precious, "wb") as file:
            file.write(b"old")
        os.chown(precious, USER_A, USER_A)
        link = os.path.join(shared, "pic.bmp")
        os.symlink(precious, link)
        os.lchown(link, USER_B, USER_B)

        with started_as_a(folder, guarded) as app:
            title, editor = open_editor(app)
            editor.click(300, 200)  # a drawing exists only once something touched it
            app.menu(editor, FILE_MENU, SAVE)
            dialog = app.wait_window("Сохранить как")
            app.enter_file_name(dialog, link)
            dialog.key("Return")
            if guarded:
                box = app.wait_window("Inkfolio", besides=[title, editor])
                text = box.text()
                assert MESSAGE in text, f'with the guard on, the box says "{text}"'
                box.key("Return")
                app.wait_gone(box)
            else:
                wait_for("precious.bmp written", lambda: os.path.getsize(precious) > 3)
            assert app.process.poll() is None, f"the program ended: {app.process.returncode}"

        assert os.path.islink(link), "the link is gone"
        with open(precious, "rb") as file:
            kept = file.read()
        if guarded:
            assert kept == b"old", "with the guard on, precious.bmp was changed"
        else:
            assert kept.startswith(b"BM"), "with the guard off, precious.bmp was not saved"
        assert sorted(os.listdir(own)) == ["precious.bmp"], f"A's folder holds {os.listdir(own)}"
print("save through a planted link: passed")
