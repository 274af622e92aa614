#pragma once

#include <QByteArray>

#include <memory>
#include <mutex>

struct pa_threaded_mainloop;
struct pa_context;

// Follows the sound server's default output while the program runs: the
// name of the sink that the server plays on now. Qt 6.4 reads the default
// only once, at start, so a projector's or USB speaker's output chosen during
// the show would never be used. Empty while unknown or without a server.
class DefaultOutput
{
public:
    DefaultOutput();
    ~DefaultOutput();
    DefaultOutput(const DefaultOutput &) = delete;
    DefaultOutput &operator=(const DefaultOutput &) = delete;

    QByteArray sinkName() const;

private:
    static void contextChanged(pa_context *context, void *self);
    void askServer();

    pa_threaded_mainloop *mloop = nullptr;
    pa_context *mcontext = nullptr;
    mutable std::mutex mmutex;
    QByteArray mname;
};
