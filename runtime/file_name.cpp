/*
 * Works on file names as text alone, without asking the file system. A name given for binding is
 * checked first and comes back as a view into the caller's text, so that text must outlive it. For
 * comparison both names take a folded absolute form; the form for opening keeps its case and has
 * only its backslashes changed.
 */
#include "runtime/file_name.hpp"

#include <cctype>

namespace orvika {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool starts_with_group(std::string_view name, std::string_view dots) {
    // The strict size test keeps the index in range, so a bare ".." is no group.
    return name.size() > dots.size() && name.substr(0, dots.size()) == dots && is_separator(name[dots.size()]);
}

bool is_absolute(std::string_view name) {
    if (!name.empty() && is_separator(name[0])) return true;
    // A drive letter counts only with a separator behind it: "c:\x" is absolute, "c:x" relative.
    return name.size() >= 3 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' &&
           is_separator(name[2]);
}

std::string folded(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // tolower is undefined for negative char values, hence the cast.
        c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

CheckedName check_file_name(std::string_view text) {
    std::size_t last = text.find_last_not_of(' ');
    if (last == std::string_view::npos) return {NameCheck::no_name, {}};
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The file system would take the name only up to a NUL byte, and so
        // reach another file than the one named.
        if (text[i] == '\0') return {NameCheck::invalid, {}};
        if (!is_separator(text[i])) continue;
        bool is_last = i + 1 == text.size();
        bool before_slash = !is_last && text[i + 1] == '/';
        bool after_blank = i > 0 && text[i - 1] == ' ';
        if (is_last || before_slash || after_blank) return {NameCheck::invalid, {}};
    }
    return {NameCheck::name, text.substr(0, last + 1)};
}

std::string absolute_form(std::string_view name, std::string_view current_directory) {
    if (is_absolute(name)) return folded(name);
    std::string directory = folded(current_directory);
    while (starts_with_group(name, "..")) {
        name.remove_prefix(3);
        std::size_t cut = directory.find_last_of('\\');
        // The root keeps its separator: "\" shortened stays "\".
        if (cut != std::string::npos) directory.resize(cut == 0 ? 1 : cut);
    }
    while (starts_with_group(name, ".")) name.remove_prefix(2);
    // A root directory already ends in its separator and must not get a second.
    if (directory.empty() || directory.back() != '\\') directory.push_back('\\');
    return directory + folded(name);
}

bool same_file(std::string_view new_name, std::string_view bound_name, std::string_view current_directory) {
    return absolute_form(new_name, current_directory) == absolute_form(bound_name, current_directory);
}

std::string system_name(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

}  // namespace orvika
