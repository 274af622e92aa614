/*
 * Records a PulseAudio monitor by running parec as a child process whose standard output feeds a
 * pipe. A reader thread turns the raw 16-bit mono bytes into floats in mframes. For each read it
 * also logs, in mpieces, the frame count reached and the steady-clock time the bytes arrived.
 * Every query locks mmutex, maps nanosecond times to frame indices through that log with binary
 * searches, and scans the frames for pattern matches, loudness or gaps. `start()` has to succeed
 * before the queries see any audio; the destructor stops parec and joins the thread.
 */
#include "SinkRecorder.h"

#include <QFile>
#include <QtEndian>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>

#include <sys/wait.h>
#include <unistd.h>

SinkRecorder::SinkRecorder(QString source) : msource(std::move(source)) {}

SinkRecorder::~SinkRecorder()
{
    // Set first so that run() leaves its loop. Killing parec closes the pipe's write end, so a
    // blocked read returns 0 and the thread can be joined.
    mstop = true;
    if (mpid > 0) {
        ::kill(mpid, SIGTERM);
        ::waitpid(mpid, nullptr, 0);
    }
    if (mthread.joinable())
        mthread.join();
}

qint64 SinkRecorder::now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool SinkRecorder::start()
{
    int fds[2];
    // fds[0] stays with this process for reading; fds[1] becomes parec's standard output.
    if (::pipe(fds) != 0)
        return false;
    // Built before fork, so the child does nothing but dup2, close and execlp.
    const QByteArray device = "--device=" + msource.toUtf8();
    mpid = ::fork();
    // In the child, the pipe becomes stdout and parec replaces the process; `_exit(127)` runs only
    // if execlp fails, and skips the parent's exit handlers.
    if (mpid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execlp("parec", "parec", device.constData(), "--raw", "--format=s16le", "--rate=44100",
                 "--channels=1", "--latency-msec=5", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // The write end was closed above, so the reader sees end of file once parec exits. On a fork
    // failure the read end is closed as well.
    if (mpid < 0) {
        ::close(fds[0]);
        return false;
    }
    // The thread owns the read end and closes it when its loop ends.
    mthread = std::thread([this, fd = fds[0]] { run(fd); });
    // The capture runs once a tenth of a second has come in.
    const qint64 deadline = now() + 5'000'000'000;
    while (now() < deadline) {
        {
            std::lock_guard lock(mmutex);
            // rate / 10 is 4410 frames; the 5-second deadline covers parec's start-up.
            if (mframes.size() > rate / 10)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void SinkRecorder::run(int fd)
{
    char buffer[4096];
    QByteArray rest;
    while (!mstop) {
        // n <= 0 means end of file once parec is gone, or a read error.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        const qint64 arrival = now();
        // A read can end in the middle of a sample; the odd byte stays in `rest` and is joined to
        // the next read.
        rest.append(buffer, n);
        const qsizetype whole = rest.size() / 2;
        std::lock_guard lock(mmutex);
        for (qsizetype i = 0; i < whole; ++i)
            mframes.push_back(qFromLittleEndian<qint16>(rest.constData() + 2 * i) / 32768.0f);
        rest.remove(0, whole * 2);
        // Each piece holds the frame count after it and its arrival time. Pieces are added only
        // when frames came in, so their ends strictly increase, which the binary search in timeOf
        // relies on.
        if (whole > 0)
            mpieces.push_back({qint64(mframes.size()), arrival});
    }
    ::close(fd);
}

qint64 SinkRecorder::timeOf(qint64 frame) const
{
    // The arrival of the piece that holds the frame. Not earlier: the server
    // may mix a whole piece at once, ahead of time, when a stream starts.
    const auto piece = std::upper_bound(mpieces.begin(), mpieces.end(), frame,
                                        [](qint64 f, const Piece &p) { return f < p.end; });
    // A frame not yet recorded counts as lying in the future, which lets frameAt treat every time
    // as inside the recording.
    if (piece == mpieces.end())
        return std::numeric_limits<qint64>::max();
    return piece->arrival;
}

qint64 SinkRecorder::frameAt(qint64 ns) const
{
    // The first frame dated at or after `ns`.
    qint64 low = 0, high = qint64(mframes.size());
    // This works because timeOf never decreases with the frame. With pieces ending at 100 and 250
    // and arriving at t1 < t2, any ns in (t1, t2] gives 100, the first frame of the second piece.
    while (low < high) {
        const qint64 mid = (low + high) / 2;
        if (timeOf(mid) < ns)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

bool SinkRecorder::waitUntil(qint64 untilNs) const
{
    const qint64 deadline = now() + 10'000'000'000;
    while (now() < deadline) {
        {
            std::lock_guard lock(mmutex);
            // Arrivals increase, so once a piece has arrived at or after `untilNs`, every frame
            // dated before that time is already in mframes.
            if (!mpieces.empty() && mpieces.back().arrival >= untilNs)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

double SinkRecorder::correlation(const std::vector<float> &pattern, qint64 at) const
{
    double dot = 0, energy = 0, patternEnergy = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // The caller keeps at + pattern.size() within mframes; find and bestCorrelation limit
        // their last position for this.
        const double x = mframes[size_t(at) + i];
        dot += x * pattern[i];
        energy += x * x;
        patternEnergy += double(pattern[i]) * pattern[i];
    }
    // A match sounds at the pattern's own loudness too (within 3 dB): the
    // shape of a quiet stretch of music can resemble a cue's.
    if (energy < 0.5 * patternEnergy || energy > 2.0 * patternEnergy)
        return 0.0;
    // Cosine similarity: 1.0 for the same shape at any positive scale.
    return dot / std::sqrt(energy * patternEnergy);
}

std::optional<qint64> SinkRecorder::find(const std::vector<float> &pattern, qint64 fromNs,
                                         qint64 untilNs, double minCorrelation) const
{
    std::lock_guard lock(mmutex);
    const auto m = qint64(pattern.size());
    if (m == 0)
        return std::nullopt;
    const qint64 first = frameAt(fromNs);
    // Limited so that the window fits in the recording. With fewer frames than the pattern, last
    // is below first and nothing is searched.
    const qint64 last = std::min(frameAt(untilNs), qint64(mframes.size()) - m);
    // The first position over the threshold starts a search over the next m positions. The
    // correlation climbs over several frames near the true start, so the first hit is usually
    // early.
    for (qint64 p = first; p <= last; ++p) {
        if (correlation(pattern, p) < minCorrelation)
            continue;
        // The best match close by is where the pattern starts.
        qint64 best = p;
        double bestValue = correlation(pattern, p);
        for (qint64 q = p + 1; q <= std::min(last, p + m); ++q) {
            const double v = correlation(pattern, q);
            if (v > bestValue) {
                best = q;
                bestValue = v;
            }
        }
        // The result is the arrival of the piece holding the best frame, so it can be a few
        // milliseconds late but is never early.
        return timeOf(best);
    }
    return std::nullopt;
}

double SinkRecorder::bestCorrelation(const std::vector<float> &pattern, qint64 fromNs,
                                     qint64 untilNs) const
{
    std::lock_guard lock(mmutex);
    double best = 0;
    // Unlike find, this scans the whole window and does not stop at a threshold; an empty window
    // gives 0.
    const qint64 last = std::min(frameAt(untilNs), qint64(mframes.size()) - qint64(pattern.size()));
    for (qint64 p = frameAt(fromNs); p <= last; ++p)
        best = std::max(best, correlation(pattern, p));
    return best;
}

qint64 SinkRecorder::lastAbove(float level, qint64 fromNs, qint64 untilNs) const
{
    std::lock_guard lock(mmutex);
    const qint64 first = frameAt(fromNs);
    // Scans backward from the last frame dated before `untilNs`, so the first hit is the latest.
    for (qint64 i = frameAt(untilNs) - 1; i >= first; --i) {
        if (std::abs(mframes[size_t(i)]) > level)
            return timeOf(i);
    }
    return fromNs;
}

double SinkRecorder::longestQuiet(float level, qint64 fromNs, qint64 untilNs) const
{
    std::lock_guard lock(mmutex);
    qint64 run = 0, longest = 0;
    for (qint64 i = frameAt(fromNs), end = frameAt(untilNs); i < end; ++i) {
        // A louder sample resets the run. In milliseconds this is frames × 1000 / 44100, e.g. 441
        // frames is 10 ms.
        run = std::abs(mframes[size_t(i)]) <= level ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return 1000.0 * double(longest) / rate;
}

float SinkRecorder::peak(qint64 fromNs, qint64 untilNs) const
{
    std::lock_guard lock(mmutex);
    float result = 0;
    // An empty window gives 0.
    for (qint64 i = frameAt(fromNs), end = frameAt(untilNs); i < end; ++i)
        result = std::max(result, std::abs(mframes[size_t(i)]));
    return result;
}

bool SinkRecorder::save(const QString &path) const
{
    std::lock_guard lock(mmutex);
    QByteArray data;
    data.reserve(qsizetype(mframes.size()) * 2);
    for (float v : mframes) {
        // Rounded back to int16 and clamped: a sample of +1.0 would give 32768, which is outside
        // the range.
        const auto s = qint16(std::clamp(std::lround(v * 32768.0f), -32768L, 32767L));
        char b[2];
        qToLittleEndian(s, b);
        data.append(b, 2);
    }
    // 44100 Hz, one channel, 16 bits, integer PCM.
    const QByteArray file = waveFile(rate, 1, 16, false, data);
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

std::vector<float> cueOnset(const QByteArray &stereoInt16, int ms)
{
    const auto *s = reinterpret_cast<const qint16 *>(stereoInt16.constData());
    // Four bytes per interleaved stereo 16-bit frame.
    const qsizetype frames = stereoInt16.size() / 4;
    qsizetype start = 0;
    // The two channels' mean, truncated by integer division, decides whether a frame counts as
    // audible.
    while (start < frames &&
           std::abs(s[2 * start] + s[2 * start + 1]) / 2 < 328) // 1 % of full scale
        ++start;
    std::vector<float> pattern;
    // Takes rate × ms / 1000 frames, e.g. 30 ms is 1323, or fewer if the cue ends first. The sum
    // over 65536 is the channels' mean over full scale. The pattern is empty if every frame is
    // quiet.
    for (qsizetype i = start; i < std::min(frames, start + SinkRecorder::rate * ms / 1000); ++i)
        pattern.push_back((s[2 * i] + s[2 * i + 1]) / 65536.0f);
    return pattern;
}

QByteArray waveFile(int rate, int channels, int bits, bool isFloat, const QByteArray &data)
{
    auto u32 = [](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        return QByteArray(b, 4);
    };
    auto u16 = [](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        return QByteArray(b, 2);
    };
    // Bytes per frame, e.g. 2 for mono 16-bit.
    const int block = channels * bits / 8;
    // A 44-byte header. The RIFF size counts everything after its own 8 bytes, 36 plus the data.
    // The format tag is 3 for float and 1 for PCM, and the byte rate is rate × block.
    return "RIFF" + u32(quint32(36 + data.size())) + "WAVEfmt " + u32(16) + u16(isFloat ? 3 : 1) +
           u16(quint16(channels)) + u32(quint32(rate)) + u32(quint32(rate * block)) +
           u16(quint16(block)) + u16(quint16(bits)) + "data" + u32(quint32(data.size())) + data;
}
