#pragma once

// FFTUtils::transform and transformComplex with their plain kernels: a complex value at a time,
// no processor-specific instructions. They give the same bits as the SSE2 kernels the program
// uses (and are what it uses where the processor has no SSE2); the tests hold the two to that.
// Defined in fft_utils.cpp; only the tests include this.

#include "dsp/fft_utils.h"

#include <vector>

namespace vesk::plain {

std::vector<Complex> fftTransform(const std::vector<double>& input);
std::vector<Complex> fftTransformComplex(const std::vector<Complex>& input);

} // namespace vesk::plain
