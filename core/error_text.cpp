#include "core/error_text.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace orvika {
namespace {

// The numbers are the exit statuses themselves, as error_exit_status returns them by a plain cast;
// changing one changes what the process reports.
enum class Severity { warning = 4, error = 8, serious = 12, unrecoverable = 16 };

enum class Shown { nothing, record, record_and_position };

// Places in a message: %u the channel in two positions, %c the offending
// character as it is, %t the detail text as it is (an operation name, a
// value's token, "read" or "write"), %s the system's error text in lower case,
// %n the error number, %v the real value.
struct ErrorEntry {
    ErrorCode code;
    Severity severity;
    const char* message;
    Shown shown;
};

constexpr ErrorEntry error_table[] = {
    {ErrorCode::end_of_file, Severity::serious, "End of file during read, unit=%u", Shown::nothing},
    {ErrorCode::permission_denied, Severity::serious, "Permission to %t denied, unit=%u", Shown::nothing},
    {ErrorCode::system_error, Severity::serious, "System error: %s (%t, errno %n), unit=%u", Shown::nothing},
    {ErrorCode::directory_transfer, Severity::error, "Cannot read or write a directory, unit=%u", Shown::nothing},
    {ErrorCode::invalid_file_name, Severity::error, "Invalid file name for binding, unit=%u", Shown::nothing},
    {ErrorCode::invalid_decimal_character, Severity::warning, "Invalid decimal character %c, unit=%u",
     Shown::record_and_position},
    {ErrorCode::value_out_of_range, Severity::error, "Value (%t) out of range, unit=%u", Shown::nothing},
    {ErrorCode::text_for_number, Severity::warning, "Number expected but text given, unit=%u", Shown::nothing},
    {ErrorCode::invalid_complex_number, Severity::error, "Invalid complex number, unit=%u", Shown::record},
    {ErrorCode::invalid_repeat_count, Severity::error, "Invalid repeat count, unit=%u", Shown::record},
    {ErrorCode::cosh_range, Severity::error, "Argument of cosh out of range: %v (limit 89.415)", Shown::nothing},
    // A file that cannot be bound, as the system's refusals are.
    {ErrorCode::report_is_input, Severity::serious, "Output file is the input file, unit=%u", Shown::nothing},
};

const ErrorEntry& entry_for(ErrorCode code) {
    for (const ErrorEntry& entry : error_table) {
        if (entry.code == code) return entry;
    }
    return error_table[0];  // every code has an entry; kept total for safety
}

void append_lower(std::string& out, const char* text) {
    for (; *text != '\0'; ++text) {
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*text))));
    }
}

void append_printf(std::string& out, const char* format, auto value) {
    char digits[64];
    int length = std::snprintf(digits, sizeof digits, format, value);
    // snprintf returns the length the whole text would need, not what it stored. A %f of 1e300
    // needs 308 characters, but only 63 fit beside the terminating null, so the append is cut to
    // those.
    if (length > 0) out.append(digits, static_cast<std::size_t>(length) < sizeof digits ? static_cast<std::size_t>(length) : sizeof digits - 1);
}

std::string message_line(const ErrorEntry& entry, const ErrorDetail& detail) {
    std::string out;
    for (const char* p = entry.message; *p != '\0'; ++p) {
        // A '%' at the very end is copied as it is; otherwise the step to its letter would land on
        // the terminator and the loop would run past it.
        if (*p != '%' || p[1] == '\0') {
            out.push_back(*p);
            continue;
        }
        switch (*++p) {
            // Padded to two places: channel 5 gives "unit= 5", and the default -1 gives "unit=-1".
            case 'u': append_printf(out, "%2d", static_cast<int>(detail.channel)); break;
            case 'c': out.push_back(detail.character); break;
            case 't': out.append(detail.text); break;
            case 's': append_lower(out, std::strerror(detail.sys_errno)); break;
            case 'n': append_printf(out, "%d", detail.sys_errno); break;
            case 'v': append_printf(out, "%f", detail.value); break;
            // An unknown letter loses its '%' and stays, so "%%" gives a single '%'.
            default: out.push_back(*p); break;
        }
    }
    out.push_back('\n');
    return out;
}

}  // namespace

int error_exit_status(ErrorCode code) { return static_cast<int>(entry_for(code).severity); }

std::string error_report_text(ErrorCode code, const ErrorDetail& detail, const Place& place) {
    const ErrorEntry& entry = entry_for(code);
    std::string out = message_line(entry, detail);
    if (entry.shown == Shown::record_and_position) {
        // Counted from 1, as a user counts the columns of the record.
        append_printf(out, "Position %zu in the record:\n", detail.record_start + detail.position + 1);
    }
    if (entry.shown != Shown::nothing) {
        out.append(detail.record);
        out.push_back('\n');
    }
    if (entry.shown == Shown::record_and_position) {
        out.append(detail.position, ' ');
        out.append("?\n");
    }
    out.append(place.statement);
    out.push_back('\n');
    if (!place.call.empty()) {
        out.append(place.call);
        out.push_back('\n');
    }
    return out;
}

}  // namespace orvika
