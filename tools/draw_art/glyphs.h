#pragma once
// The button glyphs. Each draws in the current source colour, centred on the point, about
// `size` pixels tall (half the shorter side of the surface it sits on), with strokes on the
// pixel grid so that they stay crisp.

#include "tools/draw_art/canvas.h"

namespace art {

void glyph_play(cairo_t* cr, point centre, double size);
void glyph_pause(cairo_t* cr, point centre, double size);
void glyph_stop(cairo_t* cr, point centre, double size);
// A play triangle between two brackets: play the selection only.
void glyph_preview(cairo_t* cr, point centre, double size);
void glyph_folder(cairo_t* cr, point centre, double size);
// A question mark cut out of a disc.
void glyph_help(cairo_t* cr, point centre, double size);
void glyph_open_bracket(cairo_t* cr, point centre, double size);
void glyph_close_bracket(cairo_t* cr, point centre, double size);
// A down arrow into a tray.
void glyph_save(cairo_t* cr, point centre, double size);

// The window buttons' thin glyphs.
void glyph_minimise(cairo_t* cr, point centre, double size);
void glyph_maximise(cairo_t* cr, point centre, double size);
void glyph_close(cairo_t* cr, point centre, double size);

}  // namespace art
