// The baseline data of the active simulation set sampled at a fractional
// point index, in the form the Chebyshev approximation (chebft) takes as its
// function argument.
#pragma once

// Value of Sim.Cheby_DataAry (Sim.Cheby_FlSz of the active set, at least one
// sample) at point x: the first sample for x <= 0 (or not a number), the last
// for x >= n - 1, otherwise the straight line between the two neighbours.
// With no samples: 0.
double ChebyIntpBaseline(double x);
