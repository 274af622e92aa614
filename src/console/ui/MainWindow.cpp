// The console window: its tabs and controls, the layout, the refresh after
// every change, the game names and the board window.
#include "MainWindow.h"

#include "MainMenuBar.h"
#include "QuestionFileActions.h"
#include "Quitting.h"
#include "SaveWarningBar.h"
#include "TechnikCheck.h"
#include "board/BeamerControlHolder.h"
#include "board/KeptBoardPlace.h"
#include "board/ui/BeamerWindow.h"
#include "common/ui/MessageBox.h"
#include "common/ui/ScreenRoom.h"
#include "common/ui/TWListbox.h"
#include "console/WindowBeside.h"
#include "play/RoundFile.h"
#include "play/ui/playControl.h"
#include "questions/RowTexts.h"
#include "remote/RemoteKeep.h"
#include "remote/ui/RemoteWindow.h"
#include "update/UpdateCheck.h"
#include "update/ui/UpdateWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

using enum Anchors::Edge;

namespace {
void named(QWidget *widget, const char *name)
{
    widget->setObjectName(QLatin1StringView(name));
}
} // namespace

// The order of construction matters: Layout makes the central widget that every control is placed
// in, createControls builds the controls with their first values, connectHandlers wires them, and
// Event_Open then fills them from the App's questions and game names.
MainWindow::MainWindow(const ConsoleServices &services, QWidget *parent)
    : QMainWindow(parent), mservices(services)
{
    Layout();
    createControls();
    connectHandlers(); // only after the initial values: creating raises no changes
    Event_Open();
}

// Both are QPointers, so a window that is already gone reads as null here, and deleting null does
// nothing. The board window is made without a parent, so nothing else deletes it with the console.
MainWindow::~MainWindow()
{
    delete mremoteWindow; // before the play panel it follows
    delete mbeamerWindow; // the board shows the set and the round of this console
}

// Resizing to the design size plus the menu bar's height leaves the central widget at the design
// size. For example, with a menu bar 24 high the window becomes 1050 by 652. The central widget's
// minimum of 900 by 490 is what fitOnScreen may shrink later.
void MainWindow::Layout()
{
    setMenuBar(MainMenuBar::shared());
    setWindowTitle(u"Regiemonitor"_s);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    auto *content = new QWidget(this);
    content->setMinimumSize(900, 490);
    content->setMaximumSize(32000, 32000);
    setCentralWidget(content);
    resize(designSize.width(), designSize.height() + menuBar()->sizeHint().height());
}

// An empty room leaves the window at its design size. boundedTo takes the smaller value in each
// dimension. For example, a room of 800 by 600 with a 24-high menu lowers the minimum from 900 by
// 490 to 800 by 490, so that fit can make the window small enough.
void MainWindow::fitOnScreen(const QScreen *screen)
{
    const QRect room = ScreenRoom::forContent(screen);
    if (room.isEmpty())
        return;
    const int menu = menuBar()->sizeHint().height();
    QWidget *content = centralWidget();
    content->setMinimumSize(content->minimumSize().boundedTo(room.size() - QSize(0, menu)));
    ScreenRoom::fit(this, {designSize.width(), designSize.height() + menu}, screen);
    ScreenRoom::keepOnScreen(this);
}

// Every control is registered with manchors, with its rectangle in the central widget's design
// coordinates and the edges it keeps to. updateUi later turns these into real positions.
void MainWindow::createControls()
{
    saveWarningBar = new SaveWarningBar(App::instance()->saveStatus(), this);
    addToolBar(Qt::TopToolBarArea, saveWarningBar);
    mfileActions = new QuestionFileActions(*this);

    QWidget *content = centralWidget();
    mainPanel = new QTabWidget(content);
    mainPanel->setObjectName(u"mainPanel"_s);
    mprepareTab = new QWidget;
    mprepareTab->setObjectName(u"prepareTab"_s);
    mplayTab = new QWidget;
    mplayTab->setObjectName(u"playTab"_s);
    mainPanel->addTab(mprepareTab, u"Vorbereiten"_s);
    mainPanel->addTab(mplayTab, u"Spielen"_s);
    mainPanel->setCurrentIndex(0);
    // Anchored on all four edges, the tabs grow with the window. The width of 1010 leaves a margin
    // of 20 on each side of the 1050 design width, and the bottom at 608 leaves the strip for the
    // key legend.
    manchors.add(mainPanel, {20, 20, 1010, 588}, L | T | R | B);
    createPrepareTab();
    createPlayTab();

    showCutTexts();
    // One line in the margin below the tabs.
    keyLegendLabel = new QLabel(content);
    named(keyLegendLabel, "keyLegendLabel");
    manchors.add(keyLegendLabel, {20, 608, 1010, 20}, L | R | B);
    updateKeyLegend();

    // The tabs lay out their pages late; place the controls again then.
    content->installEventFilter(this);
    mprepareTab->installEventFilter(this);
    mplayTab->installEventFilter(this);

    // Without a network manager updateCheckUrlConnection stays null. connectHandlers and
    // appUpdateCheck both test for that before using it.
    if (mservices.network)
        updateCheckUrlConnection = new UpdateCheck(*mservices.network, mservices.updateUrl, this);
}

