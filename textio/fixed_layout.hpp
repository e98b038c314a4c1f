#pragma once
// Fixed layouts as data: an ordered list of fields, each a skip of n blanks, a
// text field (one text item) or a fixed-point field (one float item, rendered
// by format_fixed). The program uses three: the report title, the console's
// period message and the 125-character result line, whose fields are the
// report's columns (<orvika/report_format.hpp>).

#include <span>

namespace orvika {

struct Field {
    enum Kind { skip, text, number };
    Kind kind;
    int width = 0;     // skip: blanks; number: field width
    int decimals = 0;  // number only
};

using Layout = std::span<const Field>;

extern const Layout title_layout;           // one text field
extern const Layout period_message_layout;  // skip 1, "* ", F6.3, message text: 44 characters
extern const Layout result_layout;          // 18 fixed-point fields: 125 characters

}  // namespace orvika
