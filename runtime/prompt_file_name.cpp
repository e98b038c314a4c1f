// The console dialogue for a blank file name.
#include <string>
#include <unistd.h>

#include "runtime/channel_table.hpp"
#include "runtime/error_report.hpp"
#include "runtime/file_name.hpp"

namespace orvika::detail {
namespace {

// A reply longer than this leaves the rest for the next console read.
inline constexpr std::size_t reply_limit = 255;

}  // namespace

// Asks on the console until a usable name is typed; standard input ending
// here ends the run rather than asking for ever.
std::string prompt_file_name(Unit unit, const Place& place) {
    Channel& input = find_channel(Unit::standard_input);
    const std::string unit_prompt = "  UNIT " + std::to_string(unit_number(unit)) + ":";
    for (;;) {
        write_console(" Please enter file name", place);
        write_console(unit_prompt, place);
        std::string_view reply;
        if (!read_from(input, STDIN_FILENO, reply, reply_limit, place)) {
            report_error(ErrorCode::end_of_file, {.channel = unit_number(Unit::standard_input)}, place);
        }
        CheckedName checked = check_file_name(reply);
        if (checked.result == NameCheck::name) return std::string(checked.name);
    }
}

}  // namespace orvika::detail
