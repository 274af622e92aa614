/*
 * A tool window for checking the show's equipment before a round. It puts numbered signs on every
 * screen, puts the board fullscreen on a chosen screen, and toggles a test picture on the board
 * and its console copy. It also plays three cues in turn with a level meter and lists the answers
 * the board shortens at its present size. Every action goes through the MainWindow it is given,
 * which opens the board window when needed. A single-shot timer hides the signs and a repeating
 * one samples the level and advances the cues; closing stops the sound, removes the signs and ends
 * the test picture.
 */
#include "TechnikCheck.h"

#include "MainWindow.h"
#include "board/ui/BeamerWindow.h"
#include "board/ui/beamerControl.h"
#include "common/ui/ScreenRoom.h"
#include "play/ui/playControl.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {
QString resolutionOf(const QScreen &screen)
{
    // QScreen::size is in logical pixels, so multiplying by devicePixelRatio gives device pixels;
    // for example 1280×720 at ratio 1.5 shows as 1920 × 1080.
    const QSize pixels = screen.size() * screen.devicePixelRatio();
    return u"%1 × %2"_s.arg(pixels.width()).arg(pixels.height());
}

// One screen's sign: its number big, its name and resolution beneath.
QWidget *screenSign(QScreen *screen, int number)
{
    // A parentless, frameless top-level window that stays on top and takes no focus, so a sign can
    // cover a screen without pulling keyboard input from the console. WA_DeleteOnClose frees it
    // when hideScreens closes it.
    auto *sign = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint |
                                          Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    sign->setAttribute(Qt::WA_DeleteOnClose);
    sign->setAttribute(Qt::WA_ShowWithoutActivating);
    sign->setObjectName(u"screenSign%1"_s.arg(number));
    QPalette palette = sign->palette();
    palette.setColor(QPalette::Window, QColor(8, 8, 8));
    palette.setColor(QPalette::WindowText, QColor(163, 169, 102));
    sign->setPalette(palette);
    sign->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(sign);
    // Font sizes follow the screen's height. For example, 1080 pixels gives a 360-pixel number and
    // 77-pixel name and resolution lines, and std::max keeps every line at least 8 pixels.
    const int height = screen->geometry().height();
    const auto line = [&](const QString &text, int pixels, const char *name) {
        auto *label = new QLabel(text, sign);
        label->setObjectName(QLatin1StringView(name));
        label->setAlignment(Qt::AlignCenter);
        QFont font = label->font();
        font.setPixelSize(std::max(pixels, 8));
        font.setBold(true);
        label->setFont(font);
        layout->addWidget(label);
    };
    line(QString::number(number), height / 3, "number");
    line(screen->name(), height / 14, "name");
    line(resolutionOf(*screen), height / 14, "resolution");
    sign->setGeometry(screen->geometry());
    sign->winId(); // a native window now, to place it on the screen
    // windowHandle() is null until winId() has made the native window, so the order of these two
    // lines matters.
    sign->windowHandle()->setScreen(screen);
    return sign;
}
} // namespace

TechnikCheck::TechnikCheck(MainWindow &console, QWidget *parent)
    : QWidget(parent, Qt::Window), mconsole(console)
{
    setWindowTitle(u"Technik-Check"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    // Escape goes through close(), so closeEvent's cleanup runs as for any other close.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    auto *layout = new QVBoxLayout(this);

    auto *screens = new QGroupBox(u"Bildschirme"_s, this);
    auto *screensLayout = new QVBoxLayout(screens);
    auto *row = new QHBoxLayout;
    screensButton = new QPushButton(u"Bildschirme zeigen"_s, screens);
    testPictureButton = new QPushButton(u"Testbild"_s, screens);
    // The button is checkable so its state mirrors whether the test picture is on; setTestPicture
    // keeps the two in step.
    testPictureButton->setCheckable(true);
    testPictureButton->setToolTip(
        u"Zeigt auf dem Beamer ein Testbild mit langen Antworten und einem Rahmen am Rand."_s);
    row->addWidget(screensButton);
    row->addWidget(testPictureButton);
    screensLayout->addLayout(row);
    mscreenButtonsBox = new QVBoxLayout;
    screensLayout->addLayout(mscreenButtonsBox);
    layout->addWidget(screens);

    auto *sound = new QGroupBox(u"Ton"_s, this);
    auto *soundLayout = new QHBoxLayout(sound);
    soundButton = new QPushButton(u"Ton prüfen"_s, sound);
    soundLabel = new QLabel(sound);
    soundLabel->setMinimumWidth(160);
    levelMeter = new QProgressBar(sound);
    levelMeter->setRange(0, 100);
    levelMeter->setValue(0);
    levelMeter->setTextVisible(false);
    soundLayout->addWidget(soundButton);
    soundLayout->addWidget(soundLabel);
    soundLayout->addWidget(levelMeter, 1);
    layout->addWidget(sound);

    auto *cuts = new QGroupBox(u"Gekürzte Texte"_s, this);
    auto *cutsLayout = new QVBoxLayout(cuts);
    cutTextsLabel = new QLabel(cuts);
    cutTextsLabel->setWordWrap(true);
    cutTextsList = new QListWidget(cuts);
    cutsLayout->addWidget(cutTextsLabel);
    cutsLayout->addWidget(cutTextsList);
    layout->addWidget(cuts, 1);

    connect(screensButton, &QPushButton::clicked, this, &TechnikCheck::showScreens);
    connect(testPictureButton, &QPushButton::toggled, this, &TechnikCheck::setTestPicture);
    // One button both starts and stops the cues, chosen by playsCues().
    connect(soundButton, &QPushButton::clicked, this, [this] {
        if (playsCues())
            stopCues();
        else
            playCues();
    });
    // The signs vanish screensShownMs (5 s) after showScreens. While cues play, the meter timer
    // fires every meterIntervalMs (50 ms).
    mscreensTimer.setSingleShot(true);
    mscreensTimer.setInterval(screensShownMs);
    connect(&mscreensTimer, &QTimer::timeout, this, &TechnikCheck::hideScreens);
    mmeterTimer.setInterval(meterIntervalMs);
    connect(&mmeterTimer, &QTimer::timeout, this, &TechnikCheck::meterTick);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &TechnikCheck::rebuildScreenButtons);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] {
        // Called before the screen is gone from the list.
        QTimer::singleShot(0, this, &TechnikCheck::rebuildScreenButtons);
    });

    // Built once here; showEvent recomputes the cut list again each time the window appears.
    rebuildScreenButtons();
    refreshCutTexts();
    resize(560, 520);
    ScreenRoom::keepOnScreen(this);
}

