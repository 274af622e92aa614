#pragma once

#include <QString>

// Numbers as the host sees them: plain decimal text, a leading "-" for a
// negative value, no grouping. Arithmetic on scores and amounts saturates at
// the 64-bit limits instead of wrapping.
namespace NumberText {

inline QString decimal(qint64 value)
{
    return QString::number(value);
}

// Reads typed or pasted text as a whole number and never fails: white space
// around it is ignored, an optional sign and the leading run of digits count,
// anything after them is dropped, and a number beyond 64 bits saturates.
// Text without leading digits ("", "-", "abc") is 0.
qint64 lenientInt64(const QString &text);

// True for text that is a number still being typed: empty, or a lone sign.
bool isUnfinished(const QString &text);

qint64 saturatingAdd(qint64 a, qint64 b);
qint64 saturatingSub(qint64 a, qint64 b);
qint64 saturatingMul(qint64 a, qint64 b);

} // namespace NumberText
