/*
 * Turns WAV bytes into float samples and float samples into interleaved 16-bit PCM. readWave()
 * walks the RIFF chunks, remembers the fmt chunk, and at the first data chunk picks a
 * SampleEncoding and calls appendSamples(). appendSamples() converts each raw sample to a float
 * near -1 to 1 through sampleAt(). toInt16() then mixes or copies channels and resamples by linear
 * interpolation. Errors go through fail(), which writes the message only when the caller passed an
 * error pointer.
 */
#include "PcmAudio.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

int bytesPerSample(SampleEncoding encoding)
{
    switch (encoding) {
    case SampleEncoding::UInt8:
        return 1;
    case SampleEncoding::Int16:
        return 2;
    case SampleEncoding::Int24:
        return 3;
    case SampleEncoding::Int32:
    case SampleEncoding::Float32:
        return 4;
    case SampleEncoding::Float64:
        return 8;
    }
    // Reached only with a value outside the enumerators; returning 1 keeps the division in
    // appendSamples from dividing by zero.
    return 1;
}

namespace {
float sampleAt(const uchar *p, SampleEncoding encoding)
{
    switch (encoding) {
    case SampleEncoding::UInt8:
        // Eight-bit WAV is unsigned with 128 as silence: 0 gives -1, 128 gives 0, 255 gives
        // 127/128.
        return (int(p[0]) - 128) / 128.0f;
    case SampleEncoding::Int16:
        return qFromLittleEndian<qint16>(p) / 32768.0f;
    case SampleEncoding::Int24: {
        // Sign-extend the three bytes through the top of a 32-bit word.
        const quint32 raw = quint32(p[0]) << 8 | quint32(p[1]) << 16 | quint32(p[2]) << 24;
        return float(qint32(raw) / 2147483648.0);
    }
    case SampleEncoding::Int32:
        return float(qFromLittleEndian<qint32>(p) / 2147483648.0);
    case SampleEncoding::Float32: {
        const float v = qFromLittleEndian<float>(p);
        // NaN and infinity become silence, so later scaling and rounding see only finite values.
        return std::isfinite(v) ? v : 0.0f;
    }
    case SampleEncoding::Float64: {
        const double v = qFromLittleEndian<double>(p);
        return std::isfinite(v) ? float(v) : 0.0f;
    }
    }
    return 0.0f;
}

quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

std::optional<PcmAudio> fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

constexpr quint16 formatPcm = 1;
constexpr quint16 formatFloat = 3;
constexpr quint16 formatExtensible = 0xFFFE;
} // namespace

void appendSamples(PcmAudio &audio, const char *bytes, qsizetype size, SampleEncoding encoding)
{
    const int width = bytesPerSample(encoding);
    // The division drops a trailing partial sample: 7 bytes of Int16 give 3 samples.
    const qsizetype count = size / width;
    const auto *p = reinterpret_cast<const uchar *>(bytes);
    // resize() grows the capacity geometrically; reserving exactly the new
    // size on every buffer would copy all samples again each time.
    const size_t start = audio.samples.size();
    audio.samples.resize(start + size_t(count));
    float *out = audio.samples.data() + start;
    for (qsizetype i = 0; i < count; ++i, p += width)
        *out++ = sampleAt(p, encoding);
}