// A button that is not autoDefault is not pressed by Enter typed in another field of the tab.
// Anchoring to left and top fixes only the start: updateUi moves the left of the question and
// answer buttons again.
QPushButton *MainWindow::addButton(const char *name, const QString &text, const QRect &rect,
                                   QWidget *tab)
{
    auto *button = new QPushButton(text, tab);
    named(button, name);
    button->setAutoDefault(false);
    manchors.add(button, rect, L | T);
    return button;
}

// Sizes are in points of the design, where a point is a pixel.
QLabel *MainWindow::addLabel(const char *name, const QString &text, const QRect &rect, int edges,
                             bool bold, int pointSize)
{
    // Every label made here belongs to "Vorbereiten", whatever control it describes.
    auto *label = new QLabel(text, mprepareTab);
    named(label, name);
    QFont font = label->font();
    font.setBold(bold);
    // The default pointSize of 0 keeps the size inherited from the widget's font.
    if (pointSize > 0)
        font.setPixelSize(pointSize);
    label->setFont(font);
    manchors.add(label, rect, edges);
    return label;
}

// The x positions given here are the design's. updateUi recomputes the left edges and widths of
// the lists, headings, buttons and name fields from the width of the tabs, so mainly the y
// positions and heights last.
void MainWindow::createPrepareTab()
{
    questionLabel = addLabel("questionLabel", u"Fragen"_s, {40, 50, 100, 40}, L | T, true, 20);
    // Rows can be moved inside the list by dragging, and a drop is handled by
    // prepareQuestions_DragReorderRows. Right clicks go through the custom context menu to
    // showContextMenu.
    prepareQuestions = new TWListbox({u"Frage"_s, u"Punktemultiplikator"_s}, -1, mprepareTab);
    named(prepareQuestions, "prepareQuestions");
    prepareQuestions->setToolTip(u"100 Leute haben wir gefragt …"_s);
    prepareQuestions->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    prepareQuestions->horizontalHeader()->setStretchLastSection(true);
    prepareQuestions->setColumnWidth(0, 300);
    prepareQuestions->setDragEnabled(true);
    prepareQuestions->setDragDropMode(QAbstractItemView::InternalMove);
    prepareQuestions->setDefaultDropAction(Qt::MoveAction);
    prepareQuestions->setDropIndicatorShown(true);
    prepareQuestions->setContextMenuPolicy(Qt::CustomContextMenu);
    // Anchored to the bottom, the list's height follows the window, while updateUi sets its width
    // to half the tabs minus 40.
    manchors.add(prepareQuestions, {40, 90, 478, 502}, L | T | B);
    questionDeleteButton =
        addButton("questionDeleteButton", u"Löschen"_s, {247, 59, 70, 20}, mprepareTab);
    questionEditButton =
        addButton("questionEditButton", u"Bearbeiten"_s, {329, 58, 85, 20}, mprepareTab);
    questionAddButton =
        addButton("questionAddButton", u"Hinzufügen"_s, {426, 58, 92, 20}, mprepareTab);
    questionAddButton->setToolTip(u"Frage hinzufügen"_s);

    answerLabel = addLabel("answerLabel", u"Antworten"_s, {538, 50, 109, 40}, L | T, true, 20);
    prepareAnswer = new TWListbox({u"Antwort"_s, u"Anzahl Leute"_s}, -1, mprepareTab);
    named(prepareAnswer, "prepareAnswer");
    prepareAnswer->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    prepareAnswer->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    prepareAnswer->setContextMenuPolicy(Qt::CustomContextMenu);
    // The answer list stops at 474 so that the sum, the survey button and both name fields fit
    // under it, in the same bottom-anchored strip.
    manchors.add(prepareAnswer, {538, 90, 472, 384}, L | T | B);
    answerDeleteButton =
        addButton("answerDeleteButton", u"Löschen"_s, {741, 59, 70, 20}, mprepareTab);
    answerEditButton =
        addButton("answerEditButton", u"Bearbeiten"_s, {823, 58, 85, 20}, mprepareTab);
    answerAddButton = addButton("answerAddButton", u"Hinzufügen"_s, {920, 59, 90, 20}, mprepareTab);

    answerAmountCountDescriptionLabel =
        addLabel("answerAmountCountDescriptionLabel", u"Summe der Leute:"_s, {538, 486, 128, 20},
                 L | B, true);
    // The "0" is shown only until Event_Open calls updateAnswerCountLabel.
    answerAmountCountLabel =
        addLabel("answerAmountCountLabel", u"0"_s, {667, 486, 100, 20}, L | B, false);
    // In the free space right of the sum, under the answer list.
    surveyButton = new QPushButton(u"Umfrage auswerten…"_s, mprepareTab);
    named(surveyButton, "surveyButton");
    surveyButton->setAutoDefault(false);
    // Its left edge is set by updateUi so that its right edge meets the right edge of the tabs.
    manchors.add(surveyButton, {860, 484, 150, 22}, L | B);
    gameNameLabel = addLabel("gameNameLabel", u"Spielname:"_s, {530, 540, 100, 20}, L | B, true);
    // The defaults are replaced by the App's names when Event_Open calls showGameNames.
    gameName1Field = new QLineEdit(defaultGameName1(), mprepareTab);
    named(gameName1Field, "gameName1Field");
    manchors.add(gameName1Field, {621, 539, 381, 22}, L | B);
    gameName2Field = new QLineEdit(defaultGameName2(), mprepareTab);
    named(gameName2Field, "gameName2Field");
    manchors.add(gameName2Field, {621, 566, 381, 22}, L | B);
}

