/*
 * Builds the remote-control window around a RemoteServer serving a PanelRound made from the
 * console's round, and keeps its widgets in step with the server: the network box, the QR code and
 * text of the server's page address, and one row with a "Trennen" button per paired phone. A
 * pairing request becomes a non-modal PairingQuestion, kept in mquestions by request id and in
 * mquestionOrder by arrival. A button click, Alt+Z, the server's pairingEnded and the box's
 * destruction each take the entry out, and the entry's presence decides whether a destroyed box
 * still refuses the phone. showPhones and the question handlers emit statusChanged.
 */
#include "RemoteWindow.h"

#include "PanelRound.h"
#include "QrCodeWidget.h"
#include "play/ui/playControl.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
// The question about a phone. It never takes the keyboard from what the
// host is doing, and no key alone lets a phone in: "Zulassen" is a click or
// Alt+Z (a shortcut of the whole program), while Enter and Escape refuse.
class PairingQuestion : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

    // Shows the question; the window and field the host is using keep the
    // keyboard, also where the window system activates every new window.
    void showBeside()
    {
        // Taken before show(), so giveBack can return the keyboard to them; as QPointers they
        // become null if those widgets go away meanwhile.
        mgiveBackTo = QApplication::activeWindow();
        mtyping = QApplication::focusWidget();
        show();
        // Covers window systems that activate the new window at once, during show().
        giveBack();
        // Later activations are the host's own click.
        QTimer::singleShot(giveBackMs, this, [this] { mgiveBackTo = nullptr; });
    }

protected:
    bool event(QEvent *event) override
    {
        const bool handled = QMessageBox::event(event);
        // For the first giveBackMs every activation is handed back; after the timer clears
        // mgiveBackTo, giveBack returns early and the host's own click keeps the box active.
        if (event->type() == QEvent::WindowActivate)
            giveBack();
        return handled;
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // QMessageBox would press a button whose letter was typed alone;
        // it may only refuse (Escape, or Enter on the default button).
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Enter:
        case Qt::Key_Return:
        // Tab and Backtab still move focus, but the admit button has no focus in askHost, so they
        // never land on it.
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            QMessageBox::keyPressEvent(event);
            return;
        default:
            // Ignored keys go on to the parent widget instead of pressing a button.
            event->ignore();
        }
    }

private:
    void giveBack()
    {
        // Only hands back when the box really holds the activation.
        if (!mgiveBackTo || !isActiveWindow())
            return;
        mgiveBackTo->activateWindow();
        if (mtyping)
            mtyping->setFocus(Qt::ActiveWindowFocusReason);
    }

    static constexpr int giveBackMs = 1000;
    QPointer<QWidget> mgiveBackTo;
    QPointer<QWidget> mtyping;
};
} // namespace

