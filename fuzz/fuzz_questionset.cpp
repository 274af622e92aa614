// libFuzzer target: the bytes of database.dat into the question set and
// back. Any crash, sanitizer report or broken round trip aborts.
#include "RoundTrip.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString broken = RoundTrip::check(bytes);
    if (!broken.isEmpty()) {
        std::fprintf(stderr, "round trip broken: %s\n", qPrintable(broken));
        std::abort();
    }
    return 0;
}
