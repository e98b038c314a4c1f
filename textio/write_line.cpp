#include "textio/write_line.hpp"

#include <cstddef>
#include <string>

#include "textio/format_fixed.hpp"

namespace orvika {
namespace {

// A layout with more fields than items leaves the missing ones empty (a text)
// or blank (a number) rather than reading past the list.
// Every line the program writes fits here; only a caller's unusually long
// texts make the writers fall back to the heap.
constexpr std::size_t line_capacity = 256;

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
            case Field::skip:
                for (int i = 0; i < field.width; ++i) *out++ = ' ';
                break;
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
                    for (int i = 0; i < field.width; ++i) out[i] = ' ';
                }
                out += field.width;
                break;
        }
    }
}

void fill_free_line(char* out, std::initializer_list<std::string_view> texts) {
    *out++ = ' ';
    for (std::string_view text : texts)
        for (char c : text) *out++ = c;
}

}  // namespace

void write_fixed_line(LinePort& port, Layout layout, std::initializer_list<Item> items,
                      const Place& place) {
    const std::size_t length = fixed_line_length(layout, items);
    if (length <= line_capacity) {
        char line[line_capacity];
        fill_fixed_line(line, layout, items);
        port.write_line(port, std::string_view(line, length), place);
        return;
    }
    std::string line(length, ' ');
    fill_fixed_line(line.data(), layout, items);
    port.write_line(port, line, place);
}

void write_free_line(LinePort& port, std::initializer_list<std::string_view> texts,
                     const Place& place) {
    std::size_t length = 1;
    for (std::string_view text : texts) length += text.size();
    if (length <= line_capacity) {
        char line[line_capacity];
        fill_free_line(line, texts);
        port.write_line(port, std::string_view(line, length), place);
        return;
    }
    std::string line(length, ' ');
    fill_free_line(line.data(), texts);
    port.write_line(port, line, place);
}

}  // namespace orvika
