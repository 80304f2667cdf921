/*
 * Gives three system colours fixed values, other system colours black, and masks the rest to 24
 * bits.
 */
#include "Color.h"

TColor colorToRgb(TColor color) {
    switch (color) {
    case clWindowText:
        return clBlack;
    case clBtnFace:
        return 0xF0F0F0;
    case clInfoBk:
        return 0xE1FFFF;
    default:
        return isSystemColor(color) ? clBlack : color & 0xFFFFFF;
    }
}