void MainWindow::createPlayTab()
{
    playOpenWindow =
        addButton("playOpenWindow", u"Beamer-Fenster öffnen"_s, {40, 58, 190, 20}, mplayTab);
    // Why the tab is empty: the round's controls come with the board.
    playHintLabel = new QLabel(
        u"Die Bedienelemente der Runde erscheinen, sobald das Beamer-Fenster geöffnet ist."_s,
        mplayTab);
    named(playHintLabel, "playHintLabel");
    manchors.add(playHintLabel, {40, 88, 660, 20}, L | T);
    App &app = *App::instance();
    // The round is a child of the console and lives as long as it does. playControl and, where
    // there is one, the round file work on that same object.
    auto *round = new Round(app, *app.beamerControlHolder(), this);
    playControl1 = new playControl(*round, *mservices.sounds, mplayTab);
    if (mservices.roundFile)
        mservices.roundFile->follow(round);
    named(playControl1, "playControl1");
    // The panel stays hidden until setBeamerWindow receives a window. setBeamerWindow also shows
    // or hides the open button and the hint, the other way round.
    playControl1->hide();
    manchors.add(playControl1, {20, 57, 1010, 550}, L | T | R | B);
    // Above the panel, in the strip it leaves free at its top right.
    technikCheckButton = new QPushButton(u"Technik-Check…"_s, mplayTab);
    named(technikCheckButton, "technikCheckButton");
    technikCheckButton->setAutoDefault(false);
    // Anchored to the right, it keeps 40 to the right edge (1050 − 870 − 140). raise keeps it
    // drawn above the play panel, which covers the same strip.
    manchors.add(technikCheckButton, {870, 58, 140, 20}, R | T);
    technikCheckButton->raise();
    // Beside it: the phone as remote control, and how many phones are in.
    remoteButton = new QPushButton(u"Fernbedienung…"_s, mplayTab);
    named(remoteButton, "remoteButton");
    remoteButton->setAutoDefault(false);
    remoteButton->setToolTip(u"Die Runde vom Telefon aus steuern (Strg+R)"_s);
    manchors.add(remoteButton, {720, 58, 140, 20}, R | T);
    remoteButton->raise();
    remoteStatusLabel = new QLabel(mplayTab);
    named(remoteStatusLabel, "remoteStatusLabel");
    remoteStatusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    manchors.add(remoteStatusLabel, {410, 58, 300, 20}, R | T);
    remoteStatusLabel->hide();
    // Where the board is while it cannot be where the host put it.
    boardPlaceLabel = new QLabel(mplayTab);
    named(boardPlaceLabel, "boardPlaceLabel");
    boardPlaceLabel->setTextFormat(Qt::PlainText);
    boardPlaceLabel->setStyleSheet(u"QLabel { color: #8a1c00; font-weight: bold; }"_s);
    manchors.add(boardPlaceLabel, {40, 58, 360, 20}, L | T);
    boardPlaceLabel->hide();
    // Only a place that was kept earlier marks the placement valid. Without one, the board window
    // opens from the placement's initial values.
    if (mservices.boardPlace) {
        if (const auto kept = mservices.boardPlace->read()) {
            mboardPlacement.valid = true;
            mboardPlacement.screenName = kept->screenName;
            mboardPlacement.fullScreen = kept->fullScreen;
        }
    }
}

