#pragma once
// A tool started with standard input, output or error closed would hand that
// number to the next file it opens, and its "standard output" would then be
// that file. Each closed one is taken by /dev/null opened for reading only:
// reads see an empty input, and writes fail as they would on a closed
// descriptor, so nothing meant for the missing stream lands elsewhere.

namespace orvika::tool_io {

void reserve_standard_descriptors() noexcept;

}  // namespace orvika::tool_io
