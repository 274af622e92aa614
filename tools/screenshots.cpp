// Writes pictures of the board in every mode and of the console, for the
// README and for looking at changes. With --desktop it shows the real
// windows and photographs the whole screen (run it under xvfb-run). With
// --remote: the remote control's window and the phone page in chromium.
// --live-survey: the guests' page in chromium and the invitation on the
// board, on the example address of the guide; run it in a network namespace
// of its own that has that address (tools/screenshots.sh does).
#include "BoardScenes.h"
#include "Chromium.h"
#include "GuestPage.h"
#include "board/BoardRenderer.h"
#include "board/Sound.h"
#include "board/ui/BeamerWindow.h"
#include "common/ui/TWListbox.h"
#include "console/German.h"
#include "console/ui/HelpWindow.h"
#include "console/ui/MainWindow.h"
#include "console/ui/QuestionFileActions.h"
#include "console/ui/TechnikCheck.h"
#include "play/ui/playControl.h"
#include "questions/App.h"
#include "remote/ui/RemoteWindow.h"
#include "survey/GuestServer.h"
#include "survey/SurveyModel.h"
#include "survey/ui/LiveSurveyWindow.h"
#include "survey/ui/SurveyWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {
class SilentSounds : public SoundLibrary
{
public:
    std::shared_ptr<Sound> open(const QString &) override { return nullptr; }
};

bool save(const QImage &image, const QString &file)
{
    std::printf("%s\n", qPrintable(file));
    return image.save(file);
}

void settle(int ms = 300)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool boardPictures(const QString &folder)
{
    for (const auto &[name, setUp] : BoardScenes::all()) {
        BeamerControlHolder holder;
        setUp(holder);
        QImage image(1920, 1080, QImage::Format_RGB32);
        QPainter painter(&image);
        BoardRenderer().paint(painter, holder, image.width(), image.height());
        painter.end();
        if (!save(image, folder + QStringLiteral("/board-") + QString::fromLatin1(name) +
                             QStringLiteral(".png")))
            return false;
    }
    QImage picture(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&picture);
    BoardRenderer().paintTestPicture(painter, picture.width(), picture.height());
    painter.end();
    return save(picture, folder + QStringLiteral("/board-testpicture.png"));
}

// Starts the console as main() does, at the top left of the screen.
MainWindow *showConsole(App &app, SoundLibrary &sounds)
{
    MainWindow *window = nullptr;
    ConsoleServices services{&sounds, nullptr, {}, {}};
    // The remote control listens on this machine only.
    services.remoteAddresses = [] {
        NetworkChoice::Address loopback;
        loopback.address = QHostAddress::LocalHost;
        loopback.interfaceName = QStringLiteral("lo");
        loopback.label = QStringLiteral("127.0.0.1 – nur dieser Rechner (Beispiel)");
        return QList<NetworkChoice::Address>{loopback};
    };
    app.Event_Open([&] {
        window = new MainWindow(services);
        return window;
    });
    window->move(0, 0);
    return window;
}

// The console with the default set, a question selected, then a round in
// play with the board window open.
bool consolePictures(const QString &folder, bool desktop)
{
    QTemporaryDir data;
    App app(data.path());
    SilentSounds sounds;
    MainWindow *window = showConsole(app, sounds);
    window->prepareQuestions->setSelectedRow(1);
    settle();
    bool ok =
        desktop || save(window->grab().toImage(), folder + QStringLiteral("/console-prepare.png"));

    // A question whose answers the board would cut, marked in the lists,
    // and the pre-show check listing them.
    auto wordy = std::make_shared<Question>();
    wordy->setCaption(QStringLiteral("Was gehört unbedingt auf eine Hochzeit?"));
    wordy->answer(QStringLiteral("Torte"), 38);
    wordy->answer(QStringLiteral("Blumen / Sträuße für die Brautmutter und alle Tanten"), 27);
    wordy->answer(QStringLiteral("Reden der Trauzeugen und der besten Freunde des Paares"), 16);
    wordy->answer(QStringLiteral("Musik"), 12);
    app.questions.prepend(wordy);
    app.QuestionsChanged();
    window->prepareQuestions->setSelectedRow(0);
    settle();
    if (!desktop) {
        ok = ok && save(window->grab().toImage(), folder + QStringLiteral("/console-flagged.png"));
        TechnikCheck *check = window->openTechnikCheck();
        settle();
        ok = ok && save(check->grab().toImage(), folder + QStringLiteral("/technik-check.png"));
        check->close();
    }
    app.questions.removeFirst();
    app.QuestionsChanged();
    window->prepareQuestions->setSelectedRow(1);

    window->mainPanel->setCurrentIndex(1);
    window->playOpenWindow_Action();
    BeamerWindow *board = window->beamerWindow();
    board->move(window->width() + 20, 0);
    playControl &panel = *window->playControl1;
    panel.questionsListbox->setSelectedRow(1);
    panel.questionSelectionChanged(1, 2);
    panel.questionsListbox->rows()->setCellCheck(1, true);
    panel.questionSelectionChanged(1, 2);
    panel.answerShowTimer_Action();
    for (int row : {0, 2}) {
        panel.answersListbox->rows()->setCellCheck(row, true);
        panel.answerSelectionChanged(row, 2);
    }
    panel.setLeftPoints(120);
    panel.leftWrongButton_Action();
    settle();
    if (desktop) {
        ok = save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                  folder + QStringLiteral("/desktop.png"));
    } else {
        ok = ok && save(window->grab().toImage(), folder + QStringLiteral("/console-play.png")) &&
             save(board->grab().toImage(), folder + QStringLiteral("/board-window.png"));
    }
    // Deleted without closing: a round in play would ask first.
    delete window;
    return ok;
}

