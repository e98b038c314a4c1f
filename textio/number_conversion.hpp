#pragma once
// convert_number: one free-form value token as a 32-bit float. Its grammar
// and conversion are public, in orvika/number_text.hpp.

#include <orvika/number_text.hpp>
