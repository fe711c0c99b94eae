/* Preloaded into cut by the program tests: when the program's main loop starts (its start-up
   is complete), writes the locale names of LC_NUMERIC and LC_CTYPE and a number printed with
   "%.1f" into the file named by CUT_LOCALE_PROBE, then runs the real main loop. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <glib.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void g_main_loop_run(GMainLoop* loop)
{
    static int written = 0;
    const char* file = getenv("CUT_LOCALE_PROBE");
    if (!written && file) {
        written = 1;
        FILE* out = fopen(file, "w");
        if (out) {
            fprintf(out, "%s\n%s\n%.1f\n", setlocale(LC_NUMERIC, NULL), setlocale(LC_CTYPE, NULL), 1.5);
            fclose(out);
        }
    }
    /* dlsym answers an object pointer; POSIX lets it hold a function's address. */
    void (*real)(GMainLoop*) = NULL;
    void* found = dlsym(RTLD_NEXT, "g_main_loop_run");
    memcpy(&real, &found, sizeof real);
    real(loop);
}
