#pragma once

#include "board/Sound.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class MainWindow;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScreen;
class QVBoxLayout;

// The window for the minutes before the guests arrive: which screen is the
// projector, does the board fit it, is the sound on and how loud, which
// texts the board shortens. Changes nothing of the round or the question
// set; the test picture ends when the window closes.
class TechnikCheck : public QWidget
{
    Q_OBJECT

public:
    static constexpr int screensShownMs = 5000;
    static constexpr int meterIntervalMs = 50;
    static constexpr int longestCueMs = 20000;

    explicit TechnikCheck(MainWindow &console, QWidget *parent = nullptr);
    ~TechnikCheck() override;

    // "Bildschirme zeigen": a big number, the name and the resolution on
    // every screen, for a few seconds.
    void showScreens();
    void hideScreens();
    const QList<QPointer<QWidget>> &screenLabels() const { return mscreenLabels; }

    // "Testbild": the board window (opened if need be) shows the test
    // picture until it is pressed again or this window closes.
    void setTestPicture(bool on);

    // "Ton prüfen": each cue once, one after the other, at the volume of
    // the play panel's slider; the meter shows what is being played.
    void playCues();
    void stopCues();
    bool playsCues() const { return mcue >= 0; }
    // Advances the cue sequence and the meter (the timer calls it).
    void meterTick();

    // "Gekürzte Texte": the answers the board cuts at its present size.
    void refreshCutTexts();

    // "Beamer auf Bildschirm N „Name“ (B × H), Vollbild", one per connected screen.
    void beamerFullScreenOn(QScreen *screen);
    void rebuildScreenButtons();

    QPushButton *screensButton;
    QPushButton *testPictureButton;
    QPushButton *soundButton;
    QLabel *soundLabel;
    QProgressBar *levelMeter;
    QLabel *cutTextsLabel;
    QListWidget *cutTextsList;
    QList<QPushButton *> screenButtons;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Cue
    {
        QString name;
        std::shared_ptr<Sound> sound;
    };
    void startCue(int index);

    MainWindow &mconsole;
    QList<QPointer<QWidget>> mscreenLabels;
    QTimer mscreensTimer;
    QTimer mmeterTimer;
    QList<Cue> mcues;
    int mcue = -1;
    QElapsedTimer mcueClock;
    QVBoxLayout *mscreenButtonsBox;
};
