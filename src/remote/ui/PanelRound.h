#pragma once

#include "remote/RemoteRound.h"

#include <QObject>

class QWidget;
class Round;

// The console's round as the remote control sees it: a phone's step runs on
// the round as the console's key does, and every change of the round, of
// the question list or of the board window's presence reaches the phones.
class PanelRound : public QObject, public RemoteRound
{
    Q_OBJECT

public:
    // `panel` is the play panel, which shows while the board window is open.
    PanelRound(Round &round, QWidget &panel, QObject *parent = nullptr);

    RoundView view() const override;
    QString run(const RemoteCommand &command) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tellChanged();
    static QString forThePhone(const QString &refusal);

    Round &mround;
    QWidget &mpanel;
};