void MainWindow::connectHandlers()
{
    const MainMenuBar *bar = MainMenuBar::shared();
    connect(bar->FileImport, &QAction::triggered, mfileActions,
            &QuestionFileActions::FileImport_Action);
    connect(bar->FileExport, &QAction::triggered, mfileActions,
            &QuestionFileActions::FileExport_Action);
    connect(bar->FilePrintCards, &QAction::triggered, mfileActions,
            &QuestionFileActions::FilePrintCards_Action);
    connect(surveyButton, &QPushButton::clicked, mfileActions, &QuestionFileActions::openSurvey);
    connect(bar->FileSurvey, &QAction::triggered, mfileActions, &QuestionFileActions::openSurvey);
    // The lambda drops the action's checked argument instead of passing it on.
    connect(bar->FileLiveSurvey, &QAction::triggered, mfileActions,
            [this] { mfileActions->openLiveSurvey(); });
    connect(playOpenWindow, &QPushButton::clicked, this, &MainWindow::playOpenWindow_Action);
    // From the menu, a board window that is open already comes to the front,
    // and the play tab with it: the round's keys act while it shows.
    connect(bar->BeamerOpenWindow, &QAction::triggered, this, [this] {
        mainPanel->setCurrentWidget(mplayTab);
        playOpenWindow_Action();
        mbeamerWindow->raise();
    });
    connect(technikCheckButton, &QPushButton::clicked, this, &MainWindow::openTechnikCheck);
    connect(bar->TechnikCheckAction, &QAction::triggered, this, &MainWindow::openTechnikCheck);
    // Switching tabs shows or hides the legend, and toggling the keys checkbox changes its text.
    connect(mainPanel, &QTabWidget::currentChanged, this, &MainWindow::updateKeyLegend);
    connect(remoteButton, &QPushButton::clicked, this, &MainWindow::openRemote);
    connect(bar->FileRemote, &QAction::triggered, this, &MainWindow::openRemote);
    connect(playControl1->keysCheckbox, &QCheckBox::toggled, this, &MainWindow::updateKeyLegend);
    // textEdited is raised only by the host's typing, not by setText. Filling the fields in
    // showGameNames therefore does not save them again.
    connect(gameName1Field, &QLineEdit::textEdited, this, &MainWindow::gameName1Field_TextChange);
    connect(gameName2Field, &QLineEdit::textEdited, this, &MainWindow::gameName2Field_TextChange);
    connect(prepareQuestions, &TWListbox::change, this, &MainWindow::prepareQuestions_Change);
    connect(prepareQuestions, &TWListbox::doubleClick, this,
            &MainWindow::prepareQuestions_DoubleClick);
    connect(prepareQuestions, &TWListbox::dragReorderRows, this,
            &MainWindow::prepareQuestions_DragReorderRows);
    // The list and the two member functions are handed on: the first builds the menu and the
    // second handles the chosen item.
    connect(prepareQuestions, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        showContextMenu(prepareQuestions, p, &MainWindow::prepareQuestions_ConstructContextualMenu,
                        &MainWindow::prepareQuestions_ContextualMenuAction);
    });
    connect(prepareAnswer, &TWListbox::doubleClick, this, &MainWindow::prepareAnswer_DoubleClick);
    connect(prepareAnswer, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        showContextMenu(prepareAnswer, p, &MainWindow::prepareAnswer_ConstructContextualMenu,
                        &MainWindow::prepareAnswer_ContextualMenuAction);
    });
    connect(questionAddButton, &QPushButton::clicked, this, &MainWindow::questionAddButton_Action);
    connect(questionEditButton, &QPushButton::clicked, this,
            &MainWindow::questionEditButton_Action);
    connect(questionDeleteButton, &QPushButton::clicked, this,
            &MainWindow::questionDeleteButton_Action);
    connect(answerAddButton, &QPushButton::clicked, this, &MainWindow::answerAddButton_Action);
    connect(answerEditButton, &QPushButton::clicked, this, &MainWindow::answerEditButton_Action);
    connect(answerDeleteButton, &QPushButton::clicked, this,
            &MainWindow::answerDeleteButton_Action);
    if (updateCheckUrlConnection) {
        connect(updateCheckUrlConnection, &UpdateCheck::contentReceived, this,
                &MainWindow::updateCheckUrlConnection_ContentReceived);
    }
}

