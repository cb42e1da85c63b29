// Short synthesised effects. Every sound starts and ends at silence so that
// playing many copies at once never clicks.
#include <cmath>
#include <numbers>

#include "Assets.h"
#include "Random.h"
#include "Wav.h"

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

using Samples = std::vector<double>;

Samples silence(double seconds)
{
    // The length is truncated toward zero, and each add function below stops at s.size(), so
    // nothing runs past the buffer.
    return Samples(static_cast<size_t>(seconds * sampleRate), 0.0);
}

double timeOf(size_t i)
{
    return static_cast<double>(i) / sampleRate;
}

// A tone whose frequency glides from f0 to f1 with an exponential decay.
void addTone(Samples& s, double start, double length, double f0, double f1, double amplitude, double decay)
{
    // Phase is accumulated per sample rather than computed as 2πft, so a gliding frequency changes
    // pitch without a jump in the waveform.
    double phase = 0;
    const size_t first = static_cast<size_t>(start * sampleRate);
    const size_t count = static_cast<size_t>(length * sampleRate);
    // Stops at the buffer's end, so a tone that starts late or runs long is cut off rather than
    // written out of range.
    for (size_t i = 0; i < count && first + i < s.size(); ++i) {
        // t counts from this tone's own start, so the glide and envelope restart for every call.
        const double t = timeOf(i);
        // Linear glide: in fireMissile's 0.45 s tone from 300 to 900 Hz, t = 0.225 gives f = 600
        // Hz.
        const double f = f0 + (f1 - f0) * t / length;
        phase += twoPi * f / sampleRate;
        const double attack = std::min(1.0, t / 0.003);
        // Adds into the buffer so calls layer; a decay of 40 halves the level in about 17 ms (ln 2
        // / 40).
        s[first + i] += amplitude * attack * std::exp(-t * decay) * std::sin(phase);
    }
}

// Noise through a one-pole low-pass whose cut-off glides from c0 to c1 (0..1).
void addNoise(Samples& s, Random& random, double start, double length, double c0, double c1, double amplitude,
              double decay)
{
    // One-pole low-pass state: a coefficient near 1 passes the white noise almost unchanged, one
    // near 0 leaves only slow drift.
    double state = 0;
    const size_t first = static_cast<size_t>(start * sampleRate);
    const size_t count = static_cast<size_t>(length * sampleRate);
    for (size_t i = 0; i < count && first + i < s.size(); ++i) {
        const double t = timeOf(i);
        // below(65536) gives 0..65535, so white lies in [-1, 1).
        const double white = (random.below(65536) - 32768) / 32768.0;
        // Each step moves the state toward the new sample by the gliding coefficient.
        state += (c0 + (c1 - c0) * t / length) * (white - state);
        const double attack = std::min(1.0, t / 0.002);
        s[first + i] += amplitude * attack * std::exp(-t * decay) * state;
    }
}

// Fades the last few milliseconds so the sound ends at rest.
Samples& tail(Samples& s, double seconds = 0.01)
{
    // The last sample is multiplied by 0 and the n-th from the end by (n-1)/n, a linear ramp to
    // silence; the default 10 ms is 441 samples, and a shorter buffer is faded whole.
    const size_t n = std::min(s.size(), static_cast<size_t>(seconds * sampleRate));
    for (size_t i = 0; i < n; ++i)
        s[s.size() - 1 - i] *= static_cast<double>(i) / n;
    // Returned so the fade can be written inside the saveWav call.
    return s;
}

void orderGiven(const std::string& dir)
{
    Samples s = silence(0.16);
    addTone(s, 0, 0.06, 620, 700, 0.6, 40);
    // Both notes of the second step start at 0.05 s, overlapping the first note's last 10 ms, with
    // the second call adding the octave.
    addTone(s, 0.05, 0.11, 930, 1040, 0.7, 30);
    addTone(s, 0.05, 0.11, 1860, 2080, 0.15, 45);
    saveWav(tail(s), dir + "/order_given.wav", 0.55);
}

void exitChime(const std::string& dir)
{
    Samples s = silence(0.7);
    const double notes[] = {784, 1046.5, 1318.5};
    for (int i = 0; i < 3; ++i) {
        // Notes start 70 ms apart; the third runs from 0.14 s to 0.74 s, past the 0.7 s buffer, so
        // addTone cuts its end and tail fades it.
        addTone(s, i * 0.07, 0.6, notes[i], notes[i], 0.5, 6);
        addTone(s, i * 0.07, 0.6, notes[i] * 2, notes[i] * 2, 0.12, 10);
    }
    saveWav(tail(s), dir + "/exit.wav", 0.6);
}

void metalHit(const std::string& dir)
{
    // Inharmonic partials with their own decays make a struck iron plate.
    Samples s = silence(0.8);
    const double partials[][3] = {{412, 0.6, 7}, {1031, 0.45, 9}, {1566, 0.35, 12}, {2213, 0.3, 15}, {3107, 0.2, 20}};
    for (const auto& p : partials)
        addTone(s, 0, 0.8, p[0], p[0] * 0.995, p[1], p[2]);
    // A fixed seed makes the strike's noise burst identical on every run.
    Random random(412);
    addNoise(s, random, 0, 0.05, 0.9, 0.5, 0.8, 60);
    saveWav(tail(s), dir + "/metal_hit.wav", 0.7);
}

