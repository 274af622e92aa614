/*
 * Gathers named byte inputs for the question-set round-trip check, plus a way to make random
 * variants of a file. edgeCases builds a list of name and bytes pairs: the default set,
 * hand-written JSON at the edges of types, number ranges, escapes and structure, a family pasted
 * into one fixed layout by the own helper, and then every file in the REGRESSION_DIR folder, read
 * whole and named "found: " plus its file name. mutated edits a copy of its input. Neither
 * function keeps state; the caller owns the generator, so a fixed seed always gives the same
 * variants.
 */
#pragma once

#include "DefaultQuestionSet.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <utility>

// The inputs on which every round trip of a question set is checked: the
// file's edge cases, and every input the fuzzer ever found (REGRESSION_DIR).
namespace RoundTripInputs {

inline QList<std::pair<QString, QByteArray>> edgeCases()
{
    QList<std::pair<QString, QByteArray>> inputs;
    // Appends to inputs by reference; the name is read as UTF-8 so it can serve as a test row
    // name.
    const auto add = [&](const char *name, const QByteArray &bytes) {
        inputs.append({QString::fromUtf8(name), bytes});
    };
    add("default set", defaultQuestionSetText());
    add("empty", QByteArray());
    add("unsorted answers",
        QByteArray("{\"questions\":[{\"pointModifier\":1,\"caption\":\"Q\",\"answers\":[{"
                   "\"amount\":5,\"caption\":\"a\"},{\"amount\":34,\"caption\":\"b\"}]}]}"));
    add("cut short, unsorted",
        QByteArray(
            "{\"questions\":[{\"pointModifier\":1,\"caption\":\"Q\",\"answers\":[{\"amount\":5,"
            "\"caption\":\"a\"},{\"amount\":34,\"caption\":\"b\"},{\"amount\":1}]}]}"));
    add("types",
        QByteArray(
            "{\"questions\":[{\"pointModifier\":2.5,\"caption\":42,\"answers\":[{\"amount\":\"7\","
            "\"caption\":true}]}],\"gameName1\":5,\"gameName2\":null}"));
    add("limits",
        QByteArray(
            "{\"questions\":[{\"pointModifier\":9223372036854775807,\"caption\":\"Q\",\"answers\":["
            "{\"amount\":-9223372036854775808,\"caption\":\"a\"},{\"amount\":1e30,\"caption\":"
            "\"b\"},{\"amount\":-1e30,\"caption\":\"c\"}]}]}"));
    add("lone surrogates", QByteArray("{\"questions\":[{\"pointModifier\":1,\"caption\":"
                                      "\"\\ud800\\udc00\\udc00x\\ud800\",\"answers\":[]}]}"));
    add("escaped controls", QByteArray("{\"questions\":[],\"gameName1\":"
                                       "\"\\u0000\\u001f\\u007f\\u00ad\\u2028\\ufeff\\uffff\"}"));
    add("not objects",
        QByteArray("{\"questions\":[1,\"zwei\",null,[],{\"pointModifier\":1,\"caption\":"
                   "\"Q\",\"answers\":[]}]}"));
    add("byte-order mark", QByteArray("\xEF\xBB\xBF{\"questions\":[]}"));
    // Brackets nested 2000 deep, to check the reader on deep nesting rather than on content.
    add("deep", QByteArray(2000, '[') + QByteArray(2000, ']'));
    add("duplicate keys",
        QByteArray("{\"questions\":[],\"questions\":[{\"pointModifier\":1,\"caption\":\"Q\","
                   "\"answers\":[]}]}"));
    // The program's own layout at the edges of what its reader takes.
    const auto own = [&](const char *name, const QByteArray &caption, const QByteArray &amount) {
        // Caption and amount are pasted in raw, without escaping, so escape sequences and odd
        // bytes in the arguments reach the reader exactly as written; own("own: leading zero",
        // "Q", "007") gives an answer of "amount":007 inside an otherwise ordinary file.
        add(name, "{\"questions\":[{\"pointModifier\":1,\"caption\":\"" + caption +
                      "\",\"answers\":[{\"amount\":" + amount +
                      ",\"caption\":\"a\"}]}],\"gameName1\":\"T\",\"gameName2\":\"W\"}");
    };
    own("own: 64-bit limits", "Q", "-9223372036854775808");
    own("own: largest", "Q", "9223372036854775807");
    own("own: beyond 64 bits", "Q", "9223372036854775808");
    own("own: minus zero", "Q", "-0");
    own("own: leading zero", "Q", "007");
    own("own: fraction", "Q", "1.0");
    own("own: exponent", "Q", "1e2");
    own("own: every escape", "Q \\\"\\\\\\/\\n\\r\\t\\u00e4\\u00C4", "3");
    // Control characters in a title line (a spreadsheet export has none).
    add("own: control escapes", "{\"questions\":[],\"gameName1\":\"\\b\\f\\u0001\\u001F\","
                                "\"gameName2\":\"W\"}");
    own("own: surrogates", "\\ud83d\\ude00 \\udc00 \\ud800", "3");
    own("own: UTF-8", "S\xC3\xBC\xC3\x9F \xF0\x9F\x8E\x89 \xEF\xBF\xBE \xEF\xBF\xBF", "3");
    own("own: invalid UTF-8", "\xC3\x28 \xED\xA0\x80 \xF4\x90\x80\x80 \xC0\xAF", "3");
    // The length is given, so exactly these three bytes go in.
    own("own: raw controls", QByteArray("a\x01\x7F", 3), "3");
    own("own: unknown escape", "\\x41", "3");
    own("own: short unicode escape", "\\u12", "3");
    add("own: trailing space", "{\"questions\":[],\"gameName1\":\"T\",\"gameName2\":\"W\"} \r\n");
    add("own: trailing garbage", "{\"questions\":[],\"gameName1\":\"T\",\"gameName2\":\"W\"}x");
    // If the folder is missing, entryInfoList returns an empty list and no found inputs are added;
    // a file that cannot be opened is skipped without notice.
    const QDir regressions(QStringLiteral(REGRESSION_DIR));
    const auto files = regressions.entryInfoList(QDir::Files);
    for (const QFileInfo &file : files) {
        QFile f(file.filePath());
        if (f.open(QIODevice::ReadOnly))
            inputs.append({QStringLiteral("found: ") + file.fileName(), f.readAll()});
    }
    return inputs;
}

// `file` with one to five random bytes changed, removed or inserted.
inline QByteArray mutated(const QByteArray &file, QRandomGenerator &random)
{
    QByteArray bytes = file;
    // bounded(1, 6) gives one to five edits. Each works on the bytes left by the ones before, so
    // positions shift as bytes are removed or inserted.
    for (int flips = random.bounded(1, 6); flips > 0; --flips) {
        const qsizetype at = random.bounded(bytes.size());
        switch (random.bounded(3)) {
        case 0:
            bytes[at] = char(random.bounded(256));
            break;
        case 1:
            // Removes one to seven bytes; QByteArray::remove stops at the end of the array.
            bytes.remove(at, random.bounded(1, 8));
            break;
        default:
            bytes.insert(at, QByteArray("\"{[:,\\u00").mid(random.bounded(9), 1));
            break;
        }
    }
    return bytes;
}

} // namespace RoundTripInputs
