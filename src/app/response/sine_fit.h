#pragma once

// Least-squares sine fits of one channel's samples, the measurement under every point of a
// frequency response.
//
// Why a fit in time and not a spectrum: the frames hold 256 samples per channel at a fixed spacing,
// so a sweep's frequencies almost never fill them with whole periods. One bin of a Fourier
// transform then leaks into its neighbours and errs by up to a dB and ten degrees; a window trades
// that for a bias of its own. A least-squares fit of offset + a cos(wt) + b sin(wt) at the known
// frequency is exact for any number of periods (down to a fraction of one), needs no window, and
// its residual says both how noisy the estimate is and whether the signal is a sine at all.
//
// Why the frequency is refined first: the generator's frequency is known, the time between two
// samples only nominally (the device's clock, and the stretch of a frame, leave it a few tenths of
// a per cent off). At fifty periods per frame that small error turns the fitted phase by tens of
// degrees across the frame. A four-parameter fit (offset, cosine, sine and the frequency, by
// Gauss-Newton from the nominal frequency) on the stimulus finds the frequency in the frame's own
// samples, and the other channel is fitted at that frequency, so that the answer does not depend on
// the assumed sample spacing.
//
// Why time runs from the middle of the frame: the phase at the middle does not move when the
// frequency is slightly wrong (the errors at both ends cancel), and the sums of the normal
// equations stay small and well conditioned.
//
// Why it works in counts: the noise is a matter of the converter and is in counts whatever the
// gain step, so that the judgements on the residual hold at every gain; volts are one factor away.
//
// The sines and cosines come from a rotation by the frequency's step instead of a call per sample,
// so both channels of a frame are measured in about ten microseconds.

#include <complex>
#include <span>

namespace vesk {

struct SineFit {
    double omega = 0;  // radians per sample
    double offset = 0; // counts
    // samples ~ offset + cosine x cos(omega t) + sine x sin(omega t), t in samples from the middle
    double cosine = 0;
    double sine = 0;
    double residualRms = 0;   // counts, per degree of freedom
    double lnAmplitudeSd = 0; // standard deviation of the amplitude, relative to it
    double phaseSd = 0;       // radians
    bool frequencyRefined = false;

    double amplitude() const { return std::abs(phasor()); }
    // amplitude x e^(i phase) of amplitude x sin(omega t + phase)
    std::complex<double> phasor() const { return {sine, cosine}; }
};

// Offset, cosine and sine at a fixed frequency.
SineFit fitSine(std::span<const float> samples, double omega);

// The same with the frequency refined from the samples, starting at omega. When the refinement does
// not settle within a tenth of omega (too little of a period, a signal that is no sine), the fit at
// omega itself is the answer, with frequencyRefined false.
SineFit fitSineAndFrequency(std::span<const float> samples, double omega);

} // namespace vesk
