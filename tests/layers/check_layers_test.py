"""Each of check_layers.py's rules fires on an include that breaks it, and only there."""
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from check_layers import violations  # noqa: E402

WIDGET_HEADERS = {"QWidget", "qwidget.h"}

# (file, include, the rule it breaks or None)
CASES = [
    ("platform/raster/Bitmap.cpp", "editor/logic/Editor.h", "the platform includes program code"),
    ("platform/dialogs/FontChooser.cpp", "about/AboutBox.h", "the platform includes program code"),
    ("platform/print/DefaultPrinter.cpp", "app/TForm1.h", "the platform includes program code"),
    ("platform/dialogs/PictureDialog.cpp", "platform/raster/Bitmap.h", None),
    ("editor/logic/Editor.cpp", "editor/window/TForm2.h", "the drawing logic includes the window"),
    ("editor/logic/Editor.cpp", "QWidget", "the drawing logic includes QtWidgets"),
    ("editor/logic/Editor.cpp", "QtWidgets/QWidget", "the drawing logic includes QtWidgets"),
    ("editor/logic/Editor.cpp", "QImage", None),
    ("editor/window/TForm2.cpp", "about/AboutBox.h", None),
    ("editor/window/TForm2.cpp", "app/TForm1.h", "the editor includes the program's entry"),
    ("editor/logic/Editor.cpp", "app/skin/Skin.h", "the editor includes the program's entry"),
    ("about/AboutBox.cpp", "platform/application/ModalWindow.h", None),
    ("about/AboutBox.cpp", "about/AuthorContact.h", None),
    ("about/AboutBox.cpp", "editor/window/TForm2.h", "the About window includes more than the platform"),
    ("about/AboutBox.cpp", "app/skin/Skin.h", "the About window includes more than the platform"),
    ("app/main.cpp", "editor/window/TForm2.h", None),
    ("app/main.cpp", "about/AboutBox.h", None),
    ("app/TForm1.cpp", "app/skin/Skin.h", None),
    ("tests/widget/ArtworkTest.cpp", "app/TForm1.h", None),
    ("editor/logic/Editor.cpp", "platform/bmp/BmpHeaders.h", "the BMP codec's insides are included"),
    ("editor/logic/Editor.cpp", "platform/bmp/BmpCodec.h", None),
    ("platform/bmp/BmpReader.cpp", "platform/bmp/BmpHeaders.h", None),
]


class RulesTest(unittest.TestCase):
    def test_each_rule(self):
        for path, include, rule in CASES:
            with self.subTest(path=path, include=include):
                found = violations(path, [include], WIDGET_HEADERS)
                if rule is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertTrue(found[0].startswith(rule), found)


if __name__ == "__main__":
    unittest.main()