TechnikCheck::~TechnikCheck()
{
    // The signs have no parent, so they would outlive this window unless they are closed here.
    hideScreens();
}

void TechnikCheck::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The board may have changed size since the window was last shown, so the list is recomputed.
    refreshCutTexts();
}

void TechnikCheck::closeEvent(QCloseEvent *event)
{
    stopCues();
    hideScreens();
    // This also turns off the console copy and unchecks the button without emitting toggled again.
    setTestPicture(false);
    QWidget::closeEvent(event);
}

void TechnikCheck::showScreens()
{
    // The old signs are closed first, so pressing the button twice leaves one set and restarts the
    // timer.
    hideScreens();
    const auto screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        QWidget *sign = screenSign(screens.at(i), i + 1);
        sign->show();
        // Kept as QPointer, so a sign already closed reads as null in hideScreens.
        mscreenLabels.append(sign);
    }
    mscreensTimer.start();
}

void TechnikCheck::hideScreens()
{
    mscreensTimer.stop();
    for (const QPointer<QWidget> &sign : std::as_const(mscreenLabels)) {
        if (sign)
            sign->close();
    }
    mscreenLabels.clear();
}

void TechnikCheck::setTestPicture(bool on)
{
    BeamerWindow *board = mconsole.beamerWindow();
    // Only switching the picture on opens a missing board window; switching it off never opens
    // one.
    if (on && !board) {
        mconsole.playOpenWindow_Action();
        board = mconsole.beamerWindow();
    }
    if (board)
        board->beamerControl1->beamerCanvas->setTestPicture(on);
    // The console's copy of the board shows what the projector shows.
    mconsole.playControl1->beamerControl1->beamerCanvas->setTestPicture(on && board);
    // The button follows `on`. QSignalBlocker keeps setChecked from emitting toggled, which would
    // call this method again.
    if (testPictureButton->isChecked() != on) {
        const QSignalBlocker quiet(testPictureButton);
        testPictureButton->setChecked(on);
    }
}

void TechnikCheck::playCues()
{
    // A sequence already running is stopped and cleared, so a second start begins again at the
    // first cue.
    stopCues();
    playControl &panel = *mconsole.playControl1;
    // The three cues play in this fixed order. An entry whose sound is null is skipped by
    // startCue.
    mcues = {{u"Intro"_s, panel.Far_Away_Sting()},
             {u"Falsche Antwort"_s, panel.FA_Wrong_Way_1_1()},
             {u"Richtige Antwort"_s, panel.LQ_Correct_Answer_01()}};
    soundButton->setText(u"Ton anhalten"_s);
    mmeterTimer.start();
    startCue(0);
}

void TechnikCheck::startCue(int index)
{
    mcue = index;
    // This searches forward from index for the first cue with a sound; for example, with cue 1
    // missing, startCue(1) plays cue 2.
    while (mcue < mcues.size() && !mcues.at(mcue).sound) {
        ++mcue; // a missing file stays silent, as in the show
    }
    // Past the last cue the sequence ends as if stop were pressed, which resets the button, label
    // and meter.
    if (mcue >= mcues.size()) {
        stopCues();
        return;
    }
    const Cue &cue = mcues.at(mcue);
    // The volume is read as each cue starts, so moving the slider between cues takes effect on the
    // next one.
    const int volume = mconsole.playControl1->volumeSlider->value();
    soundLabel->setText(u"%1 (Lautstärke %2)"_s.arg(cue.name).arg(volume));
    if (cue.sound->isPlaying())
        cue.sound->stop();
    cue.sound->setVolume(volume);
    cue.sound->play();
    // This times the cue for meterTick's longestCueMs limit.
    mcueClock.start();
}

