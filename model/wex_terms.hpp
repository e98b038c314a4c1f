#pragma once
// The model routine's working: every named intermediate of one evaluation
// together with its six results and status, so the steps can be checked one
// by one. evaluate_model is this evaluation without the intermediates; use it
// (or orvika_wex) everywhere else.

#include <orvika/model.hpp>

namespace orvika {

// Intermediates are doubles unless the step that makes them rounds to 32 bits.
struct WexTerms {
    double deg_to_rad;     // step 1
    double near_term;      // step 2
    double atten_coef;     // step 3
    float cos_dip;         // step 4; left 0 for a negative R_x, which skips step 10
    double mag_term;       // step 5
    double dist_near;      // step 6
    double dist_far;       // step 7
    double anelastic;      // step 8
    double style_term;     // step 9
    double hw_term;        // step 10
    float ln_psa_ref;      // step 11
    double site_lin_term;  // step 12
    double nl_slope;       // step 13
    double deep_term;      // step 14
    double shallow_term;   // step 15
    double m_clip;         // step 19
    double sigma_m;        // step 21
    float sigma_root;      // step 22: the rounded square root
    ModelOutcome outcome;    // the results and the status
};

// Runs steps 1 to 23.
WexTerms evaluate_wex(const ModelInputs& in) noexcept;

}  // namespace orvika