// mround is declared before mserver, so it is built first and the server's reference to it is
// valid.
RemoteWindow::RemoteWindow(playControl &panel, AddressList addresses, const QString &keepFile,
                           QWidget *parent)
    : QWidget(parent, Qt::Window), maddresses(std::move(addresses)),
      mround(std::make_unique<PanelRound>(panel.round(), panel)),
      mserver(std::make_unique<RemoteServer>(*mround))
{
    mserver->setKeepFile(keepFile);
    setObjectName(u"remoteWindow"_s);
    setWindowTitle(u"Fernbedienung"_s);

    qrCode = new QrCodeWidget(this);
    qrCode->setObjectName(u"qrCode"_s);
    addressLabel = new QLabel(this);
    addressLabel->setObjectName(u"addressLabel"_s);
    addressLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addressLabel->setAlignment(Qt::AlignCenter);
    addressLabel->setWordWrap(true);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(15);
    addressLabel->setFont(fixed);

    auto *intro = new QLabel(u"Mit der Kamera des Telefons den Code scannen. Das Telefon muss "
                             u"im selben Netz sein (WLAN des Saals oder Hotspot dieses Laptops)."_s,
                             this);
    intro->setWordWrap(true);

    networkBox = new QComboBox(this);
    networkBox->setObjectName(u"networkBox"_s);
    rescanButton = new QPushButton(u"Neu suchen"_s, this);
    rescanButton->setObjectName(u"rescanButton"_s);
    phonesLabel = new QLabel(this);
    phonesLabel->setObjectName(u"phonesLabel"_s);
    phonesLabel->setWordWrap(true);
    mphoneBox = new QWidget(this);
    mphoneRows = new QVBoxLayout(mphoneBox);
    mphoneRows->setContentsMargins(0, 0, 0, 0);
    newCodeButton = new QPushButton(u"Neuer Code"_s, this);
    newCodeButton->setObjectName(u"newCodeButton"_s);
    newCodeButton->setToolTip(u"Ein neuer Schlüssel im QR-Code; jedes Telefon wird getrennt"_s);
    endButton = new QPushButton(u"Fernbedienung beenden"_s, this);
    endButton->setObjectName(u"endButton"_s);

    auto *left = new QVBoxLayout;
    left->addWidget(qrCode, 1);
    left->addWidget(addressLabel);
    auto *networkRow = new QHBoxLayout;
    networkRow->addWidget(networkBox, 1);
    networkRow->addWidget(rescanButton);
    auto *right = new QVBoxLayout;
    right->addWidget(intro);
    right->addSpacing(8);
    right->addWidget(new QLabel(u"<b>Netzwerk:</b>"_s, this));
    right->addLayout(networkRow);
    right->addSpacing(8);
    right->addWidget(new QLabel(u"<b>Telefone:</b>"_s, this));
    right->addWidget(phonesLabel);
    right->addWidget(mphoneBox);
    right->addStretch(1);
    right->addWidget(newCodeButton);
    right->addWidget(endButton);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addLayout(right, 2);

    // activated fires only on the user's choice, not on setCurrentIndex, so refreshAddresses and
    // restore refill the box without restarting the server.
    connect(networkBox, &QComboBox::activated, this, &RemoteWindow::listenOnChosenAddress);
    connect(rescanButton, &QPushButton::clicked, this, &RemoteWindow::refreshAddresses);
    connect(newCodeButton, &QPushButton::clicked, this, [this] {
        // The key is part of the page address, so showAddress redraws the QR code and text with
        // the new one.
        mserver->newKey();
        showAddress();
    });
    connect(endButton, &QPushButton::clicked, this, [this] {
        end();
        close();
    });
    connect(mserver.get(), &RemoteServer::pairingRequested, this, &RemoteWindow::askHost);
    connect(mserver.get(), &RemoteServer::pairingEnded, this, &RemoteWindow::forgetQuestion);
    connect(mserver.get(), &RemoteServer::phonesChanged, this, &RemoteWindow::showPhones);
    // On the console's window, so that it works wherever the host is.
    auto *admitKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Z), parent ? parent : this);
    admitKey->setContext(Qt::ApplicationShortcut);
    connect(admitKey, &QShortcut::activated, this, &RemoteWindow::admitWithKey);
    connect(this, &QObject::destroyed, admitKey, &QObject::deleteLater);

    // The server is not listening yet, so this only fills the box and shows the placeholder;
    // start() begins listening.
    refreshAddresses();
    showPhones();
}

RemoteWindow::~RemoteWindow()
{
    // The map is emptied before deleting, so each box's destroyed handler finds no entry and sends
    // no refusal.
    const auto questions = std::exchange(mquestions, {});
    for (const auto &[id, question] : questions)
        delete question;
    // Signals the server sends while it is torn down no longer reach this window's slots.
    mserver->disconnect(this);
    mserver.reset(); // before the round it follows
}

void RemoteWindow::refreshAddresses()
{
    // While off, the empty address matches no choice and the first, likeliest entry is selected.
    const QHostAddress listening = mserver->isListening() ? mserver->address() : QHostAddress();
    mchoices = maddresses ? maddresses() : NetworkChoice::current();
    networkBox->clear();
    int current = 0;
    for (qsizetype i = 0; i < mchoices.size(); ++i) {
        networkBox->addItem(mchoices.at(i).label);
        if (mchoices.at(i).address == listening)
            current = int(i);
    }
    networkBox->setCurrentIndex(current);
    networkBox->setEnabled(!mchoices.isEmpty());
    // If a hotspot is turned off and only the WLAN is left, index 0 no longer matches and the
    // server moves there; with no choice at all, listenOnChosenAddress stops it.
    if (isOn() && (mchoices.isEmpty() || mchoices.at(current).address != listening))
        listenOnChosenAddress();
    showAddress();
}

void RemoteWindow::start()
{
    if (!isOn())
        listenOnChosenAddress();
}

