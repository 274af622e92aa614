/*
 * A window with two pages in a stacked widget: setup, where the host picks questions and a
 * network, and live, where the grouped answers of each question are shown. startSurvey() or
 * resumeSurvey() starts the GuestServer and creates the LiveSurvey, then begin() builds one
 * SurveyModel per question and switches pages. Each model's undo stack joins one shared
 * QUndoGroup. Incoming answers start a single-shot timer, whose refresh() feeds the current
 * answers into every model and keeps the host's selection by group id. The board invitation is a
 * shared object put on the holder, and this window removes it only while the holder still shows
 * this window's own invitation.
 */
#include "LiveSurveyWindow.h"

#include "SurveyControls.h"

#include "board/BeamerControlHolder.h"
#include "common/ui/MessageBox.h"
#include "questions/IncomingText.h"
#include "remote/NetworkChoice.h"
#include "remote/QrCode.h"
#include "survey/GuestServer.h"
#include "survey/SurveyModel.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QUndoGroup>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
using SurveyControls::button;

QString guestsLine(qsizetype count)
{
    // The singular form is used only for exactly one; zero reads "0 Gäste".
    return count == 1 ? u"1 Gast hat mitgemacht"_s
                      : QString::number(count) + u" Gäste haben mitgemacht"_s;
}