// The lists are filled before updateUi places anything, and the update check is only scheduled
// here, not sent.
void MainWindow::Event_Open()
{
    showGameNames(App::instance()->gameName1, App::instance()->gameName2);
    QuestionsDataChanged();
    updateUi();
    updateAnswerCountLabel();
    saveWarningBar->showStatus(); // the saves at start-up may have failed already
    appUpdateCheck();
}

void MainWindow::updateKeyLegend()
{
    // The legend text depends on whether the keys checkbox is ticked. The legend shows only while
    // "Spielen" is the current tab.
    keyLegendLabel->setText(Keys::legend(playControl1->keysCheckbox->isChecked()));
    keyLegendLabel->setVisible(mainPanel->currentWidget() == mplayTab);
}

// Each step can refuse, and a refusal ignores the event so that the console stays open. The checks
// run in order: the survey, a running show, unstored changes, and then the other windows. closed
// is emitted only after all of them let the console go.
void MainWindow::closeEvent(QCloseEvent *event)
{
    // Counted survey answers are not given up without asking.
    if (!mfileActions->closeSurvey()) {
        event->ignore();
        return;
    }
    if (playControl1->round().showInProgress() &&
        !MessageBox::ask(this, u"Die Show läuft noch. Wirklich beenden?"_s, u"Beenden"_s,
                         u"Abbrechen"_s, false)) {
        event->ignore();
        return;
    }
    // Nothing the host changed is lost without their word, and no other
    // window (the board, the check, the guide, a notice) outlives the console.
    if (!Quitting::unstoredChangesMayGo(*this)) {
        event->ignore();
        return;
    }
    // The remote stops serving: its window alone only hides.
    if (mremoteWindow)
        mremoteWindow->end();
    if (!Quitting::closeOtherWindows(this)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    emit closed();
}

// The filter watches the central widget and both tab pages. It never consumes an event: after the
// layout it always hands the event on to the base class.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        updateUi(); // Event_Resizing
    return QMainWindow::eventFilter(watched, event);
}

// Anchor rectangles are in the central widget's coordinates, while a control of a tab is a child
// of that page. The page's offset inside the central widget is therefore subtracted. For example,
// a page whose origin maps to (21, 44) puts the rectangle (40, 50) at (19, 6).
void MainWindow::placeInWindow(QWidget *widget, const QRect &windowRect)
{
    QWidget *container = widget->parentWidget();
    const QPoint origin =
        container == centralWidget() ? QPoint() : container->mapTo(centralWidget(), QPoint());
    widget->setGeometry(windowRect.translated(-origin));
}

