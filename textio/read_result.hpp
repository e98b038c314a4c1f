#pragma once
// What one read did: done, the end of the input, or an error with the code and
// every value its run-time error report needs. The reader reports nothing
// itself; the caller decides what each result means (the driver goes back to
// its first prompt at the end of a scenario file and reports everything else).
//
// The views in `detail` (the record, a token) point into the port's current
// line: they stay valid until the next read on the port.

#include "base/error_code.hpp"

namespace orvika {

struct ReadResult {
    enum class Status : unsigned char { done, end_of_file, error };
    Status status = Status::done;
    // end_of_file: ErrorCode::end_of_file and the port's channel, as the
    // report names it when the caller did not expect the end. error: the
    // condition and its values.
    ErrorCode code = ErrorCode::end_of_file;
    ErrorDetail detail = {};
};

}  // namespace orvika