void TechnikCheck::stopCues()
{
    // Bounds are checked because stopCues also runs when nothing plays, as from closeEvent with
    // mcue at -1.
    if (mcue >= 0 && mcue < mcues.size() && mcues.at(mcue).sound)
        mcues.at(mcue).sound->stop();
    // playsCues() reads -1 as idle.
    mcue = -1;
    mcues.clear();
    mmeterTimer.stop();
    levelMeter->setValue(0);
    soundLabel->clear();
    soundButton->setText(u"Ton prüfen"_s);
}

void TechnikCheck::meterTick()
{
    // A tick that comes when no cue is current does nothing.
    if (mcue < 0 || mcue >= mcues.size())
        return;
    const std::shared_ptr<Sound> &sound = mcues.at(mcue).sound;
    const double level = sound->outputLevel();
    // A negative level means the sound reports none, so the meter is greyed and shows 0. Otherwise
    // the level is clamped to 0..1 and scaled; for example 0.427 shows as 43.
    levelMeter->setEnabled(level >= 0);
    levelMeter->setValue(level >= 0 ? int(std::lround(std::clamp(level, 0.0, 1.0) * 100)) : 0);
    // A cue moves on when its sound ends or after longestCueMs (20 s), so a long file does not
    // hold up the check.
    if (!sound->isPlaying() || mcueClock.elapsed() > longestCueMs) {
        sound->stop();
        startCue(mcue + 1);
    }
}

void TechnikCheck::refreshCutTexts()
{
    CutTexts &cuts = mconsole.cutTexts();
    // The cuts depend on the board's present size, so CutTexts is told it before being asked. The
    // label then shows the size as CutTexts holds it.
    cuts.setBoardSize(mconsole.boardSize());
    const QSize board = cuts.boardSize();
    const QList<CutTexts::Cut> found = cuts.cutsIn(App::instance()->questions);
    cutTextsList->clear();
    for (const CutTexts::Cut &cut : found) {
        auto *item = new QListWidgetItem(u"%1 — „%2“"_s.arg(cut.question->Caption(), cut.shown),
                                         cutTextsList);
        // The host's text, not markup.
        item->setToolTip(
            Qt::convertFromPlainText(u"Ganze Antwort: „%1“"_s.arg(cut.answer->caption)));
    }
    const QString size = u"%1 × %2"_s.arg(board.width()).arg(board.height());
    // Three wordings by count: none, one, or for example 4, which gives "werden 4 Antworten
    // gekürzt".
    cutTextsLabel->setText(
        found.isEmpty()     ? u"Bei %1 wird keine Antwort gekürzt."_s.arg(size)
        : found.size() == 1 ? u"Bei %1 wird eine Antwort gekürzt:"_s.arg(size)
                            : u"Bei %1 werden %2 Antworten gekürzt:"_s.arg(size).arg(found.size()));
}

void TechnikCheck::beamerFullScreenOn(QScreen *screen)
{
    // If the board window still cannot be had after the attempt to open it, the click does
    // nothing.
    if (!mconsole.beamerWindow())
        mconsole.playOpenWindow_Action();
    if (BeamerWindow *board = mconsole.beamerWindow())
        board->showFullScreenOn(screen);
}

void TechnikCheck::rebuildScreenButtons()
{
    // Every button is deleted and rebuilt from the present screen list, so button N matches sign N
    // from showScreens.
    qDeleteAll(screenButtons);
    screenButtons.clear();
    const auto screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        QScreen *screen = screens.at(i);
        // The number of its sign, and the name the board's menu and the
        // note about a missing screen use.
        auto *button =
            new QPushButton(u"Beamer auf Bildschirm %1 „%2“ (%3), Vollbild"_s.arg(i + 1).arg(
                                screen->name(), resolutionOf(*screen)),
                            this);
        button->setToolTip(u"%1 (%2)"_s.arg(screen->name(), resolutionOf(*screen)));
        // A screen that changes its resolution is shown anew.
        connect(screen, &QScreen::geometryChanged, button,
                [this] { QTimer::singleShot(0, this, &TechnikCheck::rebuildScreenButtons); });
        // The screen is held as a QPointer, so a screen removed before the next rebuild reaches
        // beamerFullScreenOn as null.
        connect(button, &QPushButton::clicked, this,
                [this, screen = QPointer<QScreen>(screen)] { beamerFullScreenOn(screen); });
        mscreenButtonsBox->addWidget(button);
        screenButtons.append(button);
    }
}
