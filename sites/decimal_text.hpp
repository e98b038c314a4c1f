#pragma once
// The shortest fixed-point decimal of a float that the scenario file's reader
// reads back as the same float: the program's own fixed-point format with as
// few decimals as will do, each try read back by the program's own number
// conversion. Zero is "0"; a whole number has no point ("12"). Empty for an
// infinity or a NaN, which the file does not carry.

#include <string>

namespace orvika::sites {

std::string round_trip_decimal(float value);

}  // namespace orvika::sites
