// fresh_array: the large arrays evaluate fills (results, status, the kept
// copies of the inputs), on memory of their own mapped in 2 MiB pages where
// the kernel offers them (transparent huge pages on request, Linux's default).
// An array of a million float32 is then two page faults instead of a
// thousand, and the faults, each zeroing its page, cost more than the model
// itself where every call gets new arrays (malloc hands memory this size back
// to the system when it is freed). The mappings of arrays that are gone are
// kept, up to a bound, for the next call's arrays. Smaller arrays, and
// systems without the request, get numpy's own memory. The memory is never
// zeroed: for arrays every element of which is written.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "python/src/bindings.hpp"

namespace py = pybind11;

namespace orvika::python {
namespace {

constexpr std::size_t small_page = 4096;
constexpr std::size_t huge_page = std::size_t{2} << 20;

// Below a huge page there is no fault to save.
constexpr std::size_t smallest_mapped = huge_page;

// A mapping of `bytes` (a multiple of small_page) that starts on a huge page,
// or nullptr.
void* huge_mapping(std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    void* p = mmap(nullptr, bytes + huge_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t start = (at + huge_page - 1) & ~(std::uintptr_t{huge_page} - 1);
    if (start > at) munmap(p, start - at);
    const std::uintptr_t end = start + bytes;
    if (at + bytes + huge_page > end) munmap(reinterpret_cast<void*>(end), at + bytes + huge_page - end);
    // A refusal leaves ordinary pages: slower, the same memory.
    madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(start);
#else
    (void)bytes;
    return nullptr;
#endif
}

// The mapped length for `bytes`: whole huge pages where that adds at most an
// eighth (the last one is then a huge page too), else whole small pages (the
// tail beyond the last whole huge page in small ones).
std::size_t mapped_length(std::size_t bytes) noexcept {
    const std::size_t huge = (bytes + huge_page - 1) / huge_page * huge_page;
    if (huge - bytes <= bytes / 8) return huge;
    return (bytes + small_page - 1) / small_page * small_page;
}

struct Mapping {
    void* data;
    std::size_t length;
};

// Mappings whose arrays are gone, kept for the next arrays of their length
// (a call's results are usually followed by the next call's of the same
// size): their pages are neither faulted nor zeroed again. The kernel may
// take their pages back at any time (MADV_FREE); a page it took comes back
// zeroed on its next fault. Touched only with the GIL held.
constexpr std::size_t most_spare_bytes = std::size_t{256} << 20;
// Never destroyed: an array may outlive the module's static objects at exit.
std::vector<Mapping>& spare = *new std::vector<Mapping>;
std::size_t spare_bytes = 0;

void release(Mapping m) noexcept {
#if defined(__linux__)
#if defined(MADV_FREE)
    if (spare_bytes + m.length <= most_spare_bytes && madvise(m.data, m.length, MADV_FREE) == 0) {
        try {
            spare.push_back(m);
            spare_bytes += m.length;
            return;
        } catch (...) {
        }
    }
#endif
    munmap(m.data, m.length);
#else
    (void)m;  // never mapped
#endif
}

void* take_spare(std::size_t length) noexcept {
    for (std::size_t i = spare.size(); i-- > 0;) {
        if (spare[i].length != length) continue;
        void* data = spare[i].data;
        spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(i));
        spare_bytes -= length;
        return data;
    }
    return nullptr;
}

// A one-dimensional array of n values of `dtype`, uninitialised.
py::array fresh_array(std::size_t n, const py::object& type) {
    const py::dtype dtype = py::dtype::from_args(type);
    const std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(n)};
    const std::size_t bytes = n * static_cast<std::size_t>(dtype.itemsize());
    if (bytes < smallest_mapped) return py::array(dtype, shape);
    const std::size_t length = mapped_length(bytes);
    void* data = take_spare(length);
    if (data == nullptr) data = huge_mapping(length);
    if (data == nullptr) return py::array(dtype, shape);
    // The capsule owns the mapping; the array keeps the capsule as its base.
    py::capsule owner(new Mapping{data, length}, [](void* m) {
        const auto* mapping = static_cast<Mapping*>(m);
        release(*mapping);
        delete mapping;
    });
    return py::array(dtype, shape, {}, data, owner);
}

}  // namespace

void bind_fresh_arrays(py::module_& m) {
    m.def("fresh_array", &fresh_array, py::arg("n"), py::arg("dtype"));
}

}  // namespace orvika::python
