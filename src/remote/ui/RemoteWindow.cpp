#include "RemoteWindow.h"

#include "PanelRound.h"
#include "QrCodeWidget.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

RemoteWindow::RemoteWindow(playControl &panel, AddressList addresses, QWidget *parent)
    : QWidget(parent, Qt::Window), maddresses(std::move(addresses)),
      mround(std::make_unique<PanelRound>(panel)), mserver(std::make_unique<RemoteServer>(*mround))
{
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

    connect(networkBox, &QComboBox::activated, this, &RemoteWindow::listenOnChosenAddress);
    connect(rescanButton, &QPushButton::clicked, this, &RemoteWindow::refreshAddresses);
    connect(newCodeButton, &QPushButton::clicked, this, [this] {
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

    refreshAddresses();
    showPhones();
}

RemoteWindow::~RemoteWindow()
{
    const auto questions = std::exchange(mquestions, {});
    for (const auto &[id, question] : questions)
        delete question;
    mserver->disconnect(this);
    mserver.reset(); // before the round it follows
}

void RemoteWindow::refreshAddresses()
{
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
    if (isOn() && (mchoices.isEmpty() || mchoices.at(current).address != listening))
        listenOnChosenAddress();
    showAddress();
}

void RemoteWindow::start()
{
    if (!isOn())
        listenOnChosenAddress();
}

void RemoteWindow::listenOnChosenAddress()
{
    const int index = networkBox->currentIndex();
    if (index < 0 || index >= mchoices.size()) {
        mserver->stop();
    } else if (!mserver->isListening() || mserver->address() != mchoices.at(index).address) {
        // Another network is another address: the phones scan anew.
        mstartFailed = !mserver->start(mchoices.at(index).address);
    }
    showAddress();
    showPhones();
}

void RemoteWindow::end()
{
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
    qrCode->setText(url.toLatin1());
    addressLabel->setText(url);
    if (!mserver->isListening()) {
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
    const qsizetype count = mserver->phones().size();
    QString text = count == 0   ? u"Fernbedienung: an, kein Telefon"_s
                   : count == 1 ? u"Fernbedienung: 1 Telefon"_s
                                : u"Fernbedienung: %1 Telefone"_s.arg(count);
    if (!mserver->waitingRequests().isEmpty())
        text += u" · eines wartet auf Zulassung"_s;
    return text;
}

QMessageBox *RemoteWindow::pairingQuestion(int requestId) const
{
    const auto it = mquestions.find(requestId);
    return it == mquestions.end() ? nullptr : it->second.data();
}

void RemoteWindow::askHost(int requestId, const QString &code)
{
    // Not modal: the show goes on at the console while the host looks at
    // the phone. Enter and Escape send the phone away.
    QWidget *over = parentWidget() ? parentWidget() : this;
    auto *box =
        new QMessageBox(QMessageBox::Question, u"Fernbedienung"_s,
                        u"Ein Telefon möchte die Show steuern."_s, QMessageBox::NoButton, over);
    box->setObjectName(u"pairingQuestion"_s);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(
        u"Das Telefon zeigt den Code <b style=\"font-size:20px\">%1</b>.<br>Nur zulassen, wenn "
        u"es dein Telefon ist und es genau diesen Code zeigt."_s.arg(code));
    QPushButton *admit = box->addButton(u"&Zulassen"_s, QMessageBox::AcceptRole);
    QPushButton *refuse = box->addButton(u"&Ablehnen"_s, QMessageBox::RejectRole);
    box->setDefaultButton(refuse);
    box->setEscapeButton(refuse);
    connect(box, &QMessageBox::buttonClicked, this, [this, requestId, admit](QAbstractButton *b) {
        mquestions.erase(requestId);
        if (b == admit)
            mserver->admit(requestId);
        else
            mserver->refuse(requestId);
    });
    connect(box, &QObject::destroyed, this, [this, requestId] {
        if (mquestions.erase(requestId))
            mserver->refuse(requestId); // closed without an answer
    });
    mquestions[requestId] = box;
    box->show();
    box->raise();
    emit statusChanged(statusText());
}

void RemoteWindow::forgetQuestion(int requestId)
{
    // Decided, timed out, or the phone left: the question goes.
    const auto it = mquestions.find(requestId);
    if (it != mquestions.end()) {
        QPointer<QMessageBox> box = it->second;
        mquestions.erase(it);
        if (box)
            box->close();
    }
    emit statusChanged(statusText());
}
