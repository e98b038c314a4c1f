#pragma once
// Writes a whole output at once. To a named file it goes through a temporary
// file beside the target, renamed over it only when every byte is written, so
// a failed run never leaves a partial file where the output belongs.

#include <string>
#include <string_view>

namespace orvika::report {

// Returns an empty string on success, else what went wrong.
std::string write_file_whole(const std::string& path, std::string_view text);

// Standard output, for a run without -o.
std::string write_standard_output(std::string_view text);

// The whole content of a file, or false with `error` set.
bool read_file_whole(const std::string& path, std::string& text, std::string& error);

}  // namespace orvika::report