// Setting geometries here resizes and moves the tab pages, which sends their events back through
// eventFilter. mlayingOut turns those nested calls away until this pass ends.
void MainWindow::updateUi()
{
    if (mlayingOut)
        return;
    mlayingOut = true;
    const QSize content = centralWidget()->size();
    QHash<QWidget *, QRect> rects;
    for (QWidget *w : manchors.widgets())
        rects.insert(w, manchors.rectFor(w, content));
    // The tabs are placed first because the rest of the layout is computed from their width.
    mainPanel->setGeometry(rects.value(mainPanel));

    // The horizontal layout of "Vorbereiten", from the width of the tabs.
    const int W = mainPanel->width();
    // With W = 1010 and half = 505, the question list is 465 wide and the answer list starts at
    // 525 and is 485 wide. The answer buttons stand at 920, 825 and 745, so that each gap is 10.
    // The question add button stands at 413, and the name fields start at 625 and are 385 wide.
    const double half = W / 2.0;
    const auto setLeft = [&](QWidget *w, int left) { rects[w].moveLeft(left); };
    const auto setWidth = [&](QWidget *w, int width) { rects[w].setWidth(width); };
    const auto left = [&](QWidget *w) { return rects.value(w).left(); };
    const auto width = [&](QWidget *w) { return rects.value(w).width(); };
    setWidth(prepareQuestions, int(half - 40));
    setWidth(prepareAnswer, int(half - 20));
    setLeft(prepareAnswer, int(half + 20));
    setLeft(answerLabel, int(half + 20));
    setLeft(answerAddButton, W - width(answerAddButton));
    setLeft(answerEditButton, left(answerAddButton) - 10 - width(answerEditButton));
    setLeft(answerDeleteButton, left(answerEditButton) - 10 - width(answerDeleteButton));
    setLeft(questionAddButton, int(half - width(questionAddButton)));
    setLeft(questionEditButton, left(questionAddButton) - 10 - width(questionEditButton));
    setLeft(questionDeleteButton, left(questionEditButton) - 10 - width(questionDeleteButton));
    setLeft(gameNameLabel, int(half + 20));
    setLeft(gameName1Field, left(gameNameLabel) + width(gameNameLabel));
    setLeft(gameName2Field, left(gameName1Field));
    setWidth(gameName1Field, int(half - 20 - width(gameNameLabel)));
    setWidth(gameName2Field, width(gameName1Field));
    setLeft(answerAmountCountDescriptionLabel, left(gameNameLabel));
    // The survey button is never narrower than its text needs, and it is then right-aligned at W.
    setWidth(surveyButton, std::max(width(surveyButton), surveyButton->sizeHint().width()));
    setLeft(surveyButton, W - width(surveyButton));
    setLeft(answerAmountCountLabel,
            left(answerAmountCountDescriptionLabel) + width(answerAmountCountDescriptionLabel));
    // The two large headings keep their text whole where the system font
    // is wider than the design's.
    for (QLabel *heading : {questionLabel, answerLabel})
        setWidth(heading, std::max(width(heading), heading->sizeHint().width()));

    // The tabs were placed above, directly in the central widget, so only the other controls go
    // through placeInWindow.
    for (auto it = rects.cbegin(); it != rects.cend(); ++it) {
        if (it.key() != mainPanel)
            placeInWindow(it.key(), it.value());
    }
    mlayingOut = false;
}

void MainWindow::QuestionsDataChanged()
{
    // selectedRow gives -1 when no row is selected, and the selection is then left empty after the
    // refill.
    const int remembered = prepareQuestions->selectedRow();
    // The row count comes from the App's questions, and each cell's text is fetched through the
    // callback from RowTexts for that row and column.
    prepareQuestions->setRows(int(App::instance()->questions.size()), [](int row, int column) {
        return RowTexts::question(App::instance()->questions, row, column);
    });
    playControl1->refillQuestions();
    // Selecting the row again refills the answers; a row that no longer
    // exists (the last question was deleted) leaves no selection.
    if (remembered != -1)
        prepareQuestions->setSelectedRow(remembered);
    // The check is open only while its QPointer is non-null, and only then are its cut texts
    // refreshed.
    if (mtechnikCheck)
        mtechnikCheck->refreshCutTexts();
}

void MainWindow::selectQuestion(qsizetype index)
{
    prepareQuestions->setSelectedRow(int(index));
}

void MainWindow::showGameNames(const QString &gameName1, const QString &gameName2)
{
    // Not an edit: textEdited is not raised, and an unchanged text is left
    // alone so that the cursor stays where the host is typing.
    if (gameName1Field->text() != gameName1)
        gameName1Field->setText(gameName1);
    if (gameName2Field->text() != gameName2)
        gameName2Field->setText(gameName2);
}

// A title is in no list: a keystroke saves it and leaves both lists (and
// where the host has scrolled them) as they are.
void MainWindow::gameName1Field_TextChange()
{
    App::instance()->gameName1 = gameName1Field->text();
    App::instance()->save();
}

void MainWindow::gameName2Field_TextChange()
{
    App::instance()->gameName2 = gameName2Field->text();
    App::instance()->save();
}

