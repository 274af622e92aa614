#pragma once

#include "remote/NetworkChoice.h"
#include "remote/RemoteServer.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class PanelRound;
class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QVBoxLayout;
class QrCodeWidget;
class playControl;

// "Fernbedienung": phones on the local network follow and run the round.
// While it is on, the window shows the QR code with the page's address and
// key, the address in words, the network it listens on, and the phones let
// in. Every phone that asks is let in or sent away at the console. Closing
// the window keeps the remote running; "Fernbedienung beenden" ends it.
class RemoteWindow : public QWidget
{
    Q_OBJECT

public:
    using AddressList = std::function<QList<NetworkChoice::Address>()>;

    // `addresses` lists where the server may listen, the likeliest first;
    // `keepFile` is where a running remote keeps its key and phones.
    RemoteWindow(playControl &panel, AddressList addresses, const QString &keepFile = {},
                 QWidget *parent = nullptr);
    ~RemoteWindow() override;

    // Starts the remote on the chosen address, if it is not on.
    void start();
    // After a crash: the remote as it was kept, if its address is still
    // this machine's and its port free; else a fresh start. True when the
    // phones can come back without a new scan.
    bool restore(const RemoteKeep::Kept &kept);
    // "Fernbedienung beenden": every phone is sent away, nothing listens.
    void end();
    bool isOn() const;
    // Lists the network addresses again (a hotspot started meanwhile).
    void refreshAddresses();

    RemoteServer &server() { return *mserver; }
    // The short status for the play tab; empty while the remote is off.
    QString statusText() const;
    // The open question about a phone, if any (for the host's decision).
    QMessageBox *pairingQuestion(int requestId) const;
    // Alt+Z, anywhere in the program: lets in the phone of the question in
    // front, or else of the newest one.
    void admitWithKey();

    QrCodeWidget *qrCode;
    QLabel *addressLabel;
    QComboBox *networkBox;
    QPushButton *rescanButton;
    QLabel *phonesLabel;
    QPushButton *newCodeButton;
    QPushButton *endButton;

signals:
    void statusChanged(const QString &text);

private:
    void listenOnChosenAddress();
    void showAddress();
    void showPhones();
    void askHost(int requestId, const QString &code);
    void forgetQuestion(int requestId);

    AddressList maddresses;
    QList<NetworkChoice::Address> mchoices;
    std::unique_ptr<PanelRound> mround;
    std::unique_ptr<RemoteServer> mserver;
    QVBoxLayout *mphoneRows;
    QWidget *mphoneBox;
    std::map<int, QPointer<QMessageBox>> mquestions;
    QList<int> mquestionOrder; // oldest first
    bool mstartFailed = false;
};
