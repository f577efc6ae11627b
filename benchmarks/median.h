#pragma once

#include <algorithm>
#include <vector>

// The middle of repeated timings: robust against the odd slow run.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
