// A live survey at the party, through the real console: the invitation on
// the board read back by a QR reader, three guests answering on their
// phones (Debian's chromium, headless, at a phone's size), the host grouping
// while answers come in, "Umfrage beenden", and the top answers taken into
// the set for the board.
#include "BrowserTestCase.h"
#include "ConsoleFixture.h"
#include "Files.h"
#include "GuestPage.h"
#include "GuestRequests.h"
#include "ModalAnswerer.h"
#include "QrReader.h"
#include "board/BoardRenderer.h"
#include "console/ui/MainMenuBar.h"
#include "survey/GuestServer.h"
#include "survey/SurveyModel.h"
#include "survey/ui/LiveSurveyWindow.h"
#include "survey/ui/SurveyWindow.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;

namespace {
QStringList summary(const SurveyModel *model)
{
    QStringList list;
    for (const SurveyGroup &g : model->groups())
        list.append(g.caption + u'=' + QString::number(g.count()));
    return list;
}
} // namespace

class tst_LiveSurveyBrowser : public BrowserTestCase
{
    Q_OBJECT

private slots:
    void aSurveyAtTheParty()
    {
        ConsoleFixture f;
        MainMenuBar::shared()->FileLiveSurvey->trigger();
        LiveSurveyWindow *w = f.window->fileActions().liveSurveyWindow();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));

        // One question from the set, one typed anew.
        QVERIFY(w->setQuestionsList->count() > 0);
        w->setQuestionsList->item(0)->setCheckState(Qt::Checked);
        const QString fromSet = w->setQuestionsList->item(0)->text();
        QTest::keyClicks(w->ownQuestionField, u"Was darf auf keiner Hochzeit fehlen?"_s);
        QTest::mouseClick(w->addQuestionButton, Qt::LeftButton);
        QCOMPARE(w->chosenQuestions(),
                 (QStringList{fromSet, u"Was darf auf keiner Hochzeit fehlen?"_s}));
        w->addressBox->setCurrentIndex(w->addressBox->count() - 1); // loopback only
        QTest::mouseClick(w->startButton, Qt::LeftButton);
        QVERIFY(w->survey());
        const QString url = w->server()->pageUrl().toString();
        QVERIFY(url.startsWith(u"http://127.0.0.1:"_s));

        // The invitation, as the board paints it, leads to the guests' page
        // and to nothing of the host's remote.
        QTest::mouseClick(w->beamerButton, Qt::LeftButton);
        BeamerControlHolder &holder = *f.app->beamerControlHolder();
        QVERIFY(holder.invitation);
        const auto board = [&holder](QSize size) {
            QImage image(size, QImage::Format_RGB32);
            QPainter painter(&image);
            BoardRenderer().paint(painter, holder, size.width(), size.height());
            return image;
        };
        QImage picture = board({1280, 720});
        QCOMPARE(readQrCodes(picture), QStringList{url});
        QCOMPARE(readQrCodes(board({640, 360})), QStringList{url});

        // Three guests answer; one sends again.
        const QList<QStringList> sent = {
            {u"Torte"_s, u"Tanz"_s}, {u"torte!"_s, u"Brautstrauß"_s}, {u"Kuchen"_s, u"Tanz"_s}};
        std::vector<std::unique_ptr<ChromiumPage>> guests;
        for (const QStringList &answers : sent) {
            guests.push_back(browser().newPage({360, 740}));
            ChromiumPage &page = *guests.back();
            page.navigate(url);
            QVERIFY(page.waitFor(u"document.querySelectorAll('#questions input').length === 2"_s));
            QCOMPARE(page.evaluate(u"document.getElementById('answer0').maxLength"_s).toInt(), 80);
            QVERIFY(answerOnPage(page, answers));
        }
        QTRY_COMPARE(summary(w->model(0)), (QStringList{u"Torte=2"_s, u"Kuchen=1"_s}));
        QTRY_COMPARE(w->phonesLabel->text(), u"3 Gäste haben mitgemacht"_s);
        QTRY_COMPARE(holder.invitation->countLine, u"3 Gäste haben mitgemacht"_s);
        // Nobody sees another guest's answers.
        const QString pageText = guests.at(1)->evaluate(u"document.body.innerText"_s).toString();
        QVERIFY(!pageText.contains(u"Kuchen"_s) && !pageText.contains(u"Tanz"_s));

        // The host merges while guests still answer: the merge holds.
        w->groupsView->selectAll();
        QTest::mouseClick(w->mergeButton, Qt::LeftButton);
        QCOMPARE(summary(w->model(0)), QStringList{u"Torte=3"_s});
        QVERIFY(answerOnPage(*guests.front(), {u"Sekt"_s, u"Tanz"_s}));
        QTRY_COMPARE(summary(w->model(0)), (QStringList{u"Torte=2"_s, u"Sekt=1"_s}));

        // Picking a question takes the invitation off the board.
        holder.setState(BeamerControlHolder::TitleScreen);
        w->refresh();
        QVERIFY(!holder.invitation);
        QVERIFY(!w->beamerButton->isChecked());

        // The end: the tally of the file, and the guests' pages say so.
        QTest::mouseClick(w->endButton, Qt::LeftButton);
        SurveyWindow *tally = f.window->fileActions().surveyWindow();
        QVERIFY(tally);
        QTRY_VERIFY(!tally->isLoading());
        QCOMPARE(tally->questionCount(), 2);
        QCOMPARE(summary(tally->currentModel()),
                 (QStringList{u"Sekt=1"_s, u"torte=1"_s, u"Kuchen=1"_s}));
        QVERIFY(guests.back()->waitFor(
            u"document.getElementById('status').textContent.includes('beendet')"_s, 15000));

        // The top answers go into the set, ready for the board.
        tally->showQuestion(1);
        QCOMPARE(summary(tally->currentModel()), (QStringList{u"Tanz=2"_s, u"Brautstrauß=1"_s}));
        QTest::mouseClick(tally->takeOverButton, Qt::LeftButton);
        QVERIFY(!f.app->questions.isEmpty());
        const QuestionPtr taken = f.app->questions.constLast();
        QCOMPARE(taken->Caption(), u"Was darf auf keiner Hochzeit fehlen?"_s);
        QCOMPARE(taken->answers().size(), 2);
        QCOMPARE(taken->answers(0)->caption, u"Tanz"_s);
    }

    // A survey a crash left open goes on in the window with its answers,
    // on the address the phones knew, and its guests can still change
    // their own answers.
    void aSurveyLeftOpenGoesOn()
    {
        ConsoleFixture f;
        const QString folder = QFileInfo(f.app->filePath()).absolutePath();
        const TestGuest anna = TestGuest::make();
        {
            LiveSurvey survey(folder, {u"Was gibt es zu essen?"_s});
            survey.setDoor(u"127.0.0.1"_s, 0);
            survey.submit(anna.id, anna.secret, {u"Torte"_s}, [](LiveSurveyData::Outcome, bool) {});
            survey.waitUntilStored();
        }
        f.window->fileActions().openLiveSurvey(LiveSurvey::leftover(folder));
        LiveSurveyWindow *w = f.window->fileActions().liveSurveyWindow();
        QVERIFY(w && w->survey());
        QCOMPARE(summary(w->model(0)), QStringList{u"Torte=1"_s});
        QCOMPARE(w->phonesLabel->text(), u"1 Gast hat mitgemacht"_s);
        QCOMPARE(w->server()->pageUrl().host(), u"127.0.0.1"_s);
        const QByteArray reply =
            exchangeFrom(QHostAddress::LocalHost, w->server()->port(),
                         postRequest(anna.body(w->survey()->data().surveyId, {u"Suppe"_s})));
        QCOMPARE(statusOf(reply), "200");
        QTRY_COMPARE(summary(w->model(0)), QStringList{u"Suppe=1"_s});
        ModalAnswerer answerer;
        QTest::mouseClick(w->endButton, Qt::LeftButton);
        QVERIFY(!LiveSurvey::leftover(folder));
    }

private:
};

QTEST_MAIN(tst_LiveSurveyBrowser)
#include "tst_livesurveybrowser.moc"
