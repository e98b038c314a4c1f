#pragma once
// File names as the driver gives them: the binding rules of a name, the test
// whether two names denote one file, and the form handed to the file system.

#include <string>
#include <string_view>

namespace orvika {

enum class NameCheck { no_name, invalid, name };

struct CheckedName {
    NameCheck result;
    std::string_view name;  // trailing blanks removed, leading blanks kept
};

// `text` is the whole text given for binding (the 80-character name, or a
// prompt's reply line): a slash or backslash is invalid as its last character,
// before a slash, or after a blank; a NUL byte anywhere names no file and is
// invalid too.
CheckedName check_file_name(std::string_view text);

// The textual absolute form: lower case, every slash a backslash, a relative
// name put behind `current_directory` after its leading "../" groups (each
// shortens the directory by one component) and "./" groups are removed.
std::string absolute_form(std::string_view name, std::string_view current_directory);

// Two names denote one file when their absolute forms are equal; nothing else
// is normalised (an inner "..", a doubled separator or a link makes them differ).
bool same_file(std::string_view new_name, std::string_view bound_name, std::string_view current_directory);

// The name handed to the file system: every backslash becomes a slash.
std::string system_name(std::string_view name);

}  // namespace orvika
