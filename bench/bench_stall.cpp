// The longest stall of the window's thread in a whole show: the real program
// started with a set of 1,000 and of 10,000 questions, the board at 3840 ×
// 2160, sounds on the null sink, a show run by keys from the first paint on
// (bench/showstallchild.cpp). A frame of a 60 Hz display is 16.7 ms; where
// the longest stall happened is printed beside the figure.
#include "BenchSupport.h"
#include "questions/App.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {
struct Stall
{
    double ms = -1;
    QByteArray where;
};

Stall parse(const QByteArray &out, const QByteArray &name)
{
    const int at = out.indexOf(QByteArray(name + ' '));
    if (at < 0)
        return {};
    const int end = out.indexOf('\n', at);
    const QByteArray line =
        out.mid(at + name.size() + 1, end < 0 ? -1 : end - at - name.size() - 1);
    const int space = line.indexOf(' ');
    return {line.left(space).toDouble(), space < 0 ? QByteArray() : line.mid(space + 1)};
}

void report(const QByteArray &figure, const Stall &stall)
{
    Bench::report(figure, stall.ms, "ms");
    std::printf("# %s at: %s\n", figure.constData(), stall.where.constData());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    for (const int count : {1000, 10000}) {
        QTemporaryDir folder;
        {
            App app(folder.path());
            app.questions = Bench::germanQuestionSet(count);
            app.save();
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../showstallchild"),
                    {folder.path()});
        if (!child.waitForFinished(180000)) {
            std::fprintf(stderr, "bench_stall: the show did not end\n");
            return 1;
        }
        const QByteArray out = child.readAllStandardOutput();
        const QByteArray n = count == 1000 ? QByteArray() : "_" + QByteArray::number(count);
        report("ui_stall_show_max" + n + "_ms", parse(out, "STALL_SHOW"));
        if (count == 1000)
            report("ui_stall_first_second_ms", parse(out, "STALL_FIRST_SECOND"));
    }
    return 0;
}
