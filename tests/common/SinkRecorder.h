#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Records what a PulseAudio sink plays, through `parec` on its monitor, in a
// thread of its own: mono floats at 44100 Hz, each frame dated on the steady
// clock by the arrival of the piece it came in: a few milliseconds after the
// server mixed it, never before.
class SinkRecorder
{
public:
    static constexpr int rate = 44100;

    explicit SinkRecorder(QString source = QStringLiteral("nullsink.monitor"));
    ~SinkRecorder();
    SinkRecorder(const SinkRecorder &) = delete;
    SinkRecorder &operator=(const SinkRecorder &) = delete;

    // Starts parec and waits until the capture runs; false if it does not.
    bool start();

    // Now on the clock of the recording, in nanoseconds.
    static qint64 now();

    // Waits until the recording reaches `untilNs` (at most a few seconds).
    bool waitUntil(qint64 untilNs) const;

    // Where `pattern` (mono, 44100 Hz) sounds first between the two times,
    // as nanoseconds on the clock, when it matches with a normalised
    // correlation of at least `minCorrelation` and about as loud.
    std::optional<qint64> find(const std::vector<float> &pattern, qint64 fromNs, qint64 untilNs,
                               double minCorrelation = 0.8) const;

    // The best normalised correlation of `pattern` between the two times
    // (for messages).
    double bestCorrelation(const std::vector<float> &pattern, qint64 fromNs, qint64 untilNs) const;

    // The time of the last sample above `level` between the two times, or
    // `fromNs` if there is none.
    qint64 lastAbove(float level, qint64 fromNs, qint64 untilNs) const;

    // The longest run of samples no louder than `level` between the two
    // times, in milliseconds: a gap in what should sound throughout.
    double longestQuiet(float level, qint64 fromNs, qint64 untilNs) const;

    // The largest absolute sample between the two times.
    float peak(qint64 fromNs, qint64 untilNs) const;

    // Writes the whole recording so far as a mono 16-bit WAV file.
    bool save(const QString &path) const;

private:
    void run(int fd);
    qint64 frameAt(qint64 ns) const; // these two need mmutex
    qint64 timeOf(qint64 frame) const;
    double correlation(const std::vector<float> &pattern, qint64 at) const;

    QString msource;
    int mpid = -1;
    std::thread mthread;
    std::atomic<bool> mstop{false};
    mutable std::mutex mmutex;
    std::vector<float> mframes;
    struct Piece
    {
        qint64 end; // one past its last frame
        qint64 arrival;
    };
    std::vector<Piece> mpieces;
};

// What the recorder looks for: `ms` milliseconds of a cue mixed to mono,
// starting `cueOnsetSkipNs` after its first audible sample, so that `find`
// gives the cue's start plus that time. Empty if the cue is silent. The very
// first milliseconds are left out: when a stream starts, the server may mix
// ahead and rewind, and its monitor then loses a few milliseconds of the
// new sound that the outputs do play.
constexpr qint64 cueOnsetSkipNs = 10'000'000;
std::vector<float> cueOnset(const QByteArray &stereoInt16, int ms = 30);

// A plain WAV file around little-endian samples (integer PCM, or float).
QByteArray waveFile(int rate, int channels, int bits, bool isFloat, const QByteArray &data);
