/*
 * Implements litehtml's document container callbacks for a view with cairo and Pango: font
 * handles, text measuring and drawing, list markers, backgrounds, borders, clipping, element
 * creation and media features. Fonts are heap objects whose address litehtml holds as a handle
 * until delete_font; text widths are cached per handle and text. Pictures and imported style
 * sheets are fetched through the owner's load_data on first use and cached per URL until
 * forget_page clears them with the import record. set_clip and del_clip must come in pairs because
 * they push and pop cairo state on m_cr.
 */
#include "platform/html/page_container.h"

#include <pango/pangocairo.h>

#include <cstring>

#include "platform/html/fonts.h"
#include "platform/html/lengths.h"
#include "platform/html/page_element.h"
#include "platform/html/view.h"
#include "platform/html/word_breaks.h"

namespace html {

// Owns its description and layout, both freed in delete_font.
struct page_container::font {
    PangoFontDescription* description = nullptr;
    PangoLayout* layout = nullptr;  // reused for measuring
    unsigned decoration = 0;
};

namespace {

std::string strip_byte_order_mark(std::string text) {
    // rfind from position 0 tests only the prefix, so the mark is removed only at the very start.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return text;
}

void set_colour(cairo_t* cr, const litehtml::web_color& colour) {
    // litehtml channels run 0..255, cairo's 0..1.
    cairo_set_source_rgba(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, colour.alpha / 255.0);
}

// Tags whose litehtml classes carry behaviour of their own (line breaks, images, tables,
// style sheets, paragraphs' alignment); every other tag gets the layer's element class.
bool kept_by_litehtml(const char* tag) {
    static const char* const kept[] = {"br", "p", "img", "table", "td", "th", "tr", "style",
                                       "link", "title", "base", "script", "font"};
    // Compared with strcmp, so only these exact lower-case names are kept.
    for (const char* name : kept)
        if (!std::strcmp(tag, name)) return true;
    return false;
}

}  // namespace

// Pango copies the font options into the context, so the options object is freed right after.
page_container::page_container(html::view& owner) : m_owner(owner) {
    m_pango = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(m_pango, options);
    cairo_font_options_destroy(options);
}

page_container::~page_container() { g_object_unref(m_pango); }

std::shared_ptr<image> page_container::picture(const std::string& url) {
    auto found = m_pictures.find(url);
    // Failures are cached too, as null, so a URL that yields nothing is not fetched again until
    // forget_page.
    if (found != m_pictures.end()) return found->second;
    std::shared_ptr<image> loaded;
    if (auto bytes = m_owner.load_data(url)) loaded = image::from_png(*bytes);
    // Bytes that are not a PNG or could not be loaded fall back to the engine's own pictures.
    if (!loaded) loaded = engine_image(url);
    m_pictures[url] = loaded;
    return loaded;
}

litehtml::uint_ptr page_container::create_font(const litehtml::tchar_t* face, int size, int weight,
                                               litehtml::font_style italic, unsigned int decoration,
                                               litehtml::font_metrics* metrics) {
    // litehtml owns the handle from here until it calls delete_font; a null face is passed as an
    // empty name.
    auto* made = new font;
    made->description = make_font_description(face ? face : "", size, weight, italic == litehtml::fontStyleItalic);
    made->decoration = decoration;
    made->layout = pango_layout_new(m_pango);
    pango_layout_set_font_description(made->layout, made->description);
    if (metrics) {
        PangoFontMetrics* font_metrics = pango_context_get_metrics(m_pango, made->description, nullptr);
        metrics->ascent = PANGO_PIXELS(pango_font_metrics_get_ascent(font_metrics));
        metrics->descent = PANGO_PIXELS(pango_font_metrics_get_descent(font_metrics));
        metrics->height = metrics->ascent + metrics->descent;
        // x_height is taken as half the ascent, e.g. ascent 12 gives 6; spaces are drawn when a
        // decoration needs to span them.
        metrics->x_height = metrics->ascent / 2;
        metrics->draw_spaces = decoration != 0;
        pango_font_metrics_unref(font_metrics);
    }
    return reinterpret_cast<litehtml::uint_ptr>(made);
}

void page_container::delete_font(litehtml::uint_ptr handle) {
    auto* made = reinterpret_cast<font*>(handle);
    if (!made) return;
    // Cached widths for this handle are dropped first, since a later font may be allocated at the
    // same address.
    std::erase_if(m_text_widths, [handle](const auto& entry) { return entry.first.first == handle; });
    g_object_unref(made->layout);
    pango_font_description_free(made->description);
    delete made;
}

int page_container::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr handle) {
    auto* made = reinterpret_cast<font*>(handle);
    if (!made || !text) return 0;
    // try_emplace stores 0 and measures only when the pair is new; the key holds its own copy of
    // the text.
    auto [known, added] = m_text_widths.try_emplace({handle, text}, 0);
    if (added) {
        pango_layout_set_text(made->layout, text, -1);
        pango_layout_get_pixel_size(made->layout, &known->second, nullptr);
    }
    return known->second;
}

