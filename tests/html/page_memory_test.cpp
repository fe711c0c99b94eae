/*
 * Checks that reloading the sample page many times, with clicks and a paint in between, leaves the
 * heap about flat. Bytes in use come from the address sanitizer's counter when it is built in,
 * else from glibc's mallinfo2.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include "support/page/page_fixture.h"
#include "sample_page.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
static size_t allocated_bytes() { return __sanitizer_get_current_allocated_bytes(); }
#else
static size_t allocated_bytes() { return mallinfo2().uordblks; }
#endif

TEST(PageMemory, RepeatedLoadsDoNotGrow) {
    html_test::page p("<body></body>", 720, 500, {{"res-vl:btn.png", html_test::png_cells(38, 20, {1, 2, 3})}});
    auto load_and_use = [&] {
        ASSERT_TRUE(p.view.load(sample_page()));
        p.click("b4");
        p.click("help");
        p.pixel(10, 60);
        p.events->events.clear();  // the test's own record is not the layer's memory
    };
    // The first ten rounds let one-time allocations and caches settle before the baseline is
    // taken.
    for (int i = 0; i < 10; ++i) load_and_use();
    const size_t before = allocated_bytes();
    for (int i = 0; i < 100; ++i) load_and_use();
    const size_t after = allocated_bytes();
    // 64 KiB of slack over 100 rounds allows noise but not a leak of even a few hundred bytes per
    // load.
    EXPECT_LT(after, before + 64 * 1024) << "grew by " << (after - before) << " bytes over 100 loads";
}