bool RemoteWindow::restore(const RemoteKeep::Kept &kept)
{
    // The list is filled here rather than by refreshAddresses, which would select the first entry
    // because nothing listens yet.
    mchoices = maddresses ? maddresses() : NetworkChoice::current();
    const auto choice =
        std::find_if(mchoices.cbegin(), mchoices.cend(),
                     [&](const NetworkChoice::Address &a) { return a.address == kept.address; });
    bool restored = false;
    if (choice != mchoices.cend()) {
        networkBox->clear();
        for (const NetworkChoice::Address &address : std::as_const(mchoices))
            networkBox->addItem(address.label);
        networkBox->setCurrentIndex(int(choice - mchoices.cbegin()));
        restored = mserver->start(kept);
    }
    if (!restored) {
        // The network changed or the port is taken: a new code to scan.
        mserver->stop();
        // Nothing listens now, so refreshAddresses only refills and selects the first entry, and
        // start() listens there.
        refreshAddresses();
        start();
    }
    showAddress();
    showPhones();
    return restored;
}

void RemoteWindow::listenOnChosenAddress()
{
    const int index = networkBox->currentIndex();
    // An empty box gives index -1, which stops the server.
    if (index < 0 || index >= mchoices.size()) {
        mserver->stop();
    } else if (!mserver->isListening() || mserver->address() != mchoices.at(index).address) {
        // Another network is another address: the phones scan anew.
        mstartFailed = !mserver->start(mchoices.at(index).address);
    }
    // A server already listening on the chosen address keeps its key and phones.
    showAddress();
    showPhones();
}

void RemoteWindow::end()
{
    // Cleared so the placeholder after ending says the remote is off rather than repeating an
    // earlier failure.
    mstartFailed = false;
    mserver->stop();
    showAddress();
    showPhones();
}

bool RemoteWindow::isOn() const
{
    return mserver->isListening();
}

void RemoteWindow::showAddress()
{
    const QString url = mserver->pageUrl().toString(QUrl::FullyEncoded);
    // FullyEncoded output is percent-encoded ASCII, so the Latin-1 conversion keeps every
    // character.
    qrCode->setText(url.toLatin1());
    addressLabel->setText(url);
    if (!mserver->isListening()) {
        // The placeholder is shown only while the code is null; no network comes before a failed
        // start, and a failed start before plain off.
        qrCode->setPlaceholder(
            mchoices.isEmpty() ? u"Kein Netzwerk gefunden. WLAN einschalten oder einen "
                                 u"Hotspot starten, dann „Neu suchen“."_s
            : mstartFailed ? u"Auf dieser Adresse kann das Programm nicht lauschen. "
                             u"Bitte ein anderes Netzwerk wählen."_s
                           : u"Die Fernbedienung ist aus."_s);
    }
    newCodeButton->setEnabled(isOn());
    endButton->setEnabled(isOn());
}

