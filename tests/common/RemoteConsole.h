#pragma once

#include "ConsoleFixture.h"
#include "LoopbackOnly.h"
#include "TestPhone.h"
#include "board/ui/BeamerWindow.h"
#include "play/RoundFile.h"
#include "play/ui/playControl.h"
#include "remote/RemoteKeep.h"
#include "remote/ui/RemoteWindow.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

// The console on "Spielen" with the board window open, its round kept in
// round.json, and the remote control on, listening on loopback only. A small
// set: "Erste" ×3 (30, 25, 10), "Zweite" ×1 (40, 30, 20, 10), "Dritte" ×2 (50).
// With a data folder given, the remote keeps its key and phones there, and
// `Start::Restore` starts as after a crash and "Wiederherstellen".
struct RemoteConsole
{
    enum class Start { Fresh, Restore };
    QTemporaryDir roundFolder;
    QString dataFolder;
    RoundFile roundFile{dataFolder.isEmpty() ? roundFolder.path() : dataFolder};
    std::unique_ptr<ConsoleFixture> f;
    MainWindow *w = nullptr;
    playControl *p = nullptr;
    RemoteWindow *remote = nullptr;

    explicit RemoteConsole(const QString &folder = {}, Start start = Start::Fresh)
        : dataFolder(folder)
    {
        roundFile.startRecording();
        ConsoleServices services;
        services.roundFile = &roundFile;
        if (!dataFolder.isEmpty())
            services.remoteKeepFile = RemoteKeep::filePath(dataFolder);
        services.remoteAddresses = loopbackOnly;
        f = std::make_unique<ConsoleFixture>(QByteArray(), services);
        w = f->window;
        p = w->playControl1;
        const QList<std::tuple<QString, qint64, QList<qint64>>> set = {
            {QStringLiteral("Erste"), 3, {30, 25, 10}},
            {QStringLiteral("Zweite"), 1, {40, 30, 20, 10}},
            {QStringLiteral("Dritte"), 2, {50}}};
        f->app->questions.clear();
        for (const auto &[caption, multiplier, amounts] : set) {
            auto q = std::make_shared<Question>();
            q->setCaption(caption);
            q->setPointModifier(multiplier);
            for (qint64 a : amounts)
                q->answer(caption + QStringLiteral(" ") + QString::number(a), a);
            f->app->questions.append(q);
        }
        w->QuestionsDataChanged();
        if (start == Start::Restore) {
            w->resumeShow();
            remote = w->remoteWindow();
            return;
        }
        w->playOpenWindow_Action();
        w->mainPanel->setCurrentIndex(1);
        remote = w->openRemote();
    }

    ~RemoteConsole() { roundFile.finish(); }

    static inline const QString admitButton = QStringLiteral("Zulassen (Alt+Z)");

    QUrl page() const { return remote->server().pageUrl(); }
    BeamerControlHolder &holder() const { return *f->app->beamerControlHolder(); }
    QByteArray roundBytes() const { return readFile(roundFile.filePath()); }

    // The question at the console about the phone that asks last; the host
    // clicks `button` ("Zulassen (Alt+Z)" or "&Ablehnen") when given.
    QMessageBox *question(const QString &button = {})
    {
        QMessageBox *box = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                const auto boxes =
                    w->findChildren<QMessageBox *>(QStringLiteral("pairingQuestion"));
                box = boxes.isEmpty() ? nullptr : boxes.last();
                return box && box->isVisible();
            },
            15000);
        if (box && !button.isEmpty()) {
            for (QAbstractButton *b : box->buttons()) {
                if (b->text() == button) {
                    b->click();
                    return nullptr;
                }
            }
        }
        return box;
    }

    // A phone paired and let in at the console.
    std::unique_ptr<TestPhone> admittedPhone()
    {
        auto phone = std::make_unique<TestPhone>(page());
        if (!phone->open() || !phone->pair())
            return nullptr;
        question(admitButton);
        if (phone->next(QStringLiteral("welcome")).isEmpty())
            return nullptr;
        return phone;
    }
};