// The phone as remote control: the window with the QR code, and the phone
// page in headless chromium, let in at the console, with a round in play.
// With --desktop the windows stand on the screen beside the phone's picture.
bool remotePictures(const QString &folder, bool desktop)
{
    QTemporaryDir data;
    App app(data.path());
    SilentSounds sounds;
    MainWindow *window = showConsole(app, sounds);
    window->mainPanel->setCurrentIndex(1);
    window->playOpenWindow_Action();
    window->beamerWindow()->setGeometry(window->width() + 20, 0, 640, 360);
    RemoteWindow *remote = window->openRemote();
    remote->move(window->width() + 20, 420);
    settle();
    bool ok =
        desktop || save(remote->grab().toImage(), folder + QStringLiteral("/remote-window.png"));

    Chromium browser;
    if (!browser.error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(browser.error()));
        return false;
    }
    auto phone = browser.newPage({390, 844}, 1);
    phone->navigate(remote->server().pageUrl().toString());
    QMessageBox *question = nullptr;
    QElapsedTimer waited;
    waited.start();
    while (!question && waited.elapsed() < 30000) {
        settle(50);
        question = window->findChild<QMessageBox *>(QStringLiteral("pairingQuestion"));
    }
    if (!question)
        return false;
    settle();
    if (!desktop)
        ok =
            ok && save(question->grab().toImage(), folder + QStringLiteral("/remote-question.png"));
    question->buttons().constFirst()->click(); // "Zulassen"
    if (!phone->waitFor(QStringLiteral("document.body.dataset.connection === 'connected'")))
        return false;

    playControl &panel = *window->playControl1;
    panel.round().runPick(1);
    panel.answerShowTimer_Action();
    phone->tap(QStringLiteral("#answers .answer[data-row='0']"));
    phone->waitFor(QStringLiteral("document.querySelector('#answers .answer.visible')"));
    panel.leftPointsAdd_Action();
    phone->tap(QStringLiteral("#answers .answer[data-row='2']"));
    phone->tap(QStringLiteral("[data-do='wrongRight']"));
    phone->waitFor(QStringLiteral("document.querySelectorAll('#rightCrosses i.lit').length === 1"));
    phone->evaluate(QStringLiteral("window.scrollTo(0, 0)"));
    settle();
    ok = ok && save(phone->screenshot(), folder + QStringLiteral("/remote-phone.png"));
    if (desktop) {
        settle();
        ok = ok && save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                        folder + QStringLiteral("/remote-desktop.png"));
    }
    phone.reset();
    delete window;
    return ok;
}

// The live survey as the guide shows it: three guests answer on their
// phones, and the board invites the rest. The door opens on an address as a
// laptop gets it in a venue's network, which only the tool's own network
// namespace has: nothing leaves the machine.
bool liveSurveyPictures(const QString &folder)
{
    const QHostAddress example(QStringLiteral("192.168.178.23"));
    if (!QNetworkInterface::allAddresses().contains(example)) {
        std::fprintf(stderr,
                     "%s is not an address here: run this in a network namespace "
                     "that has it (see tools/screenshots.sh)\n",
                     qPrintable(example.toString()));
        return false;
    }
    QTemporaryDir data;
    BeamerControlHolder holder;
    LiveSurveyWindow window(data.path(), &holder, {});
    if (!window.startSurvey({QStringLiteral("Was darf auf keiner Hochzeit fehlen?"),
                             QStringLiteral("Wohin geht die Hochzeitsreise?")},
                            example, 8080))
        return false;
    window.beamerButton_Action();
    Chromium browser(example.toString());
    if (!browser.error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(browser.error()));
        return false;
    }
    const QList<QStringList> sent = {{QStringLiteral("Torte"), QStringLiteral("Italien")},
                                     {QStringLiteral("Tanz"), QStringLiteral("Mallorca")},
                                     {QStringLiteral("Musik"), QStringLiteral("Italien")}};
    std::vector<std::unique_ptr<ChromiumPage>> guests;
    for (const QStringList &answers : sent) {
        guests.push_back(browser.newPage({360, 740}));
        guests.back()->navigate(window.server()->pageUrl().toString());
        if (!guests.back()->waitFor(
                QStringLiteral("document.querySelectorAll('#questions input').length === 2")) ||
            !answerOnPage(*guests.back(), answers))
            return false;
    }
    QElapsedTimer waited;
    waited.start();
    while (window.survey()->data().guests.size() < sent.size() && waited.elapsed() < 10000)
        settle(50);
    window.refresh();
    bool ok =
        save(guests.front()->screenshot(), folder + QStringLiteral("/live-umfrage-handy.png"));
    QImage board(1280, 720, QImage::Format_RGB32);
    QPainter painter(&board);
    BoardRenderer().paint(painter, holder, board.width(), board.height());
    painter.end();
    ok = ok && save(board, folder + QStringLiteral("/live-umfrage-beamer.png"));
    return ok;
}