void RemoteWindow::showPhones()
{
    // Every row is rebuilt from the server's list; deleting the widgets also ends the click
    // connections of the old buttons.
    while (QLayoutItem *item = mphoneRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<PairedPhone> &phones = mserver->phones();
    phonesLabel->setText(phones.isEmpty() ? u"Noch kein Telefon zugelassen."_s : QString());
    phonesLabel->setVisible(phones.isEmpty());
    for (const PairedPhone &phone : phones) {
        auto *row = new QWidget(mphoneBox);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        const bool connected = mserver->isConnected(phone.id);
        auto *name = new QLabel(
            u"Telefon %1 (Code %2) – %3"_s.arg(phone.number)
                .arg(phone.code, connected ? u"verbunden"_s : u"gerade nicht verbunden"_s),
            row);
        auto *cut = new QPushButton(u"Trennen"_s, row);
        cut->setObjectName(u"disconnect%1"_s.arg(phone.number));
        // The id is copied into the lambda, so the button does not depend on the phone list
        // staying the same.
        const QByteArray id = phone.id;
        connect(cut, &QPushButton::clicked, this, [this, id] { mserver->disconnectPhone(id); });
        rowLayout->addWidget(name, 1);
        rowLayout->addWidget(cut);
        mphoneRows->addWidget(row);
    }
    emit statusChanged(statusText());
}

QString RemoteWindow::statusText() const
{
    if (!isOn())
        return {};
    // Short enough for its place on the play tab.
    const qsizetype count = mserver->phones().size();
    const qsizetype waiting = mserver->waitingRequests().size();
    QString text = count == 0   ? u"Fernbedienung: kein Telefon"_s
                   : count == 1 ? u"Fernbedienung: 1 Telefon"_s
                                : u"Fernbedienung: %1 Telefone"_s.arg(count);
    if (waiting > 0)
        text += waiting == 1 ? u" · 1 fragt an"_s : u" · %1 fragen an"_s.arg(waiting);
    else if (count == 0)
        text = u"Fernbedienung: an, kein Telefon"_s;
    return text;
}

QMessageBox *RemoteWindow::pairingQuestion(int requestId) const
{
    const auto it = mquestions.find(requestId);
    // A null pointer is returned as well when the box was deleted while still listed.
    return it == mquestions.end() ? nullptr : it->second.data();
}

void RemoteWindow::askHost(int requestId, const QString &code)
{
    // Stays 0 for a new phone, or if the request is no longer waiting.
    int returning = 0;
    for (const RemoteServer::Request &request : mserver->waitingRequests()) {
        if (request.id == requestId)
            returning = request.returningNumber;
    }
    // Not modal: the show goes on at the console while the host looks at
    // the phone.
    QWidget *over = parentWidget() ? parentWidget() : this;
    auto *box = new PairingQuestion(
        QMessageBox::Question, u"Fernbedienung"_s,
        returning ? u"Telefon %1 meldet sich aus einem anderen Netz zurück."_s.arg(returning)
                  : u"Ein Telefon möchte die Show steuern."_s,
        QMessageBox::NoButton, over);
    box->setObjectName(u"pairingQuestion"_s);
    // Not activated on show and deleted when closed, so every way a box closes ends in its
    // destroyed handler.
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setInformativeText(
        (returning ? u"Hast du selbst das WLAN gewechselt? Sonst kann jemand anderes deinen "
                     u"Schlüssel vom Telefon gelesen haben – dann „Ablehnen“ und „Neuer "
                     u"Code“.<br>"_s
                   : QString()) +
        u"Das Telefon zeigt den Code <b style=\"font-size:20px\">%1</b>.<br>Nur zulassen, wenn "
        u"es dein Telefon ist und es genau diesen Code zeigt."_s.arg(code));
    QPushButton *admit = box->addButton(u"Zulassen (Alt+Z)"_s, QMessageBox::AcceptRole);
    QPushButton *refuse = box->addButton(u"&Ablehnen"_s, QMessageBox::RejectRole);
    // Only a click or Alt+Z: never focused, so neither Space nor Enter
    // reaches it.
    admit->setFocusPolicy(Qt::NoFocus);
    admit->setAutoDefault(false);
    admit->setObjectName(u"admitButton"_s);
    // Refuse is both default and escape button, so Enter and Escape refuse.
    box->setDefaultButton(refuse);
    box->setEscapeButton(refuse);
    connect(box, &QMessageBox::buttonClicked, this, [this, requestId, admit](QAbstractButton *b) {
        // The entry goes before the answer, so the destroyed handler after WA_DeleteOnClose does
        // not refuse an answered phone.
        mquestions.erase(requestId);
        mquestionOrder.removeOne(requestId);
        if (b == admit)
            mserver->admit(requestId);
        else
            mserver->refuse(requestId);
    });
    connect(box, &QObject::destroyed, this, [this, requestId] {
        mquestionOrder.removeOne(requestId);
        // Still listed means the box closed without an answer, for instance from its title bar.
        if (mquestions.erase(requestId))
            mserver->refuse(requestId); // closed without an answer
    });
    mquestions[requestId] = box;
    mquestionOrder.append(requestId);
    box->showBeside();
    emit statusChanged(statusText());
}

void RemoteWindow::admitWithKey()
{
    int requestId = 0;
    // Only one window can be active, so at most one box is chosen here.
    for (const auto &[id, box] : mquestions) {
        if (box && box->isActiveWindow())
            requestId = id;
    }
    if (requestId == 0 && !mquestionOrder.isEmpty())
        requestId = mquestionOrder.last();
    const auto it = mquestions.find(requestId);
    // An entry whose box is already gone admits nothing.
    if (it == mquestions.end() || !it->second)
        return;
    const QPointer<QMessageBox> box = it->second;
    // Erased before closing, so the box's destroyed handler cannot refuse the phone just admitted.
    mquestions.erase(it);
    mquestionOrder.removeOne(requestId);
    mserver->admit(requestId);
    if (box)
        box->close();
}

void RemoteWindow::forgetQuestion(int requestId)
{
    // Decided, timed out, or the phone left: the question goes.
    const auto it = mquestions.find(requestId);
    mquestionOrder.removeOne(requestId);
    // The server has already ended the pairing, so the box is closed without answering it, and
    // erasing first keeps its destroyed handler from refusing.
    if (it != mquestions.end()) {
        QPointer<QMessageBox> box = it->second;
        mquestions.erase(it);
        if (box)
            box->close();
    }
    emit statusChanged(statusText());
}
