// Repaint of a page with the waveform slider while its start handle is dragged, with a
// waveform of 670 pairs: the waveform picture is drawn once for each value, not per frame.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "behaviors/behavior_page.h"

namespace {

const char* const slider_page =
    "<style>body { margin: 0; padding: 54px 1px 1px 1px; font: 12px sans-serif }"
    "#slider0 { behavior: vl-progress; width: 684px; height: 120px; margin: 0 18px }"
    ".time_selector { behavior: time_selector; width: 178px; height: 26px; display: inline-block }</style>"
    "<body><div><widget id=start_time class=time_selector time=23607 time_max=61799></widget>"
    "<widget id=length_time class=time_selector time=38193 time_max=76393></widget></div>"
    "<widget id=slider0 current_time=0 full_time=100000 start_time=23607 end_time=61800>"
    "<popup id=poptime>00:00</popup></widget></body>";

void repaint_during_drag(benchmark::State& state)
{
    behavior_test::behavior_page p(slider_page, 720, 500);
    html::value peaks;
    for (size_t i = 0; i < 670; ++i) {
        peaks.set_nth_element(2 * i, html::value::from_float(0.8 * ((i % 7) + 1) / 7));
        peaks.set_nth_element(2 * i + 1, html::value::from_float(-0.6 * ((i % 5) + 1) / 5));
    }
    p.by_id("slider0").set_value(peaks);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 720, 500);
    cairo_t* cr = cairo_create(surface);
    p.page.view.paint(cr);
    const auto handle = p.by_id("slider0").location(html::box::content, html::relative_to::view).value();
    const int x = handle.left + 158 + 7, y = handle.top + 5;  // the start handle at 23.607 % of 669 pixels
    p.mouse(html::mouse_event::down, x, y);
    int step = 0;
    for (auto _ : state) {
        p.mouse(html::mouse_event::move, x + (++step % 40), y);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        p.page.view.paint(cr);
        cairo_surface_flush(surface);
    }
    p.mouse(html::mouse_event::up, x, y);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(repaint_during_drag)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
