#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Decoded sound as plain samples: interleaved frames of `channels` floats
// from -1 to 1 at `sampleRate` frames a second.
struct PcmAudio
{
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;

    qsizetype frameCount() const { return channels > 0 ? qsizetype(samples.size()) / channels : 0; }
};

// How the samples of a stream of raw bytes are stored (little endian).
enum class SampleEncoding { UInt8, Int16, Int24, Int32, Float32, Float64 };

int bytesPerSample(SampleEncoding encoding);

// Appends the whole samples of `bytes` to `audio`; a partial sample at the
// end is dropped.
void appendSamples(PcmAudio &audio, const char *bytes, qsizetype size, SampleEncoding encoding);

// Reads a RIFF WAVE file: integer PCM of 8, 16, 24 or 32 bits, or float of
// 32 or 64 bits, plain or in the extensible header, one to eight channels.
// On failure returns nothing and says why in `error`.
std::optional<PcmAudio> readWave(const QByteArray &file, QString *error = nullptr);

// The sound as interleaved signed 16-bit frames with `channels` channels (1 or
// 2) at `sampleRate`: channels are mixed or copied, the rate converted by
// linear interpolation, and samples beyond full scale clipped.
QByteArray toInt16(const PcmAudio &audio, int sampleRate, int channels);
