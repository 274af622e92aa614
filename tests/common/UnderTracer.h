#pragma once

#include <QProcessEnvironment>

// The environment of a child that runs under strace: the leak checker of a
// sanitizer build needs ptrace itself, which the tracer holds already.
inline QProcessEnvironment environmentUnderTracer()
{
    using namespace Qt::Literals::StringLiterals;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ASAN_OPTIONS"_s, env.value(u"ASAN_OPTIONS"_s) + u":detect_leaks=0"_s);
    return env;
}
