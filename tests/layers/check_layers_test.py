# SPDX-License-Identifier: MIT
"""check_layers.py's rules as ARCHITECTURE.md's table gives them: each include that breaks
one is found, and only those."""
import pathlib
import sys
import unittest

here = pathlib.Path(__file__).parent
sys.path.insert(0, str(here))
from check_layers import folder_of, read_rules, violations  # noqa: E402

RULES = read_rules((here.parent.parent / "ARCHITECTURE.md").read_text(encoding="utf-8"))
MODULES = {"QWidget": "QtWidgets", "QtWidgets/QWidget": "QtWidgets", "QImage": "QtGui",
           "QString": "QtCore", "QPrinter": "QtPrintSupport", "QTest": "QtTest"}

# (file, include, what the checker says of it or None); a name in <> is a Qt or system header.
CASES = [
    # The program's layers, from the top.
    ("app/main.cpp", "editor/window/TForm2.h", None),
    ("app/TForm1.cpp", "app/skin/Skin.h", None),
    ("app/main.cpp", "tests/support/Pictures.h", "app/ may not include tests/"),
    ("editor/window/TForm2.cpp", "about/AboutBox.h", None),
    ("editor/window/TForm2.cpp", "platform/print/DefaultPrinter.h", None),
    ("editor/window/TForm2.cpp", "app/TForm1.h", "editor/window/ may not include app/"),
    ("editor/logic/Editor.cpp", "platform/bmp/BmpCodec.h", None),
    ("editor/logic/Editor.cpp", "editor/window/TForm2.h", "editor/logic/ may not include editor/window/"),
    ("editor/logic/Editor.cpp", "platform/files/SaveFile.h", "editor/logic/ may not include platform/files/"),
    ("editor/logic/Editor.cpp", "platform/print/DefaultPrinter.h", "editor/logic/ may not include platform/print/"),
    ("editor/logic/Editor.cpp", "app/skin/Skin.h", "editor/logic/ may not include app/skin/"),
    ("editor/logic/Editor.cpp", "<QImage>", None),
    ("editor/logic/Editor.cpp", "<QWidget>", "editor/logic/ uses no QtWidgets"),
    ("editor/logic/Editor.cpp", "<QtWidgets/QWidget>", "editor/logic/ uses no QtWidgets"),
    ("editor/logic/Editor.cpp", "<vector>", None),
    ("about/AboutBox.cpp", "platform/application/ModalWindow.h", None),
    ("about/AboutBox.cpp", "about/AuthorContact.h", None),
    ("about/AboutBox.cpp", "editor/window/TForm2.h", "about/ may not include editor/window/"),
    ("about/AboutBox.cpp", "app/skin/Skin.h", "about/ may not include app/skin/"),
    # The order inside the platform: each folder includes those after it only.
    ("platform/dialogs/PictureDialog.cpp", "platform/bmp/BmpCodec.h", None),
    ("platform/bmp/BmpReader.cpp", "platform/files/InputFile.h", None),
    ("platform/files/SaveFilePosix.cpp", "platform/errors/Errors.h", None),
    ("platform/files/InputFilePosix.cpp", "platform/bmp/BmpCodec.h", "platform/files/ may not include platform/bmp/"),
    ("platform/print/DefaultPrinter.cpp", "platform/dialogs/ColorDialog.h", "platform/print/ may not include platform/dialogs/"),
    ("platform/application/ErrorBox.cpp", "platform/print/DefaultPrinter.h", "platform/application/ may not include platform/print/"),
    ("platform/errors/Errors.cpp", "platform/raster/Color.h", "platform/errors/ may not include platform/raster/"),
    ("platform/raster/Bitmap.cpp", "platform/errors/Errors.h", "platform/raster/ may not include platform/errors/"),
    ("platform/widgets/Memo.cpp", "platform/raster/Font.h", "platform/widgets/ may not include platform/raster/"),
    ("platform/raster/Bitmap.cpp", "editor/logic/Editor.h", "platform/raster/ may not include editor/logic/"),
    ("platform/dialogs/FontChooser.cpp", "about/AboutBox.h", "platform/dialogs/ may not include about/"),
    ("platform/raster/Bitmap.cpp", "<QWidget>", "platform/raster/ uses no QtWidgets"),
    ("platform/print/DefaultPrinter.cpp", "<QPrinter>", None),
    ("platform/dialogs/ColorDialog.cpp", "<QPrinter>", "platform/dialogs/ uses no QtPrintSupport"),
    # The codec's insides, and the companions of the program.
    ("platform/bmp/BmpReader.cpp", "platform/bmp/BmpHeaders.h", None),
    ("editor/logic/Editor.cpp", "platform/bmp/BmpHeaders.h", "only platform/bmp/BmpCodec.h is seen"),
    ("tests/unit/BmpHeadersTest.cpp", "platform/bmp/BmpHeaders.h", "only platform/bmp/BmpCodec.h is seen"),
    ("tests/widget/ArtworkTest.cpp", "app/TForm1.h", None),
    ("tests/unit/GuiTestMain.cpp", "<QTest>", None),
    ("bench/OpenBench.cpp", "tests/support/BmpBytes.h", None),
    ("bench/OpenBench.cpp", "editor/window/TForm2.h", None),
    ("bench/OpenBench.cpp", "app/TForm1.h", "bench/ may not include app/"),
    ("tools/bmpconv.cpp", "editor/logic/Editor.h", "tools/ may not include editor/logic/"),
    ("fuzz/BmpReaderFuzzer.cpp", "<QWidget>", "fuzz/ uses no QtWidgets"),
]


class RulesTest(unittest.TestCase):
    def test_each_include(self):
        for path, include, rule in CASES:
            with self.subTest(path=path, include=include):
                bracket, name = ("<", include[1:-1]) if include.startswith("<") else ('"', include)
                found = violations(path, [(bracket, name)], RULES, MODULES)
                if rule is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertTrue(found[0].startswith(rule), found)

    def test_table_is_read_row_by_row(self):
        table = """# Title

## The rule of each layer

| Folder | May include | Qt |
|---|---|---|
| `a/` | nothing else | `QtCore` |
| `a/b/` | `a/`, said `in words` too | `QtCore`, `QtGui` |

| `c/` | after the table | `QtCore` |
"""
        rules = read_rules(table)
        self.assertEqual(rules, {"a/": ([], ["QtCore"]), "a/b/": (["a/"], ["QtCore", "QtGui"])})
        self.assertEqual([folder_of(path, rules) for path in ("a/x.h", "a/b/y.h", "ab/z.h")],
                         ["a/", "a/b/", None])


if __name__ == "__main__":
    unittest.main()
