#pragma once

#include "questions/Question.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>

// Helpers shared by the benchmarks: a realistic question set, a timer that
// takes the median of several runs, and the "BENCH <name> <value> <unit>" line.
namespace Bench {

inline void report(const QByteArray &name, double value, const char *unit)
{
    std::printf("BENCH %s %.3f %s\n", name.constData(), value, unit);
    std::fflush(stdout);
}

// Median wall time of `runs` calls of `work`, in milliseconds, each after
// `settle` (not timed).
inline double medianMsAfter(int runs, const std::function<void()> &settle,
                            const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        settle();
        QElapsedTimer timer;
        timer.start();
        work();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// Median wall time of `runs` calls, in milliseconds, each after `idleMs` of
// idling.
inline double medianMs(int runs, const std::function<void()> &work, int idleMs = 0)
{
    return medianMsAfter(
        runs,
        [idleMs] {
            if (idleMs > 0)
                QThread::msleep(idleMs);
        },
        work);
}

// Median wall times of `runs` calls of each of `works`, called in turn
// (the first, the second, ..., the first again): a figure and its floor
// measured so both see the same machine, also when a disk or a core is busy for
// a stretch of the run.
inline QList<double> medianMsInTurn(int runs, const QList<std::function<void()>> &works)
{
    QList<QList<double>> times(works.size());
    for (int i = 0; i < runs; ++i) {
        for (qsizetype w = 0; w < works.size(); ++w) {
            QElapsedTimer timer;
            timer.start();
            works.at(w)();
            times[w] << timer.nsecsElapsed() / 1e6;
        }
    }
    QList<double> medians;
    for (QList<double> &t : times) {
        std::sort(t.begin(), t.end());
        medians << t.at(t.size() / 2);
    }
    return medians;
}

// One frame of a 60 Hz display, in milliseconds.
constexpr int frameMs = 16;

// Median wall time of `runs` calls, each after one frame of idling: the pace
// at which a window paints. A board paints at most once a frame, and by
// then its image and what it blends have left the processor's caches (here
// a 4K fill takes 1.4 ms back to back and 5 to 7 ms a frame apart); painting
// the same image over and over measures a state no board is in.
inline double medianMsPerFrame(int runs, const std::function<void()> &work)
{
    return medianMs(runs, work, frameMs);
}

// `count` questions with five answers each and German captions with
// umlauts and slashes, as a host would type them.
inline QList<QuestionPtr> germanQuestionSet(int count)
{
    static const char16_t *subjects[] = {u"das man auf einer Hochzeit isst",
                                         u"wofür man Geld ausgibt",
                                         u"das Kindern gefällt",
                                         u"was man im Urlaub vergisst",
                                         u"einen Grund für Verspätung",
                                         u"das man über Schwiegereltern sagt"};
    static const char16_t *answers[] = {u"Torte / Kuchen", u"Süßigkeiten",      u"Fahrkarte",
                                        u"Geschenke",      u"Blumen / Sträuße", u"Führerschein",
                                        u"Größe",          u"Brötchen"};
    QList<QuestionPtr> set;
    set.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto q = std::make_shared<Question>();
        q->setCaption(QString::fromUtf16(subjects[i % 6]) + QStringLiteral(" (Nr. ") +
                      QString::number(i) + u')');
        q->setPointModifier(1 + i % 3);
        for (int a = 0; a < 5; ++a)
            q->answer(QString::fromUtf16(answers[(i + a) % 8]), 40 - a * 7);
        set.append(q);
    }
    return set;
}

// A form's export of 100,000 guests and three questions, with a first
// column of time stamps.
inline QByteArray largeSurveyCsv()
{
    const QStringList meals = {QStringLiteral("Torte"), QStringLiteral("torte!"),
                               QStringLiteral("Suppe"), QStringLiteral("Braten"),
                               QStringLiteral("Eis"),   QStringLiteral("Käse")};
    QByteArray form = "Zeitstempel;Was isst man?;Wohin geht die Reise?;Was schenkt man?\r\n";
    for (int i = 0; i < 100000; ++i) {
        form += "03.05.2026 14:" + QByteArray::number(10 + i % 50) + ";" +
                meals.at(i % meals.size()).toUtf8() + ";Ort " + QByteArray::number(i % 97) +
                ";Geschenk " + QByteArray::number(i % 13) + "\r\n";
    }
    return form;
}

} // namespace Bench
