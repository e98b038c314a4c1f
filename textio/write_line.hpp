#pragma once
// The line writers. Each call builds one whole line and hands it to the port,
// which adds the line end of its kind ("\r\n" on a file; the console's late
// line end on the console). Where the port lends room (LinePort::reserve) the
// line is built straight in the port's buffer.

#include <initializer_list>
#include <span>
#include <string_view>

#include <orvika/line_port.hpp>
#include "textio/fixed_layout.hpp"

namespace orvika {

// One item of a fixed-layout line: a text for a text field, a number for a
// fixed-point field.
struct Item {
    constexpr Item(std::string_view t) noexcept : text(t) {}
    constexpr Item(const char* t) noexcept : text(t) {}
    constexpr Item(float v) noexcept : number(v) {}
    std::string_view text = {};
    float number = 0.0f;
};

// The layout's fields in order: skips append blanks, text fields their item's
// text, fixed-point fields format_fixed of their item.
void write_fixed_line(LinePort& port, Layout layout, std::initializer_list<Item> items,
                      const Place& place);

// The same for a layout of fixed-point fields and skips alone, such as the
// result line: the numbers in field order, no Item to build for each.
void write_fixed_line(LinePort& port, Layout layout, std::span<const float> numbers,
                      const Place& place);

// A line built beforehand (by a writer above into memory of its own), handed
// to the port exactly as the writers hand over theirs: into the room the port
// lends where it does, else by write_line.
void write_built_line(LinePort& port, std::string_view line, const Place& place);

// One blank, then the texts one after another, nothing between or after them.
void write_free_line(LinePort& port, std::initializer_list<std::string_view> texts,
                     const Place& place);

}  // namespace orvika