// There is at most one board window, and a second call returns early. setBeamerWindow runs before
// the window is shown, so the play panel and its keys are ready when the board appears.
void MainWindow::playOpenWindow_Action()
{
    if (mbeamerWindow)
        return;
    auto *window =
        new BeamerWindow(*App::instance()->beamerControlHolder(), App::instance()->questions);
    setBeamerWindow(window);
    window->delegateMainWindow = this;
    // These three signals keep the console in step with the board: its size, the place that is
    // kept, and the label shown while the board's screen is missing.
    connect(window, &BeamerWindow::boardResized, this, &MainWindow::boardSizeChanged);
    connect(window, &BeamerWindow::placeChanged, this, &MainWindow::keepBoardPlace);
    connect(window, &BeamerWindow::lostScreenChanged, this, &MainWindow::showBoardPlace);
    // Quitting works with the board in front too: Ctrl+Q, as the console's
    // menu has it on the desktops the program runs on.
    auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window);
    connect(quit, &QShortcut::activated, MainMenuBar::shared()->FileQuit, &QAction::trigger);
    // Back where the host put the last one, in this run or an earlier one.
    window->showAt(mboardPlacement);
    showBoardPlace();
}

// Nothing opens if a board is already open, if there is no holder, or if the kept place is not
// full screen. It also stays closed when the kept screen is not connected or is the console's own
// screen.
bool MainWindow::openBlankBoardWhileAsking()
{
    App *app = App::instance();
    BeamerControlHolder *holder = app ? app->beamerControlHolder() : nullptr;
    if (mbeamerWindow || !holder || !mboardPlacement.valid || !mboardPlacement.fullScreen)
        return false;
    const auto screens = QGuiApplication::screens();
    const auto own = std::find_if(screens.begin(), screens.end(), [this](const QScreen *s) {
        return s->name() == mboardPlacement.screenName;
    });
    if (own == screens.end() || *own == screen())
        return false;
    // The mode before blanking is remembered, and its presence marks the board as opened for the
    // question. closeBoardOpenedWhileAsking restores it, and resumeShow drops it.
    mboardModeBeforeAsking = holder->state();
    holder->setState(BeamerControlHolder::BlankBoard);
    playOpenWindow_Action();
    return mbeamerWindow != nullptr;
}

// std::exchange clears the remembered mode before it is used. A second call, or a call after
// resumeShow, therefore does nothing.
void MainWindow::closeBoardOpenedWhileAsking()
{
    if (!mboardModeBeforeAsking)
        return;
    const qint64 mode = *std::exchange(mboardModeBeforeAsking, std::nullopt);
    if (App *app = App::instance(); app && app->beamerControlHolder())
        app->beamerControlHolder()->setState(mode);
    if (mbeamerWindow)
        mbeamerWindow->close();
}

void MainWindow::resumeShow()
{
    // With the mode dropped, a later closeBoardOpenedWhileAsking leaves the board open and in its
    // present state. Index 1 is "Spielen", and the board opened while asking is kept rather than
    // opened again.
    mboardModeBeforeAsking.reset();
    mainPanel->setCurrentIndex(1);
    playOpenWindow_Action();
    // The remote control as it ran, so that its phones come back by themselves.
    if (!mservices.remoteKeepFile.isEmpty()) {
        // The remote is restored only when a keep file is set and reads back. makeRemoteWindow
        // creates the window first if needed.
        if (const auto kept = RemoteKeep::read(mservices.remoteKeepFile))
            makeRemoteWindow()->restore(*kept);
    }
}

void MainWindow::keepBoardPlace()
{
    if (!mbeamerWindow)
        return;
    // The placement is always kept in memory. It is written to the store only when there is one
    // and the screen has a name.
    mboardPlacement = mbeamerWindow->placement();
    if (mservices.boardPlace && !mboardPlacement.screenName.isEmpty())
        mservices.boardPlace->keep({mboardPlacement.screenName, mboardPlacement.fullScreen});
}

void MainWindow::showBoardPlace()
{
    // The label shows only while a board window is open, has a screen and reports a lost screen
    // name. In every other case it is hidden.
    const QString lost = mbeamerWindow ? mbeamerWindow->lostScreenName() : QString();
    const QScreen *now = mbeamerWindow ? mbeamerWindow->screen() : nullptr;
    if (lost.isEmpty() || !now) {
        boardPlaceLabel->hide();
        return;
    }
    const QString text = u"„%1“ fehlt: Beamer-Fenster auf „%2“"_s.arg(lost, now->name());
    boardPlaceLabel->setText(text);
    boardPlaceLabel->setToolTip(
        u"Der Bildschirm „%1“ ist nicht angeschlossen. Das Beamer-Fenster steht so lange auf "
        u"„%2“ und kehrt von selbst zurück, sobald „%1“ wieder da ist."_s.arg(lost, now->name()));
    boardPlaceLabel->show();
    boardPlaceLabel->raise();
}

