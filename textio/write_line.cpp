#include "textio/write_line.hpp"

#include <cstddef>
#include <string>

#include "textio/format_fixed.hpp"

namespace orvika {
namespace {

// Every line the program writes fits here; only a caller's unusually long
// texts make the writers fall back to the heap.
constexpr std::size_t line_capacity = 256;

// Builds the line of `length` characters with `fill(out)` where the port
// lends room for it, in its own buffer, so the line is not copied again;
// otherwise on the stack (or the heap) and hands it over whole.
template <class Fill>
void write_built_line(LinePort& port, std::size_t length, const Place& place, Fill fill) {
    if (port.reserve != nullptr) {
        if (char* room = port.reserve(port, length, place)) {
            fill(room);
            port.commit(port, length, place);
            return;
        }
    }
    if (length <= line_capacity) {
        char line[line_capacity];
        fill(line);
        port.write_line(port, std::string_view(line, length), place);
        return;
    }
    std::string line(length, ' ');
    fill(line.data());
    port.write_line(port, line, place);
}

char* fill_blanks(char* out, int count) {
    for (int i = 0; i < count; ++i) *out++ = ' ';
    return out;
}

// A layout with more fields than items leaves the missing ones empty (a text)
// or blank (a number) rather than reading past the list.
std::size_t fixed_line_length(Layout layout, std::initializer_list<Item> items) {
    std::size_t length = 0;
    const Item* item = items.begin();
    for (const Field& field : layout) {
        switch (field.kind) {
            case Field::skip: length += static_cast<std::size_t>(field.width); break;
            case Field::number:
                length += static_cast<std::size_t>(field.width);
                if (item != items.end()) ++item;
                break;
            case Field::text:
                if (item != items.end()) length += (item++)->text.size();
                break;
        }
    }
    return length;
}

void fill_fixed_line(char* out, Layout layout, std::initializer_list<Item> items) {
    const Item* item = items.begin();
    for (const Field& field : layout) {
        switch (field.kind) {
            case Field::skip: out = fill_blanks(out, field.width); break;
            case Field::text:
                if (item != items.end()) {
                    for (char c : item->text) *out++ = c;
                    ++item;
                }
                break;
            case Field::number:
                if (item != items.end()) {
                    format_fixed(item->number, field.width, field.decimals, out);
                    ++item;
                } else {
                    fill_blanks(out, field.width);
                }
                out += field.width;
                break;
        }
    }
}

// A text field of a numbers-only line has no item and stays empty.
std::size_t number_line_length(Layout layout) {
    std::size_t length = 0;
    for (const Field& field : layout) {
        if (field.kind != Field::text) length += static_cast<std::size_t>(field.width);
    }
    return length;
}

void fill_number_line(char* out, Layout layout, std::span<const float> numbers) {
    std::size_t next = 0;
    for (const Field& field : layout) {
        if (field.kind == Field::skip) {
            out = fill_blanks(out, field.width);
        } else if (field.kind == Field::number) {
            if (next < numbers.size()) {
                format_fixed(numbers[next++], field.width, field.decimals, out);
            } else {
                fill_blanks(out, field.width);
            }
            out += field.width;
        }
    }
}

void fill_free_line(char* out, std::initializer_list<std::string_view> texts) {
    *out++ = ' ';
    for (std::string_view text : texts)
        for (char c : text) *out++ = c;
}

}  // namespace

void write_built_line(LinePort& port, std::string_view line, const Place& place) {
    write_built_line(port, line.size(), place,
                     [line](char* out) { std::char_traits<char>::copy(out, line.data(), line.size()); });
}

void write_fixed_line(LinePort& port, Layout layout, std::initializer_list<Item> items,
                      const Place& place) {
    write_built_line(port, fixed_line_length(layout, items), place,
                     [&](char* out) { fill_fixed_line(out, layout, items); });
}

void write_fixed_line(LinePort& port, Layout layout, std::span<const float> numbers,
                      const Place& place) {
    write_built_line(port, number_line_length(layout), place,
                     [&](char* out) { fill_number_line(out, layout, numbers); });
}

void write_free_line(LinePort& port, std::initializer_list<std::string_view> texts,
                     const Place& place) {
    std::size_t length = 1;
    for (std::string_view text : texts) length += text.size();
    write_built_line(port, length, place, [&](char* out) { fill_free_line(out, texts); });
}

}  // namespace orvika
