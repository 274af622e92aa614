#pragma once

#include <QtGlobal>

#include <vector>

// Keeps the sum of the cues that sound together below full scale. Each cue
// plays through a sink of its own and the sound server adds them up, so a
// buzzer over the intro at full volume would clip there. Every voice hands
// its samples through here as it writes them, with the moment they will be
// heard: the music steps down under a newer cue for as long as that cue
// sounds, and a voice never writes more than the room the others left it at
// that moment (plus a margin for the server's timing).
//
// Plain logic, used from the audio thread only.
class CueMix
{
public:
    static constexpr int rate = 44100;
    // The loudest sample the sum may reach.
    static constexpr float ceiling = 0.95f;
    // An older cue under a newer one: about 10 dB down.
    static constexpr float duck = 0.3f;
    // How long the music takes to step down and up again.
    static constexpr int rampMs = 20;
    // Frames of one step of the envelope the voices share (about 1.5 ms).
    static constexpr int blockFrames = 64;
    // How far the moment a sample is heard may be off what its voice
    // expected: the room is taken from the others' loudest within it.
    static constexpr int marginMs = 15;

    CueMix();

    // A voice begins; older voices step down until it leaves. Returns its id.
    int join();
    void leave(int voice);

    // Applies `gain`, the step down and the room left by the other voices to
    // `frames` interleaved stereo frames of `voice`, whose first frame will
    // be heard at `heardAtNs` (on any steady clock, the same for every
    // voice). `out` may be `in`.
    void mix(int voice, qint64 heardAtNs, const qint16 *in, qint16 *out, qint64 frames, float gain);

    // The step-down factor `voice` has reached (1 while nothing newer sounds).
    float duckOf(int voice) const;

private:
    struct Voice
    {
        int id = -1;
        quint64 order = 0; // when it joined; newer cues duck older ones
        float duck = 1.0f;
        // The peak written per block, in a ring indexed by the block's
        // number on the shared clock; `blockOf` says which block a slot holds.
        std::vector<float> peaks;
        std::vector<qint64> blockOf;
    };
    static constexpr int ringBlocks = 4096; // about six seconds ahead and behind

    Voice *find(int voice);
    const Voice *find(int voice) const;
    float othersAt(const Voice &self, qint64 block) const;
    bool newerThan(const Voice &voice) const;

    std::vector<Voice> mvoices;
    int mnextId = 0;
    quint64 mnextOrder = 0;
};
