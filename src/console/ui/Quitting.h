#pragma once

class MainWindow;
class QWidget;

// What has to happen before the console closes and the program ends.
namespace Quitting {

// While a change of the question set could not be stored, asks the host
// whether to write the set elsewhere (in the program's own format), to quit
// without it, or to stay. True when the program may end.
bool unstoredChangesMayGo(MainWindow &console);

// Closes every other window of the program, so that none keeps it running
// without its console. False when one of them refuses (it asked the host).
bool closeOtherWindows(const QWidget *console);

} // namespace Quitting
