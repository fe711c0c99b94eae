/*
 * Parses and runs the element actions of an events line. run_element_action reads a selector,
 * finds the first matching element under the page root and hands the remaining words to the helper
 * for the action word. Each helper reads from the same word stream. On any malformed input it sets
 * error and returns false, and it changes the element only after the whole line has parsed, so a
 * failing line changes nothing.
 */
#include "element_actions.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "base/text_convert.h"
#include "platform/html/value.h"

namespace {

// Everything left on the line after leading blanks, or empty when nothing is left.
std::string rest_of(std::istream& words) {
    std::string text;
    std::getline(words >> std::ws, text);
    return text;
}

// A whole number in decimal, or in hexadecimal after "0x".
std::optional<unsigned> parse_number(const std::string& text) {
    // The prefix is checked at position 0 only, so "0x1F" reads 31 while "1F" fails as decimal; a
    // bare "0x" leaves no digits and fails.
    const bool hex = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0;
    const std::string digits = hex ? text.substr(2) : text;
    // strtoul would accept a sign and turn a negative number into a huge one, so signs are refused
    // here.
    if (digits.empty() || digits[0] == '-' || digits[0] == '+') return std::nullopt;
    char* stop = nullptr;
    const unsigned long number = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
    // Any unread character after the digits fails the parse, and the bound keeps values above 32
    // bits out where unsigned long is wider.
    if (*stop || number > 0xFFFFFFFFul) return std::nullopt;
    return unsigned(number);
}

std::optional<double> parse_float(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double number = 0;
    // Blanks around the number are allowed (" 2.5 " reads 2.5) but anything else after it fails;
    // the classic locale makes the point the decimal separator.
    if (!(in >> number) || !(in >> std::ws).eof()) return std::nullopt;
    return number;
}

bool set_states(const html::element& target, std::istream& words, std::string& error) {
    static const std::map<std::string, unsigned> names = {{"hover", html::state_hover},
                                                          {"active", html::state_active},
                                                          {"focus", html::state_focus},
                                                          {"checked", html::state_checked},
                                                          {"disabled", html::state_disabled}};
    unsigned to_set = 0, to_clear = 0;
    std::string word;
    while (words >> word) {
        // A one-character word has no state name after its sign, so it is handled like an unknown
        // name.
        const auto found = word.size() > 1 ? names.find(word.substr(1)) : names.end();
        if ((word[0] != '+' && word[0] != '-') || found == names.end()) {
            error = "expected +STATE or -STATE (hover, active, focus, checked, disabled): " + word;
            return false;
        }
        (word[0] == '+' ? to_set : to_clear) |= found->second;
    }
    // A line with only a selector is refused rather than applying an empty change.
    if (!to_set && !to_clear) {
        error = "expected +STATE or -STATE";
        return false;
    }
    target.set_state(to_set, to_clear);
    return true;
}

bool set_values(const html::element& target, std::istream& words, std::string& error) {
    const std::string list = rest_of(words);
    html::value::array items;
    std::istringstream parts(list);
    std::string part;
    // Splits on commas: "1, 2.5" gives 1 and 2.5, and "1,,2" fails on the empty part. A trailing
    // comma adds no item, and an empty list yields no parts at all, so "values SEL" sets an empty
    // array.
    while (std::getline(parts, part, ',')) {
        const auto number = parse_float(part);
        if (!number) {
            error = "expected numbers separated by commas: " + list;
            return false;
        }
        items.push_back(html::value::from_float(*number));
    }
    target.set_value(html::value::from_array(std::move(items)));
    return true;
}

bool raise_event(const html::element& target, bool post, std::istream& words, std::string& error) {
    std::string code_text, reason_text;
    words >> code_text >> reason_text;
    const auto code = parse_number(code_text);
    const auto reason = parse_number(reason_text);
    // Both numbers are required and nothing may follow them; a missing REASON leaves reason_text
    // empty, which parse_number rejects.
    if (!code || !reason || !rest_of(words).empty()) {
        error = "expected CODE REASON";
        return false;
    }
    if (post)
        target.post_event(*code, *reason, target);
    else
        target.send_event(*code, *reason, target);
    return true;
}

}  // namespace

// run_page_action checks a word here before handing the line over.
bool is_element_action(const std::string& action) {
    static const std::set<std::string> actions = {"attr", "state", "values", "send", "post", "focus"};
    return actions.count(action) != 0;
}

bool run_element_action(html::view& page, const std::string& action, std::istream& words, std::string& error) {
    std::string selector;
    // The selector is one whitespace-free word, so selectors containing spaces cannot be used by
    // these actions.
    if (!(words >> selector)) {
        error = "expected a selector after " + action;
        return false;
    }
    const html::element target = page.root().select_first(selector);
    if (!target) {
        error = "no element matches " + selector;
        return false;
    }
    if (action == "attr") {
        std::string name;
        if (!(words >> name)) {
            error = "expected NAME VALUE";
            return false;
        }
        // VALUE is the rest of the line, possibly empty, widened before it is stored.
        target.set_attribute(name, narrow_to_wide(rest_of(words)));
        return true;
    }
    if (action == "state") return set_states(target, words, error);
    if (action == "values") return set_values(target, words, error);
    if (action == "send" || action == "post") return raise_event(target, action == "post", words, error);
    // Any action word not matched above is handled here as focus, which is why callers screen the
    // word with is_element_action first.
    if (!rest_of(words).empty()) {
        error = "expected only a selector after focus";
        return false;
    }
    page.set_focus(target);
    return true;
}
