// Repaint of the main page while the waveform slider's start handle or its marker (with the
// time popup) is dragged, with the 670 waveform pairs the program asks for: the waveform
// picture is drawn once for each value, not for each frame.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "app/behaviors/page_behaviors.h"
#include "pages/fixture/main_page.h"

namespace {

// Presses at the point of the slider's content box, moves and repaints for each iteration.
void repaint_during_drag(benchmark::State& state, int press_x, int press_y)
{
    pages_test::main_page main;
    html::view& view = main.page.view;
    const html::element slider = view.root().select_first("#slider0");
    html::value peaks;
    for (size_t i = 0; i < 670; ++i) {
        peaks.set_nth_element(2 * i, html::value::from_float(0.8 * double((i % 7) + 1) / 7));
        peaks.set_nth_element(2 * i + 1, html::value::from_float(-0.6 * double((i % 5) + 1) / 5));
    }
    slider.set_value(peaks);
    slider.set_attribute("full_time", L"669000");
    slider.set_attribute("start_time", L"100000");
    slider.set_attribute("end_time", L"400000");
    slider.set_state(0, html::state_disabled);
    slider.send_event(html::edit_value_changed, reason_refresh);

    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, pages_test::main_page::width, pages_test::main_page::height);
    cairo_t* cr = cairo_create(surface);
    view.paint(cr);
    const html::rect box = slider.location(html::box::content, html::relative_to::view).value();
    const int x = box.left + press_x, y = box.top + press_y;
    view.mouse(html::mouse_event::down, x, y, html::main_button);
    int step = 0;
    for (auto _ : state) {
        view.mouse(html::mouse_event::move, x + (++step % 40), y);
        view.paint(cr);
        cairo_surface_flush(surface);
    }
    view.mouse(html::mouse_event::up, x, y, html::main_button);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void main_page_repaint_during_start_handle_drag(benchmark::State& state)
{
    repaint_during_drag(state, 100 + 7, 5);
}

void main_page_repaint_during_marker_drag(benchmark::State& state)
{
    repaint_during_drag(state, 300, 110);
}

}  // namespace

BENCHMARK(main_page_repaint_during_start_handle_drag)->Unit(benchmark::kMillisecond);
BENCHMARK(main_page_repaint_during_marker_drag)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