std::optional<PcmAudio> readWave(const QByteArray &file, QString *error)
{
    // Only the RIFF and WAVE tags are checked; the RIFF size field at offset 4 is ignored.
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return fail(error, u"keine WAV-Datei"_s);

    bool haveFormat = false;
    quint16 tag = 0, channels = 0, blockAlign = 0, bits = 0;
    quint32 rate = 0;
    qsizetype at = 12;
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        // The size is an unsigned 32-bit field, so it is never negative here.
        const qsizetype size = u32(file, at + 4);
        const qsizetype body = at + 8;
        // A writer that streamed the file may leave the data size too
        // large: the samples then run to the end of the file.
        const qsizetype available = std::min(size, file.size() - body);
        if (id == "fmt ") {
            if (available < 16)
                return fail(error, u"Formatangabe zu kurz"_s);
            tag = u16(file, body);
            channels = u16(file, body + 2);
            rate = u32(file, body + 4);
            blockAlign = u16(file, body + 12);
            bits = u16(file, body + 14);
            if (tag == formatExtensible) {
                // The extensible header is at least 40 bytes long, and the sub-format that holds
                // the real tag starts at offset 24.
                if (available < 40)
                    return fail(error, u"Formatangabe zu kurz"_s);
                tag = u16(file, body + 24); // the sub-format's first two bytes
            }
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return fail(error, u"Daten vor der Formatangabe"_s);
            SampleEncoding encoding;
            if (tag == formatPcm && bits == 8)
                encoding = SampleEncoding::UInt8;
            else if (tag == formatPcm && bits == 16)
                encoding = SampleEncoding::Int16;
            else if (tag == formatPcm && bits == 24)
                encoding = SampleEncoding::Int24;
            else if (tag == formatPcm && bits == 32)
                encoding = SampleEncoding::Int32;
            else if (tag == formatFloat && bits == 32)
                encoding = SampleEncoding::Float32;
            else if (tag == formatFloat && bits == 64)
                encoding = SampleEncoding::Float64;
            else
                return fail(error,
                            u"Format %1 mit %2 Bit wird nicht unterstützt"_s.arg(tag).arg(bits));
            if (channels < 1 || channels > 8)
                return fail(error, u"%1 Kanäle werden nicht unterstützt"_s.arg(channels));
            if (rate < 1000 || rate > 768000)
                return fail(error, u"Abtastrate %1 wird nicht unterstützt"_s.arg(rate));
            // The block size must match one whole frame, for example 6 bytes for stereo 24-bit
            // audio.
            if (blockAlign != channels * bytesPerSample(encoding))
                return fail(error, u"unstimmige Blockgröße"_s);
            PcmAudio audio;
            audio.sampleRate = int(rate);
            audio.channels = channels;
            // The data is cut down to whole frames: 1001 bytes with a block size of 4 give 1000.
            const qsizetype whole = available / blockAlign * blockAlign;
            appendSamples(audio, file.constData() + body, whole, encoding);
            return audio;
        }
        // Only the first data chunk is read. Any other chunk is skipped, and an odd size is
        // padded, so a 5-byte chunk moves on by 6.
        at = body + size + (size & 1); // chunks are padded to even sizes
    }
    return fail(error, haveFormat ? u"keine Daten"_s : u"keine Formatangabe"_s);
}

QByteArray toInt16(const PcmAudio &audio, int sampleRate, int channels)
{
    const qsizetype inFrames = audio.frameCount();
    // Returns empty bytes for silence-free input that has no frames, a bad target rate, or a
    // target of more than 2 channels.
    if (inFrames == 0 || sampleRate <= 0 || channels < 1 || channels > 2 || audio.sampleRate <= 0)
        return {};
    const int inChannels = audio.channels;
    // One frame of the source in the wanted channels.
    auto frame = [&](qsizetype i, float out[2]) {
        const float *f = audio.samples.data() + i * inChannels;
        if (channels == 1) {
            float sum = 0;
            for (int c = 0; c < inChannels; ++c)
                sum += f[c];
            // For mono output, every source channel is averaged.
            out[0] = sum / inChannels;
        } else {
            out[0] = f[0];
            // For stereo output, a mono source is copied to both sides, and a source with more
            // than two channels keeps only its first two.
            out[1] = inChannels > 1 ? f[1] : f[0];
        }
    };
    const double step = double(audio.sampleRate) / sampleRate;
    // Output frames are counted so that the last position n * step stays at or below the last
    // input frame. For 48000 frames at 48 kHz going to 44.1 kHz, step is about 1.0884 and
    // floor(47999 / 1.0884) + 1 gives 44100.
    const auto outFrames = qsizetype(std::floor((inFrames - 1) / step)) + 1;
    QByteArray out(outFrames * channels * qsizetype(sizeof(qint16)), Qt::Uninitialized);
    auto *o = reinterpret_cast<qint16 *>(out.data());
    for (qsizetype n = 0; n < outFrames; ++n) {
        const double pos = n * step;
        const auto i = qsizetype(pos);
        const float t = float(pos - double(i));
        float a[2], b[2];
        frame(i, a);
        // At the last input frame the neighbour is clamped to the frame itself, so interpolation
        // never reads past the end.
        frame(std::min(i + 1, inFrames - 1), b);
        for (int c = 0; c < channels; ++c) {
            const float v = a[c] + (b[c] - a[c]) * t;
            // Full scale 1.0 becomes 32768 and is clamped to 32767, while -1.0 stays at -32768.
            const long s = std::lround(v * 32768.0f);
            *o++ = qint16(std::clamp(s, -32768L, 32767L));
        }
    }
    return out;
}
