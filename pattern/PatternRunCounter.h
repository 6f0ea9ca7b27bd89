// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The counting of a running pattern towards its stop criterion.
#include <cstdint>

// How a pattern run ends: the entries of the criterion box, in order.
enum class PatternCriterion : int32_t {
    Milliseconds = 0,  // the duration timer ends the run; nothing is counted
    Steps = 1,
    Passes = 2,  // a jump back to an earlier row ends a pass
};

class PatternRunCounter {
public:
    // A new run: nothing counted yet.
    void Start() {
        Count = 0;
        LastStepIndex = 0;
    }
    // A step takes the row at the cursor.
    void StepBegins(int32_t cursor) { LastStepIndex = cursor; }
    // After the step's cycle, with the cursor where the step left it: counts
    // the step or the pass and says whether limit is reached.
    bool CountStep(PatternCriterion criterion, int32_t limit, int32_t cursor);

    int32_t Count = 0;          // steps or passes so far
    int32_t LastStepIndex = 0;  // the row of the step being taken
};
