#pragma once
// litehtml's container: fonts and text through Pango, pictures, backgrounds, borders and
// clipping through cairo, style sheet imports and pictures through the view's load-data
// handler, and the layer's element class for most tags.

#include <html.h>
#include <pango/pango.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/html/graphics.h"

namespace html {

class view;

// Style sheets import each other at most this deep; deeper imports are left out.
inline constexpr int deepest_import = 16;

class page_container : public litehtml::document_container {
public:
    explicit page_container(html::view& owner);
    ~page_container();

    html::view& owner() { return m_owner; }
    void begin_paint(cairo_t* cr) { m_cr = cr; }
    void end_paint() { m_cr = nullptr; }
    cairo_t* current_context() const { return m_cr; }
    // The picture of a URL, loaded once per page when first asked for; null when nobody
    // answered it.
    std::shared_ptr<image> picture(const std::string& url);
    // Starts a parse of the page's style sheets: each URL is imported at most once in it.
    void begin_style_sheets() { m_imported.clear(); }
    // Forgets what the page loaded (pictures, imported style sheets).
    void forget_page();

    litehtml::uint_ptr create_font(const litehtml::tchar_t* face, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* metrics) override;
    void delete_font(litehtml::uint_ptr font) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 12; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& size) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& paint) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& pos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform transform) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag, const litehtml::string_map& attributes,
                                                      const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
    // Words break at blanks and after each "/".
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                    const std::function<void(const litehtml::tchar_t*)>& on_space) override;

private:
    struct font;

    html::view& m_owner;
    cairo_t* m_cr = nullptr;
    PangoContext* m_pango = nullptr;
    std::map<std::string, std::shared_ptr<image>> m_pictures;
    // Widths of the words measured with each font: litehtml measures every word again
    // whenever an element is re-styled.
    std::map<std::pair<litehtml::uint_ptr, std::string>, int> m_text_widths;
    std::map<std::string, std::string> m_style_sheets;  // imported texts, loaded once per page
    std::map<std::string, int> m_imported;              // URLs imported in this parse, with their depth
};

}  // namespace html
