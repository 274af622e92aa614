/*
 * Tracks the sound server's current default sink name using PulseAudio's threaded main loop. The
 * constructor creates the loop and a context, connects without spawning a server, and starts the
 * loop. Once the context is ready, it subscribes to server events and asks for the server info,
 * and it asks again on every server event. The info callback stores the name under the mutex that
 * sinkName reads from any thread, and a failed or terminated context clears it.
 */
#include "DefaultOutput.h"

#include <pulse/pulseaudio.h>

DefaultOutput::DefaultOutput()
{
    mloop = pa_threaded_mainloop_new();
    // On any early return here, the loop never runs and the name stays empty.
    if (!mloop)
        return;
    mcontext = pa_context_new(pa_threaded_mainloop_get_api(mloop), "Regiemonitor");
    if (!mcontext)
        return;
    // Set before connecting so that the ready state cannot pass unseen.
    pa_context_set_state_callback(mcontext, &DefaultOutput::contextChanged, this);
    // Never start a server of our own: without one the cues stay silent.
    if (pa_context_connect(mcontext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return;
    // Started only after a successful connect, so the callbacks below begin only now.
    pa_threaded_mainloop_start(mloop);
}

DefaultOutput::~DefaultOutput()
{
    // Stopped first, so no callback on the connection thread touches this object while the context
    // is released.
    if (mloop)
        pa_threaded_mainloop_stop(mloop);
    if (mcontext) {
        pa_context_disconnect(mcontext);
        pa_context_unref(mcontext);
    }
    if (mloop)
        pa_threaded_mainloop_free(mloop);
}

QByteArray DefaultOutput::sinkName() const
{
    std::lock_guard lock(mmutex);
    return mname;
}

// The callbacks below run on the sound server's connection thread.

void DefaultOutput::contextChanged(pa_context *context, void *self)
{
    auto *me = static_cast<DefaultOutput *>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        pa_context_set_subscribe_callback(
            context,
            [](pa_context *, pa_subscription_event_type_t type, uint32_t, void *self) {
                // Only server-facility events, such as a new default sink, trigger a new query.
                if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER)
                    static_cast<DefaultOutput *>(self)->askServer();
            },
            me);
        if (pa_operation *o =
                pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr))
            pa_operation_unref(o);
        me->askServer();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
        std::lock_guard lock(me->mmutex);
        me->mname.clear();
        break;
    }
    default:
        break;
    }
}

void DefaultOutput::askServer()
{
    pa_operation *o = pa_context_get_server_info(
        mcontext,
        [](pa_context *, const pa_server_info *info, void *self) {
            auto *me = static_cast<DefaultOutput *>(self);
            std::lock_guard lock(me->mmutex);
            // A missing info or missing default sink yields an empty name, which means unknown.
            me->mname = info && info->default_sink_name ? QByteArray(info->default_sink_name)
                                                        : QByteArray();
        },
        this);
    if (o)
        pa_operation_unref(o);
}
