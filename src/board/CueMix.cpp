/*
 * Limits the summed level of cues that sound together and ducks older cues under newer ones. Each
 * voice keeps a ring of per-block peaks keyed by block number on a shared frame clock. mix() ramps
 * the voice's duck toward its target, then scales each block to the room othersAt() finds in the
 * other voices' rings. Finally it records the peak it wrote. A voice gets ducked and limited only
 * after join(); an unknown id gets just its gain.
 */
#include "CueMix.h"

#include <algorithm>
#include <cmath>

namespace {
// 15 ms at 44100 Hz is 661 frames, which integer division turns into 10 blocks on either side.
constexpr qint64 marginBlocks =
    qint64(CueMix::marginMs) * CueMix::rate / 1000 / CueMix::blockFrames;

// Rounds toward negative infinity, so frames before the clock's zero fall into negative blocks: -1
// / 64 gives -1, not 0.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Keeps the ring index in range for negative blocks: block -1 with size 4096 maps to 4095.
qint64 slot(qint64 block, qint64 size)
{
    return ((block % size) + size) % size;
}
} // namespace

CueMix::CueMix() = default;

int CueMix::join()
{
    Voice voice;
    voice.id = mnextId++;
    voice.order = mnextOrder++;
    voice.peaks.assign(ringBlocks, 0.0f);
    voice.blockOf.assign(ringBlocks, -1);
    mvoices.push_back(std::move(voice));
    return mvoices.back().id;
}

void CueMix::leave(int voice)
{
    std::erase_if(mvoices, [voice](const Voice &v) { return v.id == voice; });
}

CueMix::Voice *CueMix::find(int voice)
{
    const auto found = std::find_if(mvoices.begin(), mvoices.end(),
                                    [voice](const Voice &v) { return v.id == voice; });
    return found == mvoices.end() ? nullptr : &*found;
}

const CueMix::Voice *CueMix::find(int voice) const
{
    return const_cast<CueMix *>(this)->find(voice);
}

float CueMix::duckOf(int voice) const
{
    const Voice *v = find(voice);
    return v ? v->duck : 1.0f;
}

bool CueMix::newerThan(const Voice &voice) const
{
    return std::any_of(mvoices.cbegin(), mvoices.cend(),
                       [&voice](const Voice &v) { return v.order > voice.order; });
}

// For each other voice, takes its loudest peak within marginBlocks of `block`. A slot counts only
// if blockOf shows it holds that exact block, not one a whole ring earlier.
float CueMix::othersAt(const Voice &self, qint64 block) const
{
    float sum = 0.0f;
    for (const Voice &other : mvoices) {
        if (other.id == self.id)
            continue;
        float loudest = 0.0f;
        for (qint64 b = block - marginBlocks; b <= block + marginBlocks; ++b) {
            const qint64 at = slot(b, ringBlocks);
            if (other.blockOf[size_t(at)] == b)
                loudest = std::max(loudest, other.peaks[size_t(at)]);
        }
        sum += loudest;
    }
    return sum;
}

void CueMix::mix(int voice, qint64 heardAtNs, const qint16 *in, qint16 *out, qint64 frames,
                 float gain)
{
    Voice *v = find(voice);
    // Turns nanoseconds into a frame number: 1,000,000,000 ns becomes frame 44100. Dividing by
    // 1000 first keeps the product within 64 bits.
    const qint64 first = heardAtNs / 1000 * rate / 1'000'000;
    const float target = v && newerThan(*v) ? duck : 1.0f;
    // This per-frame change covers the full 0.7 span in 20 ms, i.e. 882 frames.
    const float step = (1.0f - duck) / (float(rampMs) * rate / 1000.0f);
    qint64 f = 0;
    while (f < frames) {
        const qint64 block = floorDiv(first + f, blockFrames);
        // Pieces end on block boundaries, so each peak belongs to one block. First frame 100 gives
        // block 1 and at most 28 frames.
        const qint64 n = std::min(frames - f, (block + 1) * blockFrames - (first + f));
        // The samples of this block at the volume and the step-down...
        float duckNow = v ? v->duck : 1.0f;
        float loudest = 0.0f;
        // Holds at most one block of stereo samples. A piece is fully read from `in` before `out`
        // is written, which lets `out` be `in`.
        float scaled[2 * blockFrames];
        for (qint64 i = 0; i < n; ++i) {
            if (duckNow < target)
                duckNow = std::min(target, duckNow + step);
            else if (duckNow > target)
                duckNow = std::max(target, duckNow - step);
            for (int c = 0; c < 2; ++c) {
                const float s = in[2 * (f + i) + c] / 32768.0f * gain * duckNow;
                scaled[2 * i + c] = s;
                loudest = std::max(loudest, std::abs(s));
            }
        }
        // ...then no louder than the room the others left.
        float fit = 1.0f;
        if (v) {
            v->duck = duckNow;
            // Alone, a cue plays as it is, even at full scale.
            if (const float others = othersAt(*v, block); others > 0.0f) {
                const float room = std::max(0.0f, ceiling - others);
                // For example, others at 0.6 leave a room of 0.35, so a loudest of 0.7 gets a fit
                // of 0.5.
                if (loudest > room)
                    fit = room / loudest;
            }
            const qint64 at = slot(block, ringBlocks);
            const float written = loudest * fit;
            // When a block is split over two calls, the slot keeps the larger peak; a slot holding
            // an older block is overwritten.
            if (v->blockOf[size_t(at)] == block) {
                v->peaks[size_t(at)] = std::max(v->peaks[size_t(at)], written);
            } else {
                v->blockOf[size_t(at)] = block;
                v->peaks[size_t(at)] = written;
            }
        }
        for (qint64 i = 0; i < 2 * n; ++i) {
            const long s = std::lround(scaled[i] * fit * 32768.0f);
            // A gain above 1 can push samples past full scale, so values are clamped to the int16
            // range.
            out[2 * f + i] = qint16(std::clamp(s, -32768L, 32767L));
        }
        f += n;
    }
}