QImage codeImage(const QByteArray &text)
{
    const QrCode code = QrCode::encode(text);
    // One pixel per module at the code's own size; enlarging the image is not done here.
    QImage image(code.size(), code.size(), QImage::Format_Grayscale8);
    // The image starts white and only the dark modules are set.
    image.fill(Qt::white);
    for (int y = 0; y < code.size(); ++y) {
        for (int x = 0; x < code.size(); ++x) {
            if (code.dark(x, y))
                image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return image;
}
} // namespace

LiveSurveyWindow::LiveSurveyWindow(const QString &dataFolder, BeamerControlHolder *holder,
                                   const QStringList &setQuestions, QWidget *parent)
    : QWidget(parent, Qt::Window), mdataFolder(dataFolder), mholder(holder),
      mserver(new GuestServer(this)), mpages(new QStackedWidget(this)),
      mundoGroup(new QUndoGroup(this))
{
    setObjectName(u"LiveSurveyWindow"_s);
    setWindowTitle(u"Live-Umfrage"_s);

    // Before: which questions the guests get, and where their phones find
    // the page.
    auto *setup = new QWidget(mpages);
    setQuestionsList = new QListWidget(setup);
    setQuestionsList->setObjectName(u"setQuestionsList"_s);
    for (const QString &text : setQuestions) {
        auto *item = new QListWidgetItem(text, setQuestionsList);
        // Offered questions start unticked; the host picks them.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    ownQuestionField = new QLineEdit(setup);
    ownQuestionField->setObjectName(u"ownQuestionField"_s);
    ownQuestionField->setPlaceholderText(u"Eine neue Frage eingeben"_s);
    ownQuestionField->setMaxLength(200);
    addQuestionButton = button(u"Hinzufügen"_s, "addQuestionButton", setup);
    addressBox = new QComboBox(setup);
    addressBox->setObjectName(u"addressBox"_s);
    // Each entry keeps its address string as item data, which startButton_Action() reads back.
    for (const NetworkChoice::Address &a : NetworkChoice::current())
        addressBox->addItem(a.label, a.address.toString());
    // The local address is always offered last, so a survey can start even without a network.
    addressBox->addItem(u"127.0.0.1 – nur dieser Rechner"_s,
                        QHostAddress(QHostAddress::LocalHost).toString());
    startButton = button(u"Umfrage starten"_s, "startButton", setup);
    setupHintLabel = new QLabel(setup);
    setupHintLabel->setObjectName(u"setupHintLabel"_s);
    setupHintLabel->setWordWrap(true);
    auto *ownRow = new QHBoxLayout;
    ownRow->addWidget(ownQuestionField, 1);
    ownRow->addWidget(addQuestionButton);
    auto *addressRow = new QHBoxLayout;
    addressRow->addWidget(new QLabel(u"Netzwerk der Gäste:"_s, setup));
    addressRow->addWidget(addressBox, 1);
    auto *startRow = new QHBoxLayout;
    startRow->addWidget(setupHintLabel, 1);
    startRow->addWidget(startButton);
    auto *setupLayout = new QVBoxLayout(setup);
    setupLayout->addWidget(
        new QLabel(u"Welche Fragen sollen die Gäste beantworten? (höchstens %1)"_s.arg(
                       LiveSurveyData::maxQuestions),
                   setup));
    setupLayout->addWidget(setQuestionsList, 1);
    setupLayout->addLayout(ownRow);
    setupLayout->addLayout(addressRow);
    setupLayout->addLayout(startRow);
    mpages->addWidget(setup);

    // While it runs: the answers per question, grouped as they come in.
    auto *live = new QWidget(mpages);
    addressLabel = new QLabel(live);
    addressLabel->setObjectName(u"addressLabel"_s);
    addressLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    phonesLabel = new QLabel(live);
    phonesLabel->setObjectName(u"phonesLabel"_s);
    QFont large = phonesLabel->font();
    large.setBold(true);
    phonesLabel->setFont(large);
    liveQuestionsList = new QListWidget(live);
    liveQuestionsList->setObjectName(u"liveQuestionsList"_s);
    groupsView = SurveyControls::groupsView(live);
    mergeButton = button(u"Zusammenfassen"_s, "mergeButton", live);
    ignoreButton = button(u"Ignorieren"_s, "ignoreButton", live);
    undoButton = button(u"Rückgängig"_s, "undoButton", live);
    // Stays disabled until the undo group reports something to undo.
    undoButton->setEnabled(false);
    beamerButton = button(u"Auf den Beamer"_s, "beamerButton", live);
    // Checkable, and updateInvitation() keeps its state equal to whether the board shows this
    // window's invitation.
    beamerButton->setCheckable(true);
    endButton = button(u"Umfrage beenden"_s, "endButton", live);
    auto *groupButtons = new QHBoxLayout;
    for (QWidget *w : {mergeButton, ignoreButton, undoButton})
        groupButtons->addWidget(w);
    groupButtons->addStretch();
    groupButtons->addWidget(new QLabel(u"Doppelklick auf eine Antwort benennt sie um."_s, live));
    auto *groupsPanel = new QWidget(live);
    auto *groupsLayout = new QVBoxLayout(groupsPanel);
    groupsLayout->setContentsMargins(0, 0, 0, 0);
    groupsLayout->addLayout(groupButtons);
    groupsLayout->addWidget(groupsView, 1);
    auto *splitter = new QSplitter(live);
    splitter->addWidget(liveQuestionsList);
    splitter->addWidget(groupsPanel);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({380, 570});
    splitter->setChildrenCollapsible(false);
    liveQuestionsList->setWordWrap(true);
    auto *topRow = new QHBoxLayout;
    topRow->addWidget(addressLabel, 1);
    topRow->addWidget(phonesLabel);
    auto *bottomRow = new QHBoxLayout;
    bottomRow->addStretch();
    bottomRow->addWidget(beamerButton);
    bottomRow->addWidget(endButton);
    auto *liveLayout = new QVBoxLayout(live);
    liveLayout->addLayout(topRow);
    liveLayout->addWidget(splitter, 1);
    liveLayout->addLayout(bottomRow);
    mpages->addWidget(live);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mpages);
    resize(960, 600);

    // Undo and redo shortcuts act on the group's active stack, which is the shown question's.
    SurveyControls::addUndoActions(this, mundoGroup);

    // A burst of answers is shown a few times a second, not once per guest.
    mrefresh.setSingleShot(true);
    // The timer is only started when it is idle, so a burst of answers gives one refresh 150 ms
    // after its first answer.
    mrefresh.setInterval(150);
    connect(&mrefresh, &QTimer::timeout, this, &LiveSurveyWindow::refresh);
    connect(startButton, &QPushButton::clicked, this, &LiveSurveyWindow::startButton_Action);
    connect(addQuestionButton, &QPushButton::clicked, this,
            &LiveSurveyWindow::addQuestionButton_Action);
    connect(ownQuestionField, &QLineEdit::returnPressed, this,
            &LiveSurveyWindow::addQuestionButton_Action);
    connect(beamerButton, &QPushButton::clicked, this, &LiveSurveyWindow::beamerButton_Action);
    connect(endButton, &QPushButton::clicked, this, &LiveSurveyWindow::endButton_Action);
    connect(mergeButton, &QPushButton::clicked, this, &LiveSurveyWindow::mergeButton_Action);
    connect(ignoreButton, &QPushButton::clicked, this, &LiveSurveyWindow::ignoreButton_Action);
    // Undoes only the active stack, which belongs to the question currently shown.
    connect(undoButton, &QPushButton::clicked, mundoGroup, &QUndoGroup::undo);
    connect(mundoGroup, &QUndoGroup::canUndoChanged, undoButton, &QWidget::setEnabled);
    connect(liveQuestionsList, &QListWidget::currentRowChanged, this,
            &LiveSurveyWindow::showQuestion);
}

LiveSurveyWindow::~LiveSurveyWindow()
{
    // Clears the invitation only if the holder still shows this window's invitation; an invitation
    // put there by someone else stays.
    if (mholder && minvitation && mholder->invitation == minvitation) {
        mholder->invitation.reset();
        mholder->repaint();
    }
    // The server, which was handed the survey in begin(), stops taking answers before the survey
    // member is destroyed.
    mserver->stop();
}

QStringList LiveSurveyWindow::chosenQuestions() const
{
    QStringList result;
    for (int row = 0; row < setQuestionsList->count(); ++row) {
        const QListWidgetItem *item = setQuestionsList->item(row);
        if (item->checkState() == Qt::Checked)
            result.append(item->text());
    }
    return result;
}

void LiveSurveyWindow::addQuestionButton_Action()
{
    // Empty or whitespace-only input adds nothing and leaves the field as it was.
    const QString text = IncomingText::caption(ownQuestionField->text()).simplified();
    if (text.isEmpty())
        return;
    auto *item = new QListWidgetItem(text, setQuestionsList);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // Typed questions start ticked, unlike the offered ones.
    item->setCheckState(Qt::Checked);
    setQuestionsList->scrollToItem(item);
    ownQuestionField->clear();
}

void LiveSurveyWindow::startButton_Action()
{
    startSurvey(chosenQuestions(), QHostAddress(addressBox->currentData().toString()));
}

bool LiveSurveyWindow::listen(const QHostAddress &address, quint16 port)
{
    if (mserver->start(address, port))
        return true;
    MessageBox::show(this, u"Die Seite für die Gäste kann auf %1 nicht angeboten werden. "
                           u"Bitte ein anderes Netzwerk wählen."_s.arg(address.toString()));
    return false;
}

bool LiveSurveyWindow::startSurvey(const QStringList &questions, const QHostAddress &address,
                                   quint16 port)
{
    // A second start while a survey runs is refused without a message.
    if (msurvey)
        return false;
    // The hint states the count, so with nothing ticked it reads "angekreuzt: 0".
    if (questions.isEmpty() || questions.size() > LiveSurveyData::maxQuestions) {
        setupHintLabel->setText(
            u"Bitte eine bis %1 Fragen ankreuzen oder eingeben (angekreuzt: %2)."_s.arg(
                QString::number(LiveSurveyData::maxQuestions), QString::number(questions.size())));
        return false;
    }
    // The server is started first, so no LiveSurvey is created when nothing can listen.
    if (!listen(address, port))
        return false;
    msurvey = std::make_unique<LiveSurvey>(mdataFolder, questions);
    begin();
    return true;
}

bool LiveSurveyWindow::resumeSurvey(LiveSurveyData::Leftover leftover, const QHostAddress &address,
                                    quint16 port)
{
    if (msurvey)
        return false;
    // Where the guests' phones found the page before, if that is still free.
    const QHostAddress before(leftover.data.host);
    // A null address or a busy old port falls back to the chosen address through listen(), which
    // tells the host if that fails as well.
    if (before.isNull() || !mserver->start(before, leftover.data.port)) {
        if (!listen(address, port))
            return false;
    }
    msurvey = std::make_unique<LiveSurvey>(mdataFolder, std::move(leftover));
    begin();
    return true;
}

void LiveSurveyWindow::begin()
{
    mserver->setSurvey(msurvey.get());
    // Told after setSurvey() with the host and port the server actually uses, which differ from a
    // requested port 0.
    msurvey->setDoor(mserver->pageUrl().host(), mserver->port());
    // Answers only start the timer; the models are updated later in refresh().
    connect(msurvey.get(), &LiveSurvey::answersChanged, this, [this] {
        if (!mrefresh.isActive())
            mrefresh.start();
    });
    connect(msurvey.get(), &LiveSurvey::storeFailed, this, [this](const QString &reason) {
        // Stays visible only until the next refresh() rewrites the label.
        phonesLabel->setText(u"Antworten nicht gespeichert: "_s + reason);
    });
    const LiveSurveyData &data = msurvey->data();
    for (int i = 0; i < data.questions.size(); ++i) {
        // Each model starts from the answers as they are now. List rows and mmodels share their
        // indices, and refresh() relies on that.
        auto *model = new SurveyModel(data.answersTo(i), this);
        mundoGroup->addStack(model->undoStack());
        mmodels.append(model);
        liveQuestionsList->addItem(data.questions.at(i));
    }
    addressLabel->setText(u"Adresse für die Gäste: "_s + mserver->pageUrl().toString());
    mpages->setCurrentIndex(1);
    // This emits currentRowChanged, so showQuestion(0) sets mcurrent and the view's model before
    // the first refresh.
    liveQuestionsList->setCurrentRow(0);
    refresh();
}

void LiveSurveyWindow::showQuestion(int index)
{
    // Also guards against -1, which the list reports when it has no current row.
    if (index < 0 || index >= mmodels.size())
        return;
    mcurrent = index;
    groupsView->setModel(mmodels.at(index));
    mundoGroup->setActiveStack(mmodels.at(index)->undoStack());
    // Called from the list's signal the rows already match, so this does not loop; called from
    // outside it keeps the list in step.
    if (liveQuestionsList->currentRow() != index)
        liveQuestionsList->setCurrentRow(index);
}

QList<int> LiveSurveyWindow::selectedRows() const
{
    QList<int> rows;
    // There is no selection model until a model has been set on the view.
    if (!groupsView->selectionModel())
        return rows;
    for (const QModelIndex &index : groupsView->selectionModel()->selectedRows())
        rows.append(index.row());
    return rows;
}

void LiveSurveyWindow::refresh()
{
    if (!msurvey)
        return;
    const LiveSurveyData &data = msurvey->data();
    // The host's selection stays on the same groups while rows move.
    QList<int> selectedIds;
    // mcurrent is -1 until a question is shown, and model() then returns null.
    SurveyModel *shown = model(mcurrent);
    if (shown) {
        // The ids are read before updateAnswers(), while the selected row numbers still refer to
        // the old order.
        for (int row : selectedRows())
            selectedIds.append(shown->groups().at(row).id);
    }
    for (int i = 0; i < mmodels.size(); ++i) {
        const QStringList answers = data.answersTo(i);
        // Every model is updated, not only the shown one, so hidden questions keep up too; this
        // adds no undo step.
        mmodels.at(i)->updateAnswers(answers);
        // Empty answers do not count, so a guest who skipped the question is not included.
        const auto given = std::count_if(answers.cbegin(), answers.cend(),
                                         [](const QString &a) { return !a.isEmpty(); });
        liveQuestionsList->item(i)->setText(data.questions.at(i) + u"  –  "_s +
                                            QString::number(given) +
                                            (given == 1 ? u" Antwort"_s : u" Antworten"_s));
    }
    if (shown && groupsView->selectionModel()) {
        // The selection is rebuilt by id; a group that no longer exists, for example one merged
        // away, simply drops out.
        groupsView->selectionModel()->clearSelection();
        for (int id : selectedIds) {
            const int row = shown->rowOfId(id);
            if (row >= 0)
                groupsView->selectionModel()->select(
                    shown->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    phonesLabel->setText(msurvey->isOpen()
                             ? guestsLine(data.guests.size())
                             : guestsLine(data.guests.size()) + u" – Umfrage beendet"_s);
    updateInvitation();
}

void LiveSurveyWindow::updateInvitation()
{
    // The checked state follows the holder even when something else has replaced this window's
    // invitation.
    const bool shown = mholder && minvitation && mholder->invitation == minvitation;
    beamerButton->setChecked(shown);
    if (!shown || !msurvey)
        return;
    const QString line = guestsLine(msurvey->data().guests.size());
    // The board is repainted only when the text changes, for example from 3 to 4 guests.
    if (minvitation->countLine == line)
        return;
    minvitation->countLine = line;
    mholder->repaint();
}

void LiveSurveyWindow::beamerButton_Action()
{
    if (!mholder || !msurvey)
        return;
    // A second press takes this window's invitation off the board again.
    if (minvitation && mholder->invitation == minvitation) {
        mholder->invitation.reset();
    } else {
        const QString url = mserver->pageUrl().toString();
        auto invitation = std::make_shared<BoardInvitation>();
        invitation->headline = u"Macht mit bei unserer Umfrage!"_s;
        invitation->code = codeImage(url.toUtf8());
        invitation->address = url;
        invitation->countLine = guestsLine(msurvey->data().guests.size());
        // The window keeps its own pointer so it can later tell whether the holder still shows
        // this invitation.
        minvitation = invitation;
        mholder->invitation = invitation;
    }
    mholder->repaint();
    updateInvitation();
}

void LiveSurveyWindow::mergeButton_Action()
{
    if (SurveyModel *m = model(mcurrent))
        m->merge(selectedRows());
}

void LiveSurveyWindow::ignoreButton_Action()
{
    SurveyModel *m = model(mcurrent);
    const QList<int> rows = selectedRows();
    if (!m || rows.isEmpty())
        return;
    // Ignored ones among the selection count again; otherwise ignore.
    const bool allIgnored = std::all_of(rows.cbegin(), rows.cend(),
                                        [m](int row) { return m->groups().at(row).ignored; });
    m->setIgnored(rows, !allIgnored);
}

void LiveSurveyWindow::endButton_Action()
{
    if (!msurvey || !msurvey->isOpen())
        return;
    // The invitation is removed, then refresh() marks the label as ended, and the buttons are
    // disabled so the survey cannot be ended twice.
    msurvey->end();
    if (mholder && minvitation && mholder->invitation == minvitation) {
        mholder->invitation.reset();
        mholder->repaint();
    }
    refresh();
    endButton->setEnabled(false);
    beamerButton->setEnabled(false);
    emit ended(msurvey->csvPath());
}

void LiveSurveyWindow::closeEvent(QCloseEvent *event)
{
    // The host is asked only while the survey runs; after it has ended, the window closes at once.
    if (msurvey && msurvey->isOpen() &&
        !MessageBox::ask(this,
                         u"Die Live-Umfrage läuft noch. Umfrage beenden und die Antworten "
                         u"auswerten?"_s,
                         u"Umfrage beenden"_s, u"Weiterlaufen lassen"_s, false)) {
        event->ignore();
        return;
    }
    // Returns early if the survey has already ended, so closing after "Umfrage beenden" emits
    // ended only once.
    endButton_Action();
    event->accept();
}
