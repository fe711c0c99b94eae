/*
 * Maps GDK key values to the program's virtual-key codes. Ranges of letters, digits, keypad digits
 * and function keys come first by arithmetic, then single keys. Keypad navigation keys share the
 * codes of their main-keyboard counterparts, and unmapped keys give 0.
 */
#include "platform/ui/virtual_keys.h"

#include <gdk/gdkkeysyms.h>

namespace ui {

unsigned VirtualKeyFromKeyval(unsigned keyval)
{
    // Lower-case letters fold to upper case, so Shift does not change a letter's code: GDK_KEY_q
    // gives 'Q'.
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z)
        return keyval - GDK_KEY_a + 'A';
    // Upper-case letters and digits are already their ASCII codes as GDK key values.
    if ((keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) || (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9))
        return keyval;
    // KP_0 to KP_9 map in order from VK_NUMPAD0, so KP_7 gives 0x67.
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9)
        return keyval - GDK_KEY_KP_0 + VK_NUMPAD0;
    // F1 to F24 map in order from VK_F1, so F5 gives 0x74.
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24)
        return keyval - GDK_KEY_F1 + VK_F1;
    switch (keyval) {
    case GDK_KEY_BackSpace:
        return VK_BACK;
    case GDK_KEY_Tab:
    // Shift+Tab arrives as ISO_Left_Tab and still counts as Tab.
    case GDK_KEY_ISO_Left_Tab:
        return VK_TAB;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        return VK_RETURN;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
        return VK_SHIFT;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
        return VK_CONTROL;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
        return VK_MENU;
    case GDK_KEY_Escape:
        return VK_ESCAPE;
    case GDK_KEY_space:
        return VK_SPACE;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
        return VK_PRIOR;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
        return VK_NEXT;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
        return VK_END;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
        return VK_HOME;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        return VK_LEFT;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
        return VK_UP;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
        return VK_RIGHT;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
        return VK_DOWN;
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert:
        return VK_INSERT;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
        return VK_DELETE;
    case GDK_KEY_KP_Decimal:
        return VK_DECIMAL;
    case GDK_KEY_period:
        return VK_OEM_PERIOD;
    case GDK_KEY_minus:
        return VK_OEM_MINUS;
    case GDK_KEY_comma:
        return VK_OEM_COMMA;
    case GDK_KEY_plus:
    case GDK_KEY_equal:
        return VK_OEM_PLUS;
    default:
        return 0;
    }
}

}  // namespace ui