void smallHit(const std::string& dir)
{
    Samples s = silence(0.18);
    // The pitch falls from 180 to 70 Hz, giving a thump under the noise.
    addTone(s, 0, 0.18, 180, 70, 0.9, 25);
    Random random(77);
    addNoise(s, random, 0, 0.08, 0.5, 0.1, 0.9, 45);
    saveWav(tail(s), dir + "/small_hit.wav", 0.7);
}

void explosion(const std::string& dir)
{
    Samples s = silence(1.4);
    Random random(1906);
    // Both noise layers draw from one generator, so the second continues the first's sequence;
    // swapping these two calls changes the output.
    addNoise(s, random, 0, 1.4, 0.35, 0.03, 1.0, 3.2);
    addNoise(s, random, 0, 0.12, 0.9, 0.4, 0.7, 25);
    addTone(s, 0, 1.0, 70, 38, 0.6, 4);
    // A 50 ms fade, longer than the default, because the rumble is still sounding when the buffer
    // ends.
    saveWav(tail(s, 0.05), dir + "/explosion.wav", 0.85);
}

void lockSucceeded(const std::string& dir)
{
    Samples s = silence(0.24);
    addTone(s, 0, 0.09, 1175, 1175, 0.5, 18);
    addTone(s, 0.1, 0.14, 1568, 1568, 0.5, 14);
    saveWav(tail(s), dir + "/target_lock_succeeded.wav", 0.5);
}

void lockFailed(const std::string& dir)
{
    Samples s = silence(0.3);
    // A few odd harmonics give the falling tone a buzzy, rejecting edge.
    for (int k = 1; k <= 7; k += 2)
        addTone(s, 0, 0.3, 330.0 * k, 220.0 * k, 0.5 / k, 7);
    saveWav(tail(s), dir + "/target_lock_failed.wav", 0.45);
}

void fireMissile(const std::string& dir)
{
    Samples s = silence(0.6);
    Random random(451);
    // The cut-off rises from 0.05 to 0.6, so the hiss brightens while its level decays.
    addNoise(s, random, 0, 0.6, 0.05, 0.6, 1.0, 4.5);
    addTone(s, 0, 0.45, 300, 900, 0.25, 6);
    saveWav(tail(s), dir + "/fire_missile.wav", 0.7);
}

void cannotFire(const std::string& dir)
{
    Samples s = silence(0.16);
    // Two identical 60 ms buzzes 80 ms apart.
    for (double start : {0.0, 0.08}) {
        addTone(s, start, 0.06, 150, 140, 0.6, 40);
        addTone(s, start, 0.06, 450, 420, 0.2, 50);
    }
    saveWav(tail(s), dir + "/cannot_fire_missile.wav", 0.5);
}

void snarvelExitLoop(const std::string& dir)
{
    // One second of pouring and bubbling that repeats without a seam: every
    // tone and modulation completes whole cycles, and the filtered noise is
    // run round the loop twice so that its end flows into its start.
    const size_t n = sampleRate;
    // Exactly one second, so the 3 Hz cut-off sweep and the 6, 9 and 5 Hz bubbles fit whole
    // cycles.
    Samples s(n, 0.0);
    Random random(9);
    // The noise is drawn once and reused by both passes, so the second pass filters the same
    // samples starting from the filter state left at the end of the first.
    std::vector<double> white(n);
    for (double& w : white)
        w = (random.below(65536) - 32768) / 32768.0;
    double low = 0, band = 0;
    // Only the second pass's writes survive, and they begin from the state the buffer ends with,
    // which is what joins end to start.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i) {
            const double t = timeOf(i);
            const double cutoff = 0.08 + 0.05 * std::sin(twoPi * 3 * t);
            low += cutoff * (white[i] - low);
            // band follows low slowly, so low - band removes its slow drift and leaves a band of
            // the noise.
            band += 0.3 * (low - band);
            s[i] = 0.5 * (low - band);
        }
    const double bubbles[][3] = {{6, 420, 0.0}, {9, 560, 0.3}, {5, 690, 0.6}};
    for (const auto& b : bubbles)
        for (size_t i = 0; i < n; ++i) {
            const double t = timeOf(i);
            // cycle runs 0..1 within each bubble's period, offset by b[2] so the three streams do
            // not pop together.
            const double cycle = std::fmod(t * b[0] + b[2], 1.0);
            // A fast rise (400) and slower fall (18) shape each pop; the product is 0 at cycle 0,
            // so a pop starts silent.
            const double pop = std::exp(-cycle * 18) * (1 - std::exp(-cycle * 400));
            const double f = b[1] * (1 + 0.6 * cycle);
            // cycle / b[0] is the time since this pop began, so the phase restarts with each pop
            // while f rises by 60% across it.
            s[i] += 0.35 * pop * std::sin(twoPi * f * cycle / b[0]);
        }
    // No tail fade here: the loop must run straight into its own start.
    saveWav(s, dir + "/snarvel_exit_loop.wav", 0.5);
}

}  // namespace

// Each sound seeds its own Random, so these calls can run in any order without changing any file.
void writeSounds(const std::string& dir)
{
    orderGiven(dir);
    exitChime(dir);
    metalHit(dir);
    smallHit(dir);
    explosion(dir);
    lockSucceeded(dir);
    lockFailed(dir);
    fireMissile(dir);
    cannotFire(dir);
    snarvelExitLoop(dir);
}
