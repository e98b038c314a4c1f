#pragma once
// The driver's plain records: one scenario as read from a record (in the
// record's own order) plus the derived velocity flag, and the six results the
// model writes for it. Every field is a 32-bit float.

#include "model/wex_core.hpp"

namespace orvika {

struct Scenario {
    float PERIOD = 0.0f;
    float M = 0.0f;
    float F_RV = 0.0f;
    float F_NM = 0.0f;
    float Z_TOR = 0.0f;
    float DIP = 0.0f;
    float V_S30 = 0.0f;
    float F_VS = 0.0f;
    float Z1 = 0.0f;
    float R_Rup = 0.0f;
    float R_JB = 0.0f;
    float R_x = 0.0f;
    float F_VS0 = 0.0f;  // derived from F_VS, never read from the file
};

// The model's six results, the same record the model's core gives.
using ModelResult = WexResults;

}  // namespace orvika
