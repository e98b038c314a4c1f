#pragma once
// Force-included in the page's build only. Debian's emscripten ships a libc++
// from before four C++17/20 pieces the libraries use: std::bit_cast,
// std::from_chars for double, std::jthread and std::make_unique_for_overwrite. Each is given here only where
// the library lacks it (by its feature macro), as far as the libraries use it.

#include <version>

#if !defined(__cpp_lib_bit_cast)
#include <type_traits>

namespace std {
template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
             is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

namespace std {
namespace orvika_compat {
// A plain decimal [-]digits[.digits] whose digits, taken as an integer, are
// below 2^53 and whose places after the point are at most 22: the integer
// and the power of ten are exact doubles, so one division rounds the value
// correctly. (The libc's strtod works in 128-bit long double, which
// WebAssembly has only in software; the report reader reads ~2 million
// such fields for 100,000 result lines.)
inline bool exact_quotient(const char* first, const char* last, double& value, const char*& end) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    unsigned long long digits = 0;
    int count = 0;
    int places = -1;
    for (; p != last; ++p) {
        if (*p == '.' && places < 0) {
            places = 0;
            continue;
        }
        if (*p < '0' || *p > '9') break;
        if (++count > 15) return false;
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
        if (places >= 0) ++places;
    }
    if (count == 0 || (p != last && (*p == 'e' || *p == 'E'))) return false;
    if (places < 0) places = 0;
    if (places > 22) return false;
    double power = 1.0;
    for (int i = 0; i < places; ++i) power *= 10.0;  // exact up to 10^22
    const double magnitude = static_cast<double>(digits) / power;
    value = negative ? -magnitude : magnitude;
    end = p;
    return true;
}
}  // namespace orvika_compat

// The general format only: the exact quotient where it applies, else strtod
// in the C locale (correctly rounded, as from_chars is). The report reader
// calls it on a validated fixed-point field.
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    const char* quick_end = nullptr;
    if (orvika_compat::exact_quotient(first, last, value, quick_end)) return {quick_end, errc{}};
    const string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double parsed = strtod(text.c_str(), &end);
    const ptrdiff_t used = end - text.c_str();
    if (used == 0) return {first, errc::invalid_argument};
    if (errno == ERANGE) return {first + used, errc::result_out_of_range};
    value = parsed;
    return {first + used, errc{}};
}
}  // namespace std
#endif

#if !defined(__cpp_lib_jthread)
#include <thread>
#include <utility>

namespace std {
// A thread that joins when it goes; no stop token (the batch API asks none).
// The page itself runs on one thread: without pthreads a start fails, and
// the batch API's threaded overload reports it as it says.
class jthread {
public:
    jthread() noexcept = default;
    template <class F, class... Args>
    explicit jthread(F&& f, Args&&... args) : thread_(std::forward<F>(f), std::forward<Args>(args)...) {}
    jthread(jthread&&) noexcept = default;
    jthread& operator=(jthread&& other) noexcept {
        if (thread_.joinable()) thread_.join();
        thread_ = std::move(other.thread_);
        return *this;
    }
    ~jthread() {
        if (thread_.joinable()) thread_.join();
    }
    bool joinable() const noexcept { return thread_.joinable(); }
    void join() { thread_.join(); }
    static unsigned hardware_concurrency() noexcept { return thread::hardware_concurrency(); }

private:
    thread thread_;
};
}  // namespace std
#endif

#if !defined(__cpp_lib_smart_ptr_for_overwrite)
#include <cstddef>
#include <memory>
#include <type_traits>

namespace std {
// Arrays only, as the libraries use it: the elements default-initialised.
template <class T>
    requires is_unbounded_array_v<T>
unique_ptr<T> make_unique_for_overwrite(size_t n) {
    return unique_ptr<T>(new remove_extent_t<T>[n]);
}
}  // namespace std
#endif
