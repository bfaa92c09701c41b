// The library's ascending float sort, shared by every export that needs an
// order statistic of a sample.
#pragma once
#include <cstddef>

namespace kfp {

// Sorts v[0..n) ascending in place; 0, or -1 when its work stack cannot be
// allocated (v is then unchanged). The order is that of the iterative
// middle-pivot quicksort, also for NaNs and for zeros of both signs.
int quickSort(float* v, size_t n);

// The element k of v[0..n) after quickSort, without sorting all of v when
// the sorted order is the same whatever the algorithm; v is left permuted.
// 0, or -1 as quickSort.
int orderStatistic(float* v, size_t n, size_t k, float& out);

}  // namespace kfp