// Puts question `row` on the board and uncovers all of its answers.
void playQuestion(playControl &panel, int row)
{
    panel.questionsListbox->setSelectedRow(row);
    panel.questionSelectionChanged(row, 2);
    panel.questionsListbox->rows()->setCellCheck(row, true);
    panel.questionSelectionChanged(row, 2);
    panel.answerShowTimer_Action();
    for (int answer = 0; answer < panel.answersListbox->rowCount(); ++answer) {
        panel.answersListbox->rows()->setCellCheck(answer, true);
        panel.answerSelectionChanged(answer, 2);
    }
}

// Selects the groups with these captions in the survey window.
void selectGroups(SurveyWindow &survey, const QStringList &captions)
{
    survey.groupsView->clearSelection();
    const auto &groups = survey.currentModel()->groups();
    for (qsizetype row = 0; row < groups.size(); ++row) {
        if (captions.contains(groups.at(row).caption))
            survey.groupsView->selectionModel()->select(survey.currentModel()->index(int(row), 0),
                                                        QItemSelectionModel::Select |
                                                            QItemSelectionModel::Rows);
    }
}

// Loads a survey file as the window does, away from it, and waits for the
// outcome: true when questions were added.
bool loadSurveyFile(SurveyWindow &survey, const QString &csv)
{
    bool added = false;
    QEventLoop loop;
    QObject::connect(&survey, &SurveyWindow::csvFileLoaded, &loop, [&](bool a) {
        added = a;
        loop.quit();
    });
    if (!survey.loadCsvFile(csv))
        return false;
    loop.exec();
    return added;
}

// A form export of 40 guests through "Umfrage auswerten…" into three
// questions, each then played on the board. Without --desktop: the survey
// window for the README; with it: the screen at each step.
bool surveyPictures(const QString &folder, const QString &csv, bool desktop)
{
    QTemporaryDir data;
    App app(data.path());
    QFile empty(app.filePath());
    QDir().mkpath(data.path());
    if (empty.open(QIODevice::WriteOnly))
        empty.write(R"({"questions":[]})");
    empty.close();
    SilentSounds sounds;
    MainWindow *window = showConsole(app, sounds);
    window->fileActions().openSurvey();
    SurveyWindow &survey = *window->fileActions().surveyWindow();
    survey.move(60, 40);
    if (!loadSurveyFile(survey, csv))
        return false;
    const auto screen = [&](const char *name) {
        settle();
        const QString file = folder + QStringLiteral("/survey-") + QString::fromLatin1(name) +
                             QStringLiteral(".png");
        return desktop ? save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), file)
                       : save(survey.grab().toImage(), file);
    };

    const QList<std::pair<QString, QList<QStringList>>> decisions = {
        {QStringLiteral("das man auf einer Hochzeit isst"),
         {{QStringLiteral("Torte"), QStringLiteral("Hochzeitstorte")},
          {QStringLiteral("Buffet"), QStringLiteral("Büfett")}}},
        {QStringLiteral("das man auf einer Hochzeit trinkt"),
         {{QStringLiteral("Sekt"), QStringLiteral("Champagner")},
          {QStringLiteral("Wein"), QStringLiteral("Rotwein")}}},
        {QStringLiteral("das ein Brautpaar geschenkt bekommt"),
         {{QStringLiteral("Geld"), QStringLiteral("Bargeld")},
          {QStringLiteral("Reise"), QStringLiteral("Hochzeitsreise")}}},
    };
    const QStringList ignored = {QStringLiteral("weiß nicht"), QStringLiteral("keine Ahnung")};
    bool ok = true;
    int step = 0;
    for (const auto &[text, merges] : decisions) {
        survey.questionTextField->setText(text);
        for (const QStringList &merge : merges) {
            selectGroups(survey, merge);
            survey.mergeButton_Action();
            if (QWidget *editor = QApplication::focusWidget())
                editor->clearFocus(); // closes the caption editor
        }
        selectGroups(survey, ignored);
        if (!survey.groupsView->selectionModel()->selectedRows().isEmpty())
            survey.ignoreButton_Action();
        survey.scaleCheckBox->setChecked(true);
        survey.pointModifierBox->setValue(step + 1);
        if (step == 0 || desktop)
            ok = ok && screen(step == 0 ? "window" : step == 1 ? "second" : "third");
        survey.takeOverButton_Action();
        ++step;
    }
    if (desktop) {
        survey.close();
        window->mainPanel->setCurrentIndex(1);
        window->playOpenWindow_Action();
        BeamerWindow *board = window->beamerWindow();
        board->move(window->width() + 20, 0);
        for (int row = 0; row < 3; ++row) {
            playQuestion(*window->playControl1, row);
            ok = ok && screen(QByteArray("board-" + QByteArray::number(row + 1)).constData());
            // The open points go to a team before the next question.
            if (row % 2 == 0)
                window->playControl1->leftPointsAdd_Action();
            else
                window->playControl1->rightPointsAdd_Action();
        }
    }
    // Deleted without closing: a round in play would ask first.
    delete window;
    return ok && app.questions.size() == 3;
}
// The console with the guide opened over it (F1), on whatever screen Xvfb
// gives; then the guide made narrow. Run with --desktop.
bool guidePictures(const QString &folder)
{
    QTemporaryDir data;
    App app(data.path());
    SilentSounds sounds;
    MainWindow *window = showConsole(app, sounds);
    window->activateWindow();
    settle();
    showGuide();
    settle(800);
    bool ok = save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                   folder + QStringLiteral("/guide-desktop.png"));
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *help = qobject_cast<HelpWindow *>(w)) {
            help->resize(520, help->height());
            settle(500);
            ok = ok && save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                            folder + QStringLiteral("/guide-narrow.png"));
            help->close();
        }
    }
    delete window;
    return ok;
}

