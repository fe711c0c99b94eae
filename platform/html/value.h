#pragma once
// The typed value that widgets and behaviors exchange: nothing (undefined), a whole number,
// a floating-point number, a text, a boolean or an array of values.

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace html {

class value {
public:
    using array = std::vector<value>;

    value() = default;
    static value from_int(int number) { return value(number); }
    static value from_float(double number) { return value(number); }
    static value from_string(std::wstring text) { return value(std::move(text)); }
    static value from_bool(bool flag) { return value(flag); }
    static value from_array(array items) { return value(std::move(items)); }

    bool is_undefined() const { return std::holds_alternative<std::monostate>(m_data); }
    bool is_int() const { return std::holds_alternative<int>(m_data); }
    bool is_float() const { return std::holds_alternative<double>(m_data); }
    bool is_string() const { return std::holds_alternative<std::wstring>(m_data); }
    bool is_bool() const { return std::holds_alternative<bool>(m_data); }
    bool is_array() const { return std::holds_alternative<array>(m_data); }

    // The number as a whole number: ints and bools as they are, floats truncated toward
    // zero, texts that hold a whole decimal number and nothing else; otherwise nothing.
    std::optional<int> to_int() const;
    // The number as a float: ints, floats, bools, texts that hold a decimal number.
    std::optional<double> to_float() const;
    // Text form: texts as they are, numbers in the C locale ("%g" for floats), "true"/"false",
    // arrays as their items joined by ",", undefined as "".
    std::wstring to_text() const;

    const std::wstring* string_data() const { return std::get_if<std::wstring>(&m_data); }
    const array* array_data() const { return std::get_if<array>(&m_data); }
    std::optional<bool> bool_data() const;

    size_t elements_count() const;
    value nth_element(size_t index) const;  // undefined when out of range or not an array
    void set_nth_element(size_t index, value item);  // makes this an array, grows it as needed

    bool operator==(const value&) const = default;

private:
    template <typename T> explicit value(T data) : m_data(std::move(data)) {}
    std::variant<std::monostate, int, double, std::wstring, bool, array> m_data;
};

}  // namespace html
