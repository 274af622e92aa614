/*
 * Parses lenient decimal text and does 64-bit arithmetic that clamps at the qint64 limits instead
 * of wrapping. The parser builds the value digit by digit and checks for overflow before each
 * step, so it never overflows. The three arithmetic helpers use the compiler's overflow builtins,
 * and on overflow they choose the limit from the operands' signs.
 */
#include "NumberText.h"

#include <limits>

namespace NumberText {

namespace {
constexpr qint64 maxValue = std::numeric_limits<qint64>::max();
constexpr qint64 minValue = std::numeric_limits<qint64>::min();
} // namespace

qint64 lenientInt64(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
        const int digit = t[i].unicode() - u'0';
        // Accumulate towards the sign so that the minimum is reachable too.
        if (negative) {
            // The bound is checked before multiplying. For "-9223372036854775809", the value
            // before the last digit is -922337203685477580, and (min+9)/10 truncates to
            // -922337203685477579, so the value is below the bound and min is returned. A last
            // digit of 8 passes the check and lands exactly on min.
            if (value < (minValue + digit) / 10)
                return minValue;
            value = value * 10 - digit;
        } else {
            if (value > (maxValue - digit) / 10)
                return maxValue;
            value = value * 10 + digit;
        }
    }
    return value;
}

bool isUnfinished(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t == u"-" || t == u"+";
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 result;
    if (__builtin_add_overflow(a, b, &result))
        return b > 0 ? maxValue : minValue;
    return result;
}

qint64 saturatingSub(qint64 a, qint64 b)
{
    qint64 result;
    if (__builtin_sub_overflow(a, b, &result))
        return b < 0 ? maxValue : minValue;
    return result;
}

qint64 saturatingMul(qint64 a, qint64 b)
{
    qint64 result;
    if (__builtin_mul_overflow(a, b, &result))
        return (a < 0) != (b < 0) ? minValue : maxValue;
    return result;
}

} // namespace NumberText
