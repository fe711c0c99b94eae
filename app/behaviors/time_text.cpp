/*
 * Formats a millisecond count as hh:mm:ss.mmm into one of sixteen static buffers, used in turn.
 */
#include "app/behaviors/time_text.h"

#include <cwchar>

const wchar_t* time_text(int milliseconds)
{
    static wchar_t buffers[16][50];
    static int last = 0;

    const int seconds = milliseconds / 1000;
    const int minutes = seconds / 60;
    const int hours = minutes / 60;
    last = (last + 1) % 16;
    // Minutes and seconds wrap at 60 and hours at 100; 3723456 gives 01:02:03.456.
    std::swprintf(buffers[last], 50, L"%02i:%02i:%02i.%03i", hours % 100, minutes % 60, seconds % 60,
                  milliseconds % 1000);
    return buffers[last];
}
