// SPDX-License-Identifier: GPL-3.0-or-later
#include "pattern/PatternRunCounter.h"

bool PatternRunCounter::CountStep(PatternCriterion criterion, int32_t limit, int32_t cursor) {
    switch (criterion) {
    case PatternCriterion::Steps: return ++Count >= limit;
    case PatternCriterion::Passes:
        // rows compared as unsigned, as the step table holds them
        if (uint32_t(LastStepIndex) > uint32_t(cursor)) ++Count;
        return Count >= limit;
    case PatternCriterion::Milliseconds: break;
    }
    return false;
}