// A file loaded into "Umfrage auswerten…" as the host loads it: the screen
// with the window, or with the message the host is shown (which is then
// answered). Run with --desktop.
bool surveyLoadPicture(const QString &folder, const QString &csv)
{
    QTemporaryDir data;
    App app(data.path());
    SilentSounds sounds;
    MainWindow *window = showConsole(app, sounds);
    window->fileActions().openSurvey();
    SurveyWindow &survey = *window->fileActions().surveyWindow();
    survey.move(60, 40);
    settle();
    const QString file = folder + QStringLiteral("/survey-load-") + QFileInfo(csv).baseName() +
                         QStringLiteral(".png");
    bool boxShown = false;
    QTimer answer;
    answer.setInterval(200);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            answer.stop();
            settle();
            boxShown = save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), file);
            box->accept();
        }
    });
    answer.start();
    QElapsedTimer timer;
    timer.start();
    const bool loaded = loadSurveyFile(survey, csv);
    std::printf("loaded %d, %lld ms, %lld questions\n", int(loaded), timer.elapsed(),
                qlonglong(survey.questionCount()));
    bool ok = boxShown;
    if (!boxShown) {
        settle();
        ok = save(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), file);
    }
    delete window;
    return ok;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    installGermanTranslations();
    const QStringList args = QApplication::arguments();
    const bool desktop = args.contains(QStringLiteral("--desktop"));
    const QString surveyFlag = QStringLiteral("--survey=");
    QString surveyCsv;
    for (const QString &arg : args) {
        if (arg.startsWith(surveyFlag))
            surveyCsv = arg.mid(surveyFlag.size());
    }
    const QString folder = args.size() > 1 && !args.last().startsWith(u'-')
                               ? args.last()
                               : QStringLiteral("screenshots");
    QDir().mkpath(folder);
    if (args.contains(QStringLiteral("--guide")))
        return guidePictures(folder) ? 0 : 1;
    const QString loadFlag = QStringLiteral("--load-survey=");
    for (const QString &arg : args) {
        if (arg.startsWith(loadFlag))
            return surveyLoadPicture(folder, arg.mid(loadFlag.size())) ? 0 : 1;
    }
    if (args.contains(QStringLiteral("--remote")))
        return remotePictures(folder, desktop) ? 0 : 1;
    if (args.contains(QStringLiteral("--live-survey")))
        return liveSurveyPictures(folder) ? 0 : 1;
    if (!surveyCsv.isEmpty())
        return surveyPictures(folder, surveyCsv, desktop) ? 0 : 1;
    if (desktop)
        return consolePictures(folder, true) ? 0 : 1;
    return boardPictures(folder) && consolePictures(folder, false) ? 0 : 1;
}
