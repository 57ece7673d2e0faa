#pragma once
// The animations a client hands to a presenter. An unset animation means the
// presenter's own default for that change.
#include "BrimwellKit/SpringCurve.h"

#include <optional>

struct BrimwellTransitionConfiguration {
    std::optional<SpringCurve> openingAnimation;    // to a shown state on a fresh panel
    std::optional<SpringCurve> closingAnimation;    // to hidden
    std::optional<SpringCurve> conversionAnimation; // between shown states on the same panel
    // True: a shown panel on the same screen converts straight to the new state,
    // without first closing to hidden and pausing.
    bool skipIntermediateHides = false;
};