void page_container::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr handle,
                               litehtml::web_color colour, const litehtml::position& pos) {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    auto* made = reinterpret_cast<font*>(handle);
    if (!cr || !made || !text) return;
    // A fresh layout is made on cr for each draw and released at the end; the list's reference is
    // dropped after the layout takes its own.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, made->description);
    pango_layout_set_text(layout, text, -1);
    if (made->decoration) {
        PangoAttrList* attributes = pango_attr_list_new();
        if (made->decoration & litehtml::font_decoration_underline)
            pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (made->decoration & litehtml::font_decoration_linethrough)
            pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    cairo_save(cr);
    set_colour(cr, colour);
    // pos.x and pos.y are used as the top-left corner of the layout.
    cairo_move_to(cr, pos.x, pos.y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

void page_container::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    // Every marker type other than none is drawn as a filled circle with the marker's width as
    // diameter, centred vertically; 6.2832 is a full turn.
    if (!cr || marker.marker_type == litehtml::list_style_type_none) return;
    cairo_save(cr);
    set_colour(cr, marker.color);
    double radius = marker.pos.width / 2.0;
    cairo_arc(cr, marker.pos.x + radius, marker.pos.y + marker.pos.height / 2.0, radius, 0, 6.2832);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Pictures are fetched and decoded when first drawn or measured, not when a style names
// them: loading stays quick, and the pictures of states never shown are never decoded.
void page_container::load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) {}

// Reports 0 by 0 for an empty source and for a picture that cannot be loaded.
void page_container::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*, litehtml::size& size) {
    size.width = size.height = 0;
    if (!src || !*src) return;
    if (auto found = picture(src)) {
        size.width = found->width();
        size.height = found->height();
    }
}

void page_container::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& paint) {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (!cr) return;
    const litehtml::position clip = clamp_box(paint.clip_box);
    cairo_save(cr);
    cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
    cairo_clip(cr);
    // A colour with zero alpha is not painted at all.
    if (paint.color.alpha) {
        set_colour(cr, paint.color);
        cairo_paint(cr);
    }
    auto found = paint.image.empty() ? nullptr : picture(paint.image);
    const int position_x = clamp_length(paint.position_x), position_y = clamp_length(paint.position_y);
    if (found && paint.image_size.width > 0 && paint.image_size.height > 0) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(found->surface());
        cairo_matrix_t matrix;
        // Maps user space to picture space: scale so the picture fills image_size, translated so
        // its origin is at the position. Example: a 32x32 picture in a 16x16 size at (10,20)
        // scales by 2, and user (18,20) maps to picture (16,0).
        cairo_matrix_init_scale(&matrix, double(found->width()) / paint.image_size.width,
                                double(found->height()) / paint.image_size.height);
        cairo_matrix_translate(&matrix, -position_x, -position_y);
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        // No-repeat fills one tile; repeat-x stretches the rectangle across the clip width,
        // repeat-y down its height, and the default both ways, with the repeating pattern filling
        // it.
        int x = position_x, y = position_y, w = paint.image_size.width, h = paint.image_size.height;
        switch (paint.repeat) {
        case litehtml::background_repeat_no_repeat: break;
        case litehtml::background_repeat_repeat_x: x = clip.x; w = clip.width; break;
        case litehtml::background_repeat_repeat_y: y = clip.y; h = clip.height; break;
        default: x = clip.x; y = clip.y; w = clip.width; h = clip.height; break;
        }
        cairo_set_source(cr, pattern);
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
        cairo_pattern_destroy(pattern);
    }
    cairo_restore(cr);
}

