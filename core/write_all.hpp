#pragma once
// Writes every byte to a descriptor, again after an interruption or a short
// write. Async-signal-safe: the fault and stop handlers use it too.

#include <cstddef>

namespace orvika {

// False when the system refused the write; errno then tells why.
bool write_all(int fd, const char* bytes, std::size_t count) noexcept;

}  // namespace orvika