TechnikCheck *MainWindow::technikCheck() const
{
    return mtechnikCheck;
}

// The check is made once. Because mtechnikCheck is a QPointer, a new one is made after the old one
// is deleted.
TechnikCheck *MainWindow::openTechnikCheck()
{
    if (!mtechnikCheck) {
        mtechnikCheck = new TechnikCheck(*this, this);
        // Beside the console on the host's screen: never over the console,
        // never on the projector.
        QScreen *screen = this->screen();
        if (mbeamerWindow && mbeamerWindow->screen() == screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            // Its frame will be as wide as the console's.
            const QSize frame = frameGeometry().size() - size();
            const QRect place =
                windowBeside(frameGeometry(), mtechnikCheck->size() + frame,
                             mtechnikCheck->minimumSizeHint().width() + frame.width(),
                             screen->availableGeometry());
            mtechnikCheck->resize(place.size() - frame);
            mtechnikCheck->move(place.topLeft());
            // winId creates the native window, so windowHandle is non-null for setScreen.
            mtechnikCheck->winId();
            mtechnikCheck->windowHandle()->setScreen(screen);
        }
    }
    mtechnikCheck->show();
    mtechnikCheck->raise();
    mtechnikCheck->activateWindow();
    return mtechnikCheck;
}

RemoteWindow *MainWindow::remoteWindow() const
{
    return mremoteWindow;
}

RemoteWindow *MainWindow::makeRemoteWindow()
{
    // The window is made once, as a child of the console. Its status text drives the label, and an
    // empty text hides it.
    if (!mremoteWindow) {
        mremoteWindow = new RemoteWindow(*playControl1, mservices.remoteAddresses,
                                         mservices.remoteKeepFile, this);
        connect(mremoteWindow, &RemoteWindow::statusChanged, this, [this](const QString &text) {
            remoteStatusLabel->setText(text);
            remoteStatusLabel->setVisible(!text.isEmpty());
            remoteStatusLabel->raise();
        });
    }
    return mremoteWindow;
}

RemoteWindow *MainWindow::openRemote()
{
    // The window is made if needed, and the remote is started before the window shows.
    makeRemoteWindow();
    mremoteWindow->start();
    mremoteWindow->show();
    mremoteWindow->raise();
    mremoteWindow->activateWindow();
    return mremoteWindow;
}

void MainWindow::setBeamerWindow(BeamerWindow *window)
{
    // Before the board window is replaced or cleared, its place is kept, so closing the board
    // records where it stood.
    if (mbeamerWindow && mbeamerWindow != window)
        keepBoardPlace();
    // Only going from a window to none calls boardSizeChanged here. The board size then falls back
    // to the standard one, while an open window reports its own sizes through boardResized.
    const bool sizeChanges = mbeamerWindow && !window;
    mbeamerWindow = window;
    playControl1->beamerWindow = window;
    playControl1->addBoardWindowKeys(window);
    playControl1->setVisible(window != nullptr);
    playOpenWindow->setVisible(window == nullptr);
    playHintLabel->setVisible(window == nullptr);
    if (sizeChanges)
        boardSizeChanged();
    if (!window && mtechnikCheck)
        mtechnikCheck->setTestPicture(false); // it went with the board
    showBoardPlace();
}

void MainWindow::appUpdateCheck()
{
    // Sent a moment after the console shows: setting up the secure
    // connection loads the TLS libraries, which the host need not wait for.
    if (updateCheckUrlConnection)
        QTimer::singleShot(updateCheckDelayMs, updateCheckUrlConnection, &UpdateCheck::start);
}

void MainWindow::updateCheckUrlConnection_ContentReceived(int status, const QByteArray &body)
{
    // An empty optional means no notice. Otherwise the value is the download address, and a
    // non-modal notice window, a child of the console, shows it.
    const std::optional<QString> download = UpdateCheck::noticeFor(status, body, App::version());
    if (!download)
        return;
    auto *notice = new UpdateWindow(mservices.homepageUrl, this);
    notice->downloadUrl = *download;
    notice->show();
}
