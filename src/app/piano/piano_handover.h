#pragma once

// The way into the piano from the screen it opens over: behind the firmware gate, that screen
// stops acquiring while the piano drives the generator, describes what its display shows for the
// piano's scope preview, and acquires again when the piano closes.

#include "device/device.h"
#include "piano/piano_route.h"
#include "shell/screen_context.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace vesk {

// What the piano borrows from the screen it opens over.
struct PianoLender {
    // Stops acquisition while the piano is open.
    std::function<void()> suspend;
    // The piano closed: acquisition goes on as it was (not when it was paused).
    std::function<void()> resume;
    // The display's trigger, scales, offsets and channels for the preview.
    std::function<DisplayDescription()> describe;
};

class PianoHandover : public QObject {
    Q_OBJECT
public:
    PianoHandover(const ScreenContext& context, std::shared_ptr<Device> device, PianoLender lender,
                  QObject* parent = nullptr);

    // The piano, when the device has its tone endpoint; otherwise an explanation.
    QCoro::Task<> open();
    // The lending screen went away: a gate still waiting opens nothing.
    void close() { open_ = false; }

private:
    ScreenContext context_;
    std::shared_ptr<Device> device_;
    PianoLender lender_;
    bool open_ = true;
};

} // namespace vesk
