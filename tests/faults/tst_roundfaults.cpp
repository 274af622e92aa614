// Kills in the middle of a show: round.json always holds a whole round, and
// the console started afterwards puts it back onto the board.
#include "Files.h"
#include "KillMidway.h"
#include "ModalAnswerer.h"
#include "PlayFixture.h"
#include "RoundScript.h"
#include "board/BoardRenderer.h"
#include "board/ui/BeamerWindow.h"
#include "board/ui/beamerControl.h"
#include "console/ui/MainWindow.h"
#include "play/RoundFile.h"
#include "startup/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString child = QStringLiteral(ROUND_CHILD);

// The round script played live on the default set, without a round file:
// what round.json must hold after each action (empty: no file).
class ScriptedRound
{
public:
    ScriptedRound() : fixture(QList<PlayFixture::Planned>{})
    {
        fixture.app->load();
        fixture.panel->refillQuestions();
    }

    QByteArray bytesAfter(long long i)
    {
        while (mbytes.size() <= i + 1) {
            RoundScript::step(*fixture.panel, qsizetype(mbytes.size()) - 1);
            // The child never runs its event loop, so no pause ever ends.
            fixture.panel->answerShowTimer.stop();
            const RoundState state = fixture.panel->round().state();
            mbytes.append(state.isEmpty() ? QByteArray() : state.bytes());
            mboards.append(paint(fixture.holder(), boardSize));
            if (mboards.size() > 2)
                mboards.removeFirst();
        }
        return mbytes.at(qsizetype(i) + 1);
    }

    // The board after action i, one of the last two played.
    QImage boardAfter(long long i) const
    {
        const qsizetype back = mbytes.size() - 2 - qsizetype(i);
        return back >= 0 && back < mboards.size() ? mboards.at(mboards.size() - 1 - back)
                                                  : QImage();
    }

    static constexpr QSize boardSize{640, 360};

    static QImage paint(const BeamerControlHolder &holder, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        // The resolution of a screen, as the board window has it.
        const int dotsPerMeter = int(std::lround(96 / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        QPainter painter(&image);
        BoardRenderer().paint(painter, holder, size.width(), size.height());
        return image;
    }

    PlayFixture fixture;

private:
    QList<QByteArray> mbytes{QByteArray()}; // before the first action: no file
    QList<QImage> mboards;
};
} // namespace

class tst_RoundFaults : public QObject
{
    Q_OBJECT

private slots:
    // SIGKILL in the middle of a show: round.json always holds the round
    // after the last action reported or the one in flight, every restart
    // puts it back and plays on, and the console started afterwards
    // restores it onto the board.
    void killedDuringRound()
    {
        const int kills = envOr("FAULT_ROUND_KILLS", 40);
        QTemporaryDir folder;
        const QString file = folder.path() + u"/round.json"_s;
        QRandomGenerator random(13);
        long long next = 0;
        long long actions = 0;
        QImage expectedBoard;
        const QSize boardSize = ScriptedRound::boardSize;
        {
            ScriptedRound script;
            for (int k = 0; k < kills; ++k) {
                KillMidway run{next - 1};
                QVERIFY(run.run(child, {folder.path(), QString::number(next)}, random, "ROUND"));
                const long long reported = run.lastReported;
                actions += run.steps;
                const QByteArray onDisk = readFile(file);
                if (onDisk == script.bytesAfter(reported + 1)) {
                    next = reported + 2;
                } else {
                    QCOMPARE(onDisk, script.bytesAfter(reported));
                    next = reported + 1;
                }
                // A kill between writing and renaming may leave a temporary
                // file, which the next start of the real program removes;
                // the round file itself is never found unreadable.
                QCOMPARE(QDir(folder.path()).entryList({u"round.json.unreadable-*"_s}),
                         QStringList());
            }
            QVERIFY(next > 6); // at least one question played through
            expectedBoard = script.boardAfter(next - 1);
            QVERIFY(!expectedBoard.isNull());
        }
        qInfo("round kills survived: %d, actions observed: %lld, last action kept: %lld", kills,
              actions, next - 1);

        // The console started now asks once and puts the round back.
        const std::optional<RoundState> kept = RoundState::fromBytes(readFile(file));
        QVERIFY(kept);
        ModalAnswerer answerer(u"Wiederherstellen"_s);
        RoundState shown;
        QImage board;
        const int result = runProgram(*qApp, folder.path(), [&] {
            auto *window = qobject_cast<MainWindow *>(App::instance()->activeWindow());
            shown = window->playControl1->round().state();
            window->playOpenWindow_Action();
            BeamerWindow *boardWindow = window->beamerWindow();
            boardWindow->beamerControl1->resize(boardSize);
            QWidget *canvas = boardWindow->beamerControl1->beamerCanvas;
            board = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
            answerer.setButtonText(u"Beenden"_s); // the show is running: quit anyway
            window->close();
        });
        QCOMPARE(result, 0);
        QCOMPARE(answerer.texts.size(), 2);
        QCOMPARE(answerer.texts.at(0),
                 u"Die letzte Show wurde nicht regulär beendet (Punkte links %1, rechts %2). "
                 u"Spielstand wiederherstellen?"_s.arg(kept->leftPoints)
                     .arg(kept->rightPoints));
        QCOMPARE(answerer.texts.at(1), u"Die Show läuft noch. Wirklich beenden?"_s);
        QCOMPARE(shown.bytes(), kept->bytes());
        QCOMPARE(board.size(), boardSize);
        QCOMPARE(board, expectedBoard);
        QVERIFY(!QFileInfo::exists(file)); // a normal quit ends the round
    }
};

QTEST_MAIN(tst_RoundFaults)
#include "tst_roundfaults.moc"
