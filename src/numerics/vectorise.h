#pragma once
// Marks a function whose loops gcc should vectorise at -O2, where it
// vectorises only loops it can prove cheap. For loops that work element by
// element (no sums across elements), so vectorising changes no result.

#if defined(__GNUC__) && !defined(__clang__)
#define HAMSIM_VECTORISE \
  __attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic")))
#else
#define HAMSIM_VECTORISE
#endif