void page_container::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                  const litehtml::position& position, bool) {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (!cr) return;
    struct side {
        const litehtml::border& border;
        double x1, y1, x2, y2;
    };
    const litehtml::position pos = clamp_box(position);
    // Each side is stroked along the middle of its border, half its width inside the box: a top
    // border of 4 at t = 10 is a line at y = 12 covering 10 to 14.
    const double l = pos.left(), t = pos.top(), r = pos.right(), b = pos.bottom();
    const side sides[] = {
        {borders.top, l, t + borders.top.width / 2.0, r, t + borders.top.width / 2.0},
        {borders.bottom, l, b - borders.bottom.width / 2.0, r, b - borders.bottom.width / 2.0},
        {borders.left, l + borders.left.width / 2.0, t, l + borders.left.width / 2.0, b},
        {borders.right, r - borders.right.width / 2.0, t, r - borders.right.width / 2.0, b},
    };
    cairo_save(cr);
    for (const auto& s : sides) {
        if (s.border.width <= 0 || s.border.style == litehtml::border_style_none ||
            s.border.style == litehtml::border_style_hidden)
            continue;
        set_colour(cr, s.border.color);
        cairo_set_line_width(cr, s.border.width);
        // Dotted dashes are one width long, dashed ones three; other styles are solid, and the
        // dash is reset each time so a previous side's pattern does not carry over.
        double dash = s.border.width * (s.border.style == litehtml::border_style_dashed ? 3.0 : 1.0);
        if (s.border.style == litehtml::border_style_dotted || s.border.style == litehtml::border_style_dashed)
            cairo_set_dash(cr, &dash, 1, 0);
        else
            cairo_set_dash(cr, nullptr, 0, 0);
        cairo_move_to(cr, s.x1, s.y1);
        cairo_line_to(cr, s.x2, s.y2);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void page_container::transform_text(litehtml::tstring& text, litehtml::text_transform transform) {
    gchar* changed = nullptr;
    // Only upper and lower case change the text; any other transform leaves it as it is.
    if (transform == litehtml::text_transform_uppercase) changed = g_utf8_strup(text.c_str(), -1);
    if (transform == litehtml::text_transform_lowercase) changed = g_utf8_strdown(text.c_str(), -1);
    if (changed) {
        text = changed;
        g_free(changed);
    }
}

void page_container::forget_page() {
    // Fonts and cached text widths are kept across pages; only the per-page caches are emptied.
    m_pictures.clear();
    m_style_sheets.clear();
    m_imported.clear();
}

// A sheet's base URL is the URL of the sheet that imports it (empty for the page's own), so
// the depth of an import follows from its base. A URL already imported in this parse (a
// sheet importing itself, a loop, a sheet shared by two others) and an import deeper than
// deepest_import give no text.
void page_container::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) {
    // Cleared first so every refused import yields empty text. Depth example: a sheet imported by
    // the page has an empty base, not in the record, so depth 1; one it imports has that URL as
    // base, giving depth 2.
    text.clear();
    auto importer = m_imported.find(baseurl);
    const int depth = importer == m_imported.end() ? 1 : importer->second + 1;
    // The URL is recorded before loading, so a sheet importing itself or an import loop finds it
    // already there.
    if (url.empty() || depth > deepest_import || !m_imported.emplace(url, depth).second) return;
    // baseurl is handed back as this sheet's URL, so imports inside it are counted one deeper.
    baseurl = url;
    auto found = m_style_sheets.find(url);
    if (found == m_style_sheets.end()) {
        auto bytes = m_owner.load_data(url);
        // A sheet that fails to load is cached as empty text.
        found = m_style_sheets.emplace(url, bytes ? strip_byte_order_mark(std::move(*bytes)) : std::string()).first;
    }
    text = found->second;
}

void page_container::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) {
    if (!m_cr) return;
    // The save here is undone by the restore in del_clip, so calls must nest in pairs.
    cairo_save(m_cr);
    cairo_rectangle(m_cr, pos.x, pos.y, pos.width, pos.height);
    cairo_clip(m_cr);
}

void page_container::del_clip() {
    if (m_cr) cairo_restore(m_cr);
}

void page_container::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, m_owner.width(), m_owner.height());
}

std::shared_ptr<litehtml::element> page_container::create_element(const litehtml::tchar_t* tag,
                                                                  const litehtml::string_map&,
                                                                  const std::shared_ptr<litehtml::document>& doc) {
    // Returning null leaves litehtml to make its own element for the kept tags.
    if (!tag || kept_by_litehtml(tag)) return nullptr;
    return std::make_shared<page_element>(doc);
}

void page_container::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = m_owner.width();
    media.height = media.device_height = m_owner.height();
    // Reports a screen of the view's size with 8 bits per colour and 96 dpi.
    media.color = 8;
    media.resolution = 96;
}

void page_container::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "en";
    culture.clear();
}

void page_container::split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                                const std::function<void(const litehtml::tchar_t*)>& on_space) {
    // Each word from litehtml's split is passed through split_after_slashes before reaching
    // on_word; spaces pass unchanged.
    document_container::split_text(text, [&](const char* word) { split_after_slashes(word, on_word); }, on_space);
}

}  // namespace html
